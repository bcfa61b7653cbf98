// Counts of the catalogue: the form of a formula read from its texts, the year of its source.
#include "catalogue/CatalogueStats.h"

#include <gtest/gtest.h>

using namespace ombrix;

namespace {

TFormulaObject Formula(std::int32_t type, std::string a1, std::string c, std::string b, std::string n,
                       std::string condition = {})
{
    TFormulaObject formula;
    formula.Formula_Type = type;
    formula.a1 = std::move(a1);
    formula.c = std::move(c);
    formula.b = std::move(b);
    formula.n = std::move(n);
    formula.A_condition = std::move(condition);
    return formula;
}

TEST(CatalogueStats, FormIsReadFromTheTexts)
{
    EXPECT_EQ(FormOf(Formula(0x1111, "2001", "0.811", "8", "0.711")), FormulaForm::StandardQ);
    EXPECT_EQ(FormOf(Formula(0x1122, "16.696", "0.954", "18.825", "0.751")), FormulaForm::StandardI);
    EXPECT_EQ(FormOf(Formula(0x1111, "6879.231", "0", "16.77", "0.934", "P=1")), FormulaForm::SingleReturnPeriod);
    // A formula with a lg term is no single-return-period formula even when it carries P=…
    EXPECT_EQ(FormOf(Formula(0x1111, "6879.231", "0.5", "16.77", "0.934", "P=1")), FormulaForm::StandardQ);
    EXPECT_EQ(FormOf(Formula(0x1111, "167*(56.414+21.398ln(P-0.509))", "0", "24.9", "0.93", "P≥1|P<10")),
              FormulaForm::IntervalParameters);
    EXPECT_EQ(FormOf(Formula(0x1111, " @ ", "1887(1+0.707*lgP)", "", "")), FormulaForm::Whole);
}

TEST(CatalogueStats, SourceYearIsTheLatestYearUpToTheBound)
{
    EXPECT_EQ(SourceYear("DB11/T 969-2016 第3.2.3、3.2.4条", 2026), 2016);
    EXPECT_EQ(SourceYear("技术报告（2021年修编，2023-03-07公告）", 2026), 2023);
    EXPECT_EQ(SourceYear("《雨水防涝综合规划（2021-2035年）》公示稿（2024-01）", 2026), 2024);
    EXPECT_EQ(SourceYear("渝建〔2017〕443号", 2026), 2017);
    // Four digits inside a longer number are no year.
    EXPECT_EQ(SourceYear("编号120190", 2026), 0);
    EXPECT_EQ(SourceYear("出处不明", 2026), 0);
}

} // namespace
