// check-catalogue and catalogue --stats on the shipped catalogue, which these tests exist to check, and
// check-catalogue with a custom formula file on the command tests' catalogue.
#include "../core/ScratchFolder.h"
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Summary
{
    int formulas = -1, cities = -1, provinces = -1, problems = -1;
};

/// The numbers of the last line, "N formulas, M cities, K provinces, X problems".
Summary LastLineSummary(const std::string& out)
{
    const std::size_t end = out.find_last_not_of('\n');
    const std::size_t start = out.rfind('\n', end);
    const std::string line = out.substr(start == std::string::npos ? 0 : start + 1);
    Summary summary;
    if (std::sscanf(line.c_str(), "%d formulas, %d cities, %d provinces, %d problems", &summary.formulas,
                    &summary.cities, &summary.provinces, &summary.problems) != 4)
        ADD_FAILURE() << "no summary line at the end: " << line;
    return summary;
}

/// A folder standing for the executable's folder, with a custom formula file (UTF-8 with its mark):
/// one formula that grows with t in a new city of 北京, and the hidden-formula line taking away the
/// t ≤ 5 min piece of 北京Ⅰ区.
class WithCustomFormulas : public ::testing::Test
{
protected:
    WithCustomFormulas()
    {
        std::ofstream file(folder.File("自定义暴雨强度公式.txt"), std::ios::binary);
        file << "\xEF\xBB\xBF"
             << "// 自定义公式\r\n"
             << "0|1001\r\n"
             << "50001|北京|测试市|4369|100|0.5||5|(0-0.5)\r\n";
    }

    std::string AppDir() const { return ombrix::PathToUtf8(folder.Path()) + "/"; }

    ombrix::test::ScratchFolder folder;
};

TEST(CheckCatalogue, TheShippedCatalogueHasNoProblem)
{
    const CliRun run = RunCliCaptured({"check-catalogue", "--shipped-only"}, "", "");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with("检查：内置公式库\n")) << run.out;
    EXPECT_EQ(run.out.find("问题："), std::string::npos) << run.out;
    const Summary summary = LastLineSummary(run.out);
    EXPECT_EQ(summary.problems, 0);
    EXPECT_GT(summary.formulas, summary.cities);
    EXPECT_GT(summary.cities, summary.provinces);
}

TEST_F(WithCustomFormulas, CheckIncludesTheCustomFormulaFileBesideTheExecutable)
{
    const Summary shipped = LastLineSummary(RunCliCaptured({"check-catalogue", "--shipped-only"}, AppDir()).out);
    const CliRun run = RunCliCaptured({"check-catalogue"}, AppDir());
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("及自定义公式文件 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("问题：[北京/测试市] 公式50001 P=1 t=6：q随t增大而增大"), std::string::npos) << run.out;
    // Without its t ≤ 5 min piece 北京Ⅰ区 has no formula at t = 5 within its stated range.
    EXPECT_NE(run.out.find("问题：[北京/北京Ⅰ区] P=2：自动选择：t=5min没有对应的公式"), std::string::npos) << run.out;
    const Summary withCustom = LastLineSummary(run.out);
    EXPECT_EQ(withCustom.formulas, shipped.formulas); // one hidden, one added
    EXPECT_EQ(withCustom.cities, shipped.cities + 1);
    EXPECT_EQ(withCustom.provinces, shipped.provinces);
    EXPECT_GE(withCustom.problems, 2);
}

TEST_F(WithCustomFormulas, ShippedOnlyLeavesTheCustomFileAside)
{
    const CliRun run = RunCliCaptured({"check-catalogue", "--shipped-only"}, AppDir());
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("自定义公式文件"), std::string::npos);
    EXPECT_TRUE(run.out.starts_with("检查：公式库 " OMBRIX_CLI_TEST_CATALOGUE "\n")) << run.out;
}

TEST(CatalogueStats, CountsAndTheCitiesWhereTheUserPicks)
{
    const CliRun run = RunCliCaptured({"catalogue", "--stats", "--shipped-only"}, "", "");
    EXPECT_EQ(run.code, 0) << run.err;
    for (const char* heading : {"按省份（城市数，公式数）：", "按城市（公式数，自动选择）：", "按公式形式：",
                                "按出处年份：", "按自动选择类型（城市数）："})
        EXPECT_NE(run.out.find(heading), std::string::npos) << heading;
    // 海口 and 长春 publish two formulas each without a rule the program could apply.
    const std::size_t listed = run.out.find("无自动选择而有多个公式的城市（由用户选公式）：\n");
    ASSERT_NE(listed, std::string::npos) << run.out;
    const std::string tail = run.out.substr(listed);
    EXPECT_NE(tail.find("  海南/海口\t2\n"), std::string::npos) << tail;
    EXPECT_NE(tail.find("  吉林/长春\t2\n"), std::string::npos) << tail;
    // The end of a planning period ("2021-2035年") is not taken for the year of a source.
    EXPECT_EQ(run.out.find("  2035\t"), std::string::npos);

    EXPECT_EQ(RunCliCaptured({"catalogue"}).code, 2);
    EXPECT_EQ(RunCliCaptured({"check-catalogue", "extra"}).code, 2);
}

} // namespace
