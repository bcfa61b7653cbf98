// The idf and design-storm subcommands on the shipped catalogue: the table against `intensity`, the
// formula changes, the storm's peak and depth, the model time series and the refusals.
#include "CliCatalogueFixture.h"

#include <cmath>
#include <map>

namespace {

std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ','))
        cells.push_back(cell);
    return cells;
}

std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::istringstream in(line);
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

std::string WithoutCr(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

TEST_F(CatalogueCommandTest, IdfTableEqualsWhatIntensityGives)
{
    // One city for each way a formula is found: pieces by P with P-dependent parameters, interpolation
    // between return periods (P = 4 and 7 interpolated), pieces by t at 5 min, a listed formula, and an
    // i formula in mm/min.
    struct Case
    {
        const char* province;
        const char* city;
        const char* periods;
    } const cases[] = {
        {"广东", "广州中心城区", "2,5,10,100"},
        {"广东", "广州中心城区(单一重现期)", "2,4,7"},
        {"北京", "北京Ⅱ区", "3,50"},
        {"上海", "上海", "5"},
        {"江苏", "南京江南", "1.5,20"},
    };
    const std::vector<std::string> durations = {"5", "6", "10", "45", "120"};
    // What `intensity` prints on its q line for each unit, and the matching --unit word.
    const std::pair<const char*, const char*> units[] = {
        {"L/s.ha", "(L/s.ha)"}, {"mm/min", "(mm/min)"}, {"mm/h", "(mm/h)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.city);
        for (std::size_t u = 0; u < 3; ++u) {
            const CliRun idf = Run({"idf", c.province, c.city, "--P", c.periods, "--t", "5,6,10,45,120", "--unit",
                                    units[u].first, "--csv"});
            ASSERT_EQ(idf.code, 0) << idf.err;
            const std::vector<std::string> lines = Lines(idf.out);
            const std::vector<std::string> header = Cells(WithoutCr(lines[0]));
            for (std::size_t row = 0; row < durations.size(); ++row) {
                const std::vector<std::string> cells = Cells(WithoutCr(lines[row + 1]));
                ASSERT_EQ(cells.size(), header.size());
                EXPECT_EQ(cells[0], durations[row]);
                for (std::size_t column = 1; column < cells.size(); ++column) {
                    // "P=4年 q(L/s·ha)" → 4
                    const std::string P = header[column].substr(2, header[column].find("年") - 2);
                    const CliRun intensity = Run({"intensity", c.province, c.city, "-P", P, "-t", durations[row]});
                    ASSERT_EQ(intensity.code, 0) << intensity.err;
                    // "暴雨强度 q = 224.528(L/s.ha) = 1.3472(mm/min) = 80.83(mm/h)"
                    const std::string qLine = Lines(intensity.out)[1];
                    const std::size_t end = qLine.find(units[u].second);
                    const std::size_t begin = qLine.rfind(' ', end) + 1;
                    EXPECT_EQ(cells[column], qLine.substr(begin, end - begin))
                        << "P=" << P << " t=" << durations[row] << " " << units[u].first;
                }
            }
        }
    }
}

TEST_F(CatalogueCommandTest, IdfDefaultsAndFormulaChanges)
{
    // 广州中心城区: seven return periods by default, 5 to 180 minutes, each P's piece named.
    const CliRun guangzhou = Run({"idf", "广东", "广州中心城区", "--csv"});
    ASSERT_EQ(guangzhou.code, 0) << guangzhou.err;
    const std::vector<std::string> lines = Lines(guangzhou.out);
    EXPECT_EQ(WithoutCr(lines[0]), "降雨历时t(min),P=2年 q(L/s·ha),P=3年 q(L/s·ha),P=5年 q(L/s·ha),P=10年 q(L/s·ha),"
                                   "P=20年 q(L/s·ha),P=50年 q(L/s·ha),P=100年 q(L/s·ha)");
    EXPECT_EQ(Cells(WithoutCr(lines[1]))[0], "5");
    EXPECT_EQ(Cells(WithoutCr(lines[176]))[0], "180");
    EXPECT_EQ(WithoutCr(lines[177]), "");
    EXPECT_TRUE(HasLine(guangzhou.out, "公式,P=10年：区间公式（10≤P≤100年）\r"));
    EXPECT_FALSE(Has(guangzhou.out, "公式变化"));

    // 北京Ⅱ区 changes its formula after 5 minutes: the table says so.
    const CliRun beijing = Run({"idf", "北京", "北京Ⅱ区", "--P", "2"});
    ASSERT_EQ(beijing.code, 0) << beijing.err;
    EXPECT_TRUE(HasLine(
        beijing.out, "注意 P=2年：t=5至6分钟之间公式由「Ⅱ区 t≤5min（P=2～100年）」改为「Ⅱ区 t>5min（P=2～100年）」"));

    const CliRun json = RunJson({"idf", "北京", "北京Ⅱ区", "--P", "2,5", "--t", "5,6", "--json"});
    EXPECT_TRUE(Has(json.out, "\"after\": \"Ⅱ区 t>5min（P=2～100年）\""));
}

TEST_F(CatalogueCommandTest, DesignStormOfGuangzhouPeaksAtFortyEightMinutes)
{
    const CliRun text =
        Run({"design-storm", "广东", "广州中心城区", "-P", "5", "--duration", "120", "--step", "5", "--r", "0.4"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_TRUE(Has(text.out, "雨峰时刻 48分钟（第10时段）"));
    // The depth of the two hours is i(120)·120: q = 140.539 L/s·ha = 0.843234 mm/min → 101.188 mm.
    EXPECT_TRUE(Has(text.out, "总雨量 101.188mm"));

    // [TIMESERIES] lines read as a model reads them: comments start with ";", data is name, time, value.
    const CliRun swmm = Run({"design-storm", "广东", "广州中心城区", "-P", "5", "--swmm", "GZ_P5"});
    ASSERT_EQ(swmm.code, 0) << swmm.err;
    const std::vector<std::string> lines = Lines(swmm.out);
    EXPECT_EQ(WithoutCr(lines[0]), "[TIMESERIES]");
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!WithoutCr(lines[i]).empty() && lines[i][0] != ';')
            rows.push_back(Tokens(lines[i]));
    ASSERT_EQ(rows.size(), 25u); // 24 steps and the closing zero
    double depth = 0;
    double peak = 0;
    std::string peakTime;
    for (const std::vector<std::string>& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0], "GZ_P5");
        const double value = std::stod(row[2]);
        depth += value * 5 / 60;
        if (value > peak) {
            peak = value;
            peakTime = row[1];
        }
    }
    EXPECT_EQ(rows.front()[1], "0:00");
    EXPECT_EQ(rows.back()[1], "2:00");
    EXPECT_EQ(rows.back()[2], "0");
    EXPECT_EQ(peakTime, "0:45"); // the step 45–50 min holds the peak at 48 min
    EXPECT_NEAR(depth, 101.188, 0.001);

    // The time-series file: one comment line, then time and value.
    const CliRun series = Run({"design-storm", "广东", "广州中心城区", "-P", "5", "--series"});
    ASSERT_EQ(series.code, 0) << series.err;
    const std::vector<std::string> seriesLines = Lines(series.out);
    ASSERT_EQ(seriesLines.size(), 26u);
    EXPECT_EQ(seriesLines[0][0], ';');
    EXPECT_EQ(Tokens(seriesLines[10]), (std::vector<std::string>{"0:45", rows[9][2]}));

    RunJson({"design-storm", "广东", "广州中心城区", "-P", "5", "--json"});
}

TEST_F(CatalogueCommandTest, DesignStormRefusalsAreClear)
{
    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* message;
    } const cases[] = {
        {{"-P", "5", "--r", "1.5"}, 1, "雨峰位置系数r应在0到1之间（当前为1.5）"},
        {{"-P", "5", "--step", "7"}, 1, "时间步长7分钟不能整除降雨历时120分钟"},
        {{"-P", "200"}, 1, "P=200年、t=120分钟没有对应的公式"},
        {{"-P", "abc"}, 1, "出错：[重现期P]数值有误，请检查！"},
        {{"-P", "5", "--swmm", "two words"}, 1, "时间序列名称"},
        {{"-P", "5", "--csv", "--json"}, 2, "只能选一个"},
        {{"--step", "5"}, 2, "design-storm 需要重现期 -P"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"design-storm", "广东", "广州中心城区"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // The idf options are checked the same way.
    const CliRun unit = Run({"idf", "广东", "广州中心城区", "--unit", "m3/s"});
    EXPECT_EQ(unit.code, 2);
    EXPECT_TRUE(Has(unit.err, "--unit 只能是 L/s.ha、mm/min 或 mm/h")) << unit.err;
    const CliRun duration = Run({"idf", "广东", "广州中心城区", "--t", "5,x"});
    EXPECT_EQ(duration.code, 1);
    EXPECT_TRUE(Has(duration.err, "数值有误")) << duration.err;
}
