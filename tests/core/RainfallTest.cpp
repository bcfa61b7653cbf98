// Rainfall charts: the IDF table against the calculation's own intensity, the Chicago design storm's
// conservation of depth and its peak, the request checks, and the CSV and model time-series files.
#include "rainfall/ChicagoStorm.h"
#include "rainfall/IdfTable.h"
#include "rainfall/RainfallExport.h"

#include "CatalogueTestSupport.h"
#include "catalogue/FormulaDatabase.h"
#include "storage/Database.h"
#include "storage/Resources.h"
#include "storage/TempDatabase.h"
#include "text/Codec.h"
#include "text/NumberFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;
using testing::HasSubstr;

namespace {

template <typename Action> std::string ErrorOf(Action action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(const std::string& line, char separator = ' ')
{
    std::vector<std::string> words;
    std::string word;
    std::istringstream in(line);
    while (std::getline(in, word, separator))
        if (separator != ' ' || !word.empty())
            words.push_back(word);
    return words;
}

/// The cities of the test catalogue (tests/data/catalogue), one per way the program gets a formula.
class RainfallCities : public testing::Test
{
protected:
    RainfallSource Source(const std::string& province, const std::string& city)
    {
        RainfallSource source;
        source.province = province;
        source.city = city;
        source.formulas = catalogue.Formulas(city, province);
        source.row = catalogue.AutomaticChoice({province, city});
        source.lookup = [this](int key, int years, int minutes) {
            return catalogue.TableIntensity(key, years, minutes);
        };
        return source;
    }

    /// The intensity a calculation with P and t gives: the reference every curve value must equal.
    IntensityAnswer Calculated(const RainfallSource& source, double P, double t)
    {
        IntensityRequest request;
        request.formulas = source.formulas;
        request.row = source.row;
        request.listedIndex = source.listedIndex;
        request.P = P;
        request.t = t;
        request.province = source.province;
        request.city = source.city;
        request.lookup = source.lookup;
        return ComputeIntensity(request);
    }

    /// H(t) = i(t)·t in mm, from the calculation.
    double Depth(const RainfallSource& source, double P, double t)
    {
        const IntensityAnswer answer = Calculated(source, P, t);
        EXPECT_TRUE(answer.computed) << source.Where() << " P=" << P << " t=" << t;
        return answer.qMmMin * t;
    }

    ScratchFolder folder;
    Database db = Database::Open(ombrix::test::CopyOfTestCatalogue(folder), CatalogueKeyHex());
    FormulaDatabase catalogue{db};
};

struct CityCase
{
    const char* province;
    const char* city;
    const char* form;                ///< what the city stands for
    std::vector<double> periods;     ///< return periods its formulas serve
    std::vector<double> defaults;    ///< the standard return periods it is drawn for by default
    bool formulaChangesWithDuration; ///< the choice by t changes within 1–120 minutes
};

const CityCase Cities[] = {
    {"天津", "同名区", "q formula, listed", {2, 3, 5, 10, 100}, {2, 3, 5, 10, 20, 50, 100}, false},
    {"天津", "毫米区", "i formula in mm/min, P≥1|P≤100", {1, 2, 5, 50}, {2, 3, 5, 10, 20, 50, 100}, false},
    {"北京", "北京Ⅰ区", "formulas for t≤5 and t>5", {2, 5, 20}, {2, 3, 5, 10, 20, 50, 100}, true},
    {"天津", "插值区", "interpolation between P=2 and P=10", {2, 3, 5, 10, 20}, {2, 3, 5, 10}, false},
    {"重庆", "测试区", "one formula per return period", {2, 5}, {2, 5}, false},
};

} // namespace

TEST_F(RainfallCities, IdfTableEqualsTheCalculatedIntensity)
{
    const std::vector<double> durations = {1, 4.5, 5, 5.5, 10, 60, 120, 180};
    for (const CityCase& c : Cities) {
        SCOPED_TRACE(std::string(c.city) + ": " + c.form);
        const RainfallSource source = Source(c.province, c.city);
        const IdfTable table = ComputeIdfTable(source, c.periods, durations);
        ASSERT_EQ(table.series.size(), c.periods.size());
        for (const IdfSeries& series : table.series) {
            for (std::size_t i = 0; i < durations.size(); ++i) {
                const IntensityAnswer answer = Calculated(source, series.P, durations[i]);
                ASSERT_TRUE(answer.computed);
                // The same text through the same evaluator: equal to the last bit.
                EXPECT_EQ(series.q[i].lsHa, answer.qLsHa) << "P=" << series.P << " t=" << durations[i];
                EXPECT_EQ(series.q[i].mmMin, answer.qMmMin);
                EXPECT_EQ(series.q[i].mmH, answer.qMmH);
            }
            EXPECT_EQ(!series.changes.empty(), c.formulaChangesWithDuration) << "P=" << series.P;
        }
        EXPECT_EQ(DefaultReturnPeriods(source, StandardDurations()), c.defaults);
    }
}

TEST_F(RainfallCities, IdfTableNamesTheFormulasAndWhereTheChoiceChanges)
{
    const IdfTable beijing =
        ComputeIdfTable(Source("北京", "北京Ⅰ区"), std::vector<double>{2}, std::vector<double>{6, 4, 5, 5});
    EXPECT_EQ(beijing.durations, (std::vector<double>{4, 5, 6})); // sorted, repeats dropped
    ASSERT_EQ(beijing.series[0].changes.size(), 1u);
    const FormulaChange& change = beijing.series[0].changes[0];
    EXPECT_EQ(change.fromT, 5);
    EXPECT_EQ(change.toT, 6);
    EXPECT_EQ(change.before, "t≤5min");
    EXPECT_EQ(change.after, "t>5min");
    EXPECT_EQ(FormulaChangeText(change), "t=5至6分钟之间公式由「t≤5min」改为「t>5min」");
    EXPECT_TRUE(beijing.FormulaChanges());

    const IdfTable interpolated =
        ComputeIdfTable(Source("天津", "插值区"), std::vector<double>{2, 5}, std::vector<double>{10});
    EXPECT_EQ(interpolated.series[0].formulas, (std::vector<std::string>{"P=2年公式"}));
    EXPECT_EQ(interpolated.series[1].formulas, (std::vector<std::string>{"插值法公式 P=5"}));

    // 上海 reads a table where it has a value (P=2, t=10: 1.5 mm/min = 250 L/s·ha) and computes elsewhere.
    const IdfTable shanghai =
        ComputeIdfTable(Source("上海", "上海"), std::vector<double>{2}, std::vector<double>{9, 10, 11});
    EXPECT_DOUBLE_EQ(shanghai.series[0].q[1].lsHa, 250);
    EXPECT_EQ(shanghai.series[0].changes.size(), 2u);
    EXPECT_EQ(shanghai.series[0].changes[0].after, "直接查表");
}

TEST_F(RainfallCities, UnservedReturnPeriodsAndBadListsAreRefused)
{
    struct Case
    {
        const char* province;
        const char* city;
        std::vector<double> periods;
        std::vector<double> durations;
        const char* message;
    } const cases[] = {
        {"重庆", "测试区", {3}, {10}, "重庆-测试区：P=3年、t=10分钟没有对应的公式"},
        {"天津", "毫米区", {200}, {10}, "重现期P=200年不在所选公式的适用条件（毫米区公式）之内"},
        {"天津", "毫米区", {0}, {10}, "重现期应为正数"},
        {"天津", "毫米区", {2}, {-5}, "降雨历时应为正数"},
        {"天津", "毫米区", {}, {10}, "没有给出重现期"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ErrorOf([&] { ComputeIdfTable(Source(c.province, c.city), c.periods, c.durations); }),
                    HasSubstr(c.message));
}

TEST_F(RainfallCities, ChicagoStormKeepsTheFormulaDepthAndItsPeak)
{
    struct Shape
    {
        double step;
        double r;
    } const shapes[] = {{1, 0.4}, {5, 0.4},   {10, 0.4}, {5, 0.0}, {5, 1.0},
                        {1, 0.5}, {10, 0.75}, {1, 0.55}}; // 120 − 66/0.55 is 1.4E-14, not 0: the peak's empty window
    for (const CityCase& c : Cities) {
        const RainfallSource source = Source(c.province, c.city);
        for (double P : c.periods) {
            for (const Shape& shape : shapes) {
                SCOPED_TRACE(std::string(c.city) + " P=" + FormatGeneral(P) + " step=" + FormatGeneral(shape.step) +
                             " r=" + FormatGeneral(shape.r));
                const DesignStormRequest request{P, 120, shape.step, shape.r};
                const DesignStorm storm = ComputeChicagoStorm(source, request);
                ASSERT_EQ(storm.steps.size(), static_cast<std::size_t>(120 / shape.step));

                // The whole storm holds i(T)·T.
                const double whole = Depth(source, P, 120);
                EXPECT_NEAR(storm.totalDepth, whole, whole * 1e-12);
                EXPECT_NEAR(storm.steps.back().cumulative, whole, whole * 1e-12);

                // Every window centred on the peak as the method builds it, [tp − r·t, tp + (1 − r)·t],
                // whose ends fall on step boundaries, holds i(t)·t.
                const double tp = shape.r * 120;
                int windows = 0;
                for (double t = 1; t <= 120; ++t) {
                    const double from = tp - shape.r * t;
                    const double to = tp + (1 - shape.r) * t;
                    const double a = from / shape.step;
                    const double b = to / shape.step;
                    if (std::fabs(a - std::round(a)) > 1e-9 || std::fabs(b - std::round(b)) > 1e-9)
                        continue;
                    double sum = 0;
                    for (auto k = static_cast<std::size_t>(std::round(a)); k < static_cast<std::size_t>(std::round(b));
                         ++k)
                        sum += storm.steps[k].depth;
                    const double expected = Depth(source, P, t);
                    EXPECT_NEAR(sum, expected, expected * 1e-9) << "window t=" << t;
                    ++windows;
                }
                EXPECT_GE(windows, 2);

                // The peak: at r·T; r = 0 falls only, r = 1 rises only.
                for (const StormStep& step : storm.steps)
                    EXPECT_GE(step.depth, 0);
                const auto peakOfPosition = static_cast<std::size_t>(std::min(tp / shape.step, 120 / shape.step - 1));
                if (shape.r == 0.0)
                    EXPECT_EQ(storm.peakStep, 0u);
                else if (shape.r == 1.0)
                    EXPECT_EQ(storm.peakStep, storm.steps.size() - 1);
                else
                    EXPECT_LE(std::abs(static_cast<long>(storm.peakStep) - static_cast<long>(peakOfPosition)), 1);
                if (!c.formulaChangesWithDuration) {
                    // Rising up to the peak step, falling after it.
                    for (std::size_t k = 1; k <= storm.peakStep; ++k)
                        EXPECT_LE(storm.steps[k - 1].depth, storm.steps[k].depth) << "step " << k;
                    for (std::size_t k = storm.peakStep + 1; k < storm.steps.size(); ++k)
                        EXPECT_GE(storm.steps[k - 1].depth, storm.steps[k].depth) << "step " << k;
                }
                EXPECT_EQ(!storm.changes.empty(), c.formulaChangesWithDuration);
            }
        }
    }
}

TEST_F(RainfallCities, TwoHourFiveYearStormPeaksAtFortyEightMinutes)
{
    // With r = 0.4 the peak lies at 48 min: in the step 45–50 at Δt = 5, 40–50 at Δt = 10; at Δt = 1 it
    // is the boundary 48, and the step after it is the larger (the storm falls more slowly than it rises).
    const RainfallSource source = Source("天津", "同名区");
    const struct
    {
        double step;
        std::size_t peak;
    } cases[] = {{5, 9}, {10, 4}, {1, 48}};
    for (const auto& c : cases) {
        const DesignStorm storm = ComputeChicagoStorm(source, {5, 120, c.step, 0.4});
        EXPECT_EQ(storm.peakTime, 48);
        EXPECT_EQ(storm.peakStep, c.peak) << "step " << c.step;
    }
}

TEST(ChicagoStorm, HandComputedFiveStepStorm)
{
    // i = 20/(t+4)^0.5 mm/min, so H(t) = i·t = 20t/√(t+4) mm; T = 5 min, Δt = 1 min, r = 0.4, tp = 2 min.
    // H(5) = 100/3; H(2.5) = 50/√6.5 = 19.6116135; H(5/3) = 33.3333/√(17/3) = 14.0028008;
    // H(10/3) = 66.6667/√(22/3) = 24.6182982.
    //   [0,1]: r·(H(5) − H(2.5))        = 0.4 × 13.7219198 = 5.48868793
    //   [1,2]: r·H(2.5)                 = 0.4 × 19.6116135 = 7.84464541
    //   [2,3]: (1−r)·H(5/3)             = 0.6 × 14.0028008 = 8.40168050
    //   [3,4]: (1−r)·(H(10/3) − H(5/3)) = 0.6 × 10.6154974 = 6.36929841
    //   [4,5]: (1−r)·(H(5) − H(10/3))   = 0.6 ×  8.7150351 = 5.22902108
    TFormulaObject formula;
    formula.Formula_Type = 0x1122; // i, mm/min, A(1+C·lgP)/(t+b)^n
    formula.a1 = "20";
    formula.c = "0";
    formula.b = "4";
    formula.n = "0.5";
    formula.A_title = "手算公式";
    RainfallSource source;
    source.province = "测试省";
    source.city = "测试市";
    source.formulas = {formula};

    const DesignStorm storm = ComputeChicagoStorm(source, {2, 5, 1, 0.4});
    const double depths[] = {5.488687927806, 7.844645405527, 8.401680504168, 6.369298413352, 5.229021082480};
    ASSERT_EQ(storm.steps.size(), 5u);
    double cumulative = 0;
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(storm.steps[k].start, k);
        EXPECT_EQ(storm.steps[k].end, k + 1);
        EXPECT_NEAR(storm.steps[k].depth, depths[k], 1e-9) << "step " << k;
        EXPECT_NEAR(storm.steps[k].intensityMmH, depths[k] * 60, 1e-7);
        cumulative += depths[k];
        EXPECT_NEAR(storm.steps[k].cumulative, cumulative, 1e-9);
    }
    EXPECT_NEAR(storm.totalDepth, 100.0 / 3, 1e-9);
    EXPECT_NEAR(storm.formulaDepth, 100.0 / 3, 1e-9);
    EXPECT_EQ(storm.peakStep, 2u);
    EXPECT_EQ(storm.formulas, (std::vector<std::string>{"手算公式"}));
    EXPECT_TRUE(storm.changes.empty());
}

TEST(ChicagoStorm, BadRequestsGetClearMessages)
{
    struct Case
    {
        DesignStormRequest request;
        const char* message;
    } const cases[] = {
        {{5, 120, 5, -0.1}, "雨峰位置系数r应在0到1之间（当前为-0.1）"},
        {{5, 120, 5, 1.1}, "雨峰位置系数r应在0到1之间（当前为1.1）"},
        {{5, 120, 5, std::nan("")}, "雨峰位置系数r应在0到1之间"},
        {{5, 120, 7, 0.4}, "时间步长7分钟不能整除降雨历时120分钟"},
        {{5, 120, 240, 0.4}, "时间步长240分钟不能整除降雨历时120分钟"},
        {{5, 120, 0, 0.4}, "时间步长应为正数（当前为0分钟）"},
        {{5, 0, 5, 0.4}, "降雨历时应为正数（当前为0分钟）"},
        {{5, 1e7, 1, 0.4}, "时段数过多"},
        {{-1, 120, 5, 0.4}, "重现期P应为正数（当前为-1）"},
    };
    TFormulaObject formula;
    formula.Formula_Type = 0x1111;
    formula.a1 = "2000";
    formula.c = "0.8";
    formula.b = "10";
    formula.n = "0.7";
    RainfallSource source;
    source.formulas = {formula};
    for (const Case& c : cases)
        EXPECT_THAT(ErrorOf([&] { ComputeChicagoStorm(source, c.request); }), HasSubstr(c.message)) << c.message;
    // A step that divides the duration in floating point only nearly is still a divisor.
    EXPECT_EQ(ComputeChicagoStorm(source, {5, 1, 0.1, 0.4}).steps.size(), 10u);
}

TEST(ChicagoStorm, AFormulaWhoseDepthShrinksCannotMakeAStorm)
{
    // n > 1: i·t = 100t/(t+1)^1.5 falls after t = 2, so a longer storm would hold less rain.
    TFormulaObject formula;
    formula.Formula_Type = 0x1122;
    formula.a1 = "100";
    formula.c = "0";
    formula.b = "1";
    formula.n = "1.5";
    RainfallSource source;
    source.formulas = {formula};
    EXPECT_THAT(ErrorOf([&] { ComputeChicagoStorm(source, {2, 60, 5, 0.4}); }), HasSubstr("无法构造芝加哥雨型"));
}

TEST_F(RainfallCities, ExportsReadBackAsWritten)
{
    const DesignStorm storm = ComputeChicagoStorm(Source("天津", "同名区"), {5, 120, 5, 0.4});

    // [TIMESERIES]: comments start with ";", data lines are "name time value" with the date left out.
    const std::string section = SwmmTimeseriesSection(storm, "Chicago_P5");
    const std::vector<std::string> lines = Lines(section);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[TIMESERIES]");
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] != ';')
            rows.push_back(Words(lines[i]));
    ASSERT_EQ(rows.size(), storm.steps.size() + 1);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 3u) << lines[k + 1];
        EXPECT_EQ(rows[k][0], "Chicago_P5");
        const auto minutes = static_cast<int>(k * 5);
        EXPECT_EQ(rows[k][1],
                  std::to_string(minutes / 60) + ":" + (minutes % 60 < 10 ? "0" : "") + std::to_string(minutes % 60));
        const double value = std::stod(rows[k][2]);
        EXPECT_NEAR(value, k < storm.steps.size() ? storm.steps[k].intensityMmH : 0.0, 5e-5);
    }
    EXPECT_EQ(rows.back()[1], "2:00");

    // The two-column file: one comment line, then "time value"; the depth it carries is the storm's.
    const std::vector<std::string> fileLines = Lines(SwmmTimeseriesFile(storm));
    ASSERT_EQ(fileLines.size(), storm.steps.size() + 2);
    EXPECT_EQ(fileLines[0][0], ';');
    double depth = 0;
    for (std::size_t k = 1; k + 1 < fileLines.size(); ++k) {
        const std::vector<std::string> words = Words(fileLines[k]);
        ASSERT_EQ(words.size(), 2u);
        depth += std::stod(words[1]) * 5 / 60;
    }
    EXPECT_NEAR(depth, storm.totalDepth, 24 * 5e-5 * 5 / 60);

    // CSV: a header, one row per step, then notes.
    const std::vector<std::string> csv = Lines(DesignStormCsv(storm));
    EXPECT_EQ(csv[0], "时段,开始(min),结束(min),雨强(mm/h),时段雨量(mm),累计雨量(mm)");
    const std::vector<std::string> last = Words(csv[storm.steps.size()], ',');
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(last[0], "24");
    EXPECT_EQ(last[2], "120");
    EXPECT_NEAR(std::stod(last[5]), storm.totalDepth, 5e-5);
    EXPECT_EQ(csv[storm.steps.size() + 1], "");
    EXPECT_THAT(csv, testing::Contains("雨峰时刻(min),48"));

    // Series names: what a model input file can hold.
    for (const char* bad : {"", "two words", "a;b", "引号", "a\"b"})
        EXPECT_THAT(ErrorOf([&] { SwmmTimeseriesSection(storm, bad); }), HasSubstr("时间序列名称")) << bad;
    EXPECT_EQ(DefaultSeriesName(storm), "Chicago_P5_120min");
    EXPECT_EQ(SeriesTime(61), "1:01");
    EXPECT_EQ(SeriesTime(0.5), "0.008333");
}

TEST_F(RainfallCities, IdfCsvCarriesTheFormulaChanges)
{
    const IdfTable table =
        ComputeIdfTable(Source("北京", "北京Ⅰ区"), std::vector<double>{2, 5}, std::vector<double>{5, 6});
    const std::vector<std::string> csv = Lines(IdfCsv(table, IntensityUnit::MmH));
    EXPECT_EQ(csv[0], "降雨历时t(min),P=2年 q(mm/h),P=5年 q(mm/h)");
    const std::vector<std::string> row = Words(csv[1], ',');
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], "5");
    EXPECT_EQ(row[1], FormatGeneral(RoundDecimals(3, table.series[0].q[0].mmH)));
    EXPECT_THAT(csv, testing::Contains("公式变化,P=2年：t=5至6分钟之间公式由「t≤5min」改为「t>5min」"));
    EXPECT_THAT(csv, testing::Contains("公式,P=5年：t≤5min；t>5min"));

    // Written atomically in GBK, as the program's text files are.
    const std::string path = folder.File("暴雨强度曲线.csv");
    SaveRainfallText(path, IdfCsv(table, IntensityUnit::MmH));
    EXPECT_EQ(GbkToUtf8(ombrix::test::ReadFile(PathFromUtf8(path))), IdfCsv(table, IntensityUnit::MmH));
    EXPECT_THAT(ErrorOf([&] { SaveRainfallText(folder.File("无此文件夹/a.csv"), "x"); }), HasSubstr("a.csv"));
}

TEST(ShippedRainfall, EveryShippedCityDrawsItsCurvesAndItsStorm)
{
    // Every city of the shipped catalogue, at the smallest and the largest return period it is drawn
    // for: the storm keeps i(T)·T, and no formula shrinks the depth as the duration grows.
    TempDatabaseFile file(FindResource("STORM"));
    Database db = Database::Open(file.Path(), CatalogueKeyHex());
    FormulaDatabase catalogue(db);
    int cities = 0;
    std::vector<std::string> refused;
    for (const std::string& province : catalogue.Provinces()) {
        std::vector<std::string> names;
        for (const CityIdPair& pair : catalogue.CityIdPairs(province))
            if (std::find(names.begin(), names.end(), pair.city) == names.end())
                names.push_back(pair.city);
        for (const std::string& city : names) {
            SCOPED_TRACE(province + "-" + city);
            RainfallSource source;
            source.province = province;
            source.city = city;
            source.formulas = catalogue.Formulas(city, province);
            source.row = catalogue.AutomaticChoice({province, city});
            const std::vector<double> periods = DefaultReturnPeriods(source, StandardDurations());
            ASSERT_FALSE(periods.empty());
            for (double P : {periods.front(), periods.back()}) {
                const std::string refusal = ErrorOf([&] {
                    const DesignStorm storm = ComputeChicagoStorm(source, {P, 120, 5, 0.4});
                    EXPECT_NEAR(storm.totalDepth, storm.formulaDepth, storm.formulaDepth * 1e-12) << "P=" << P;
                    EXPECT_GT(storm.totalDepth, 0) << "P=" << P;
                });
                if (refusal != "(no error)")
                    refused.push_back(province + "-" + city + " P=" + FormatGeneral(P) + "：" + refusal);
            }
            ++cities;
        }
    }
    EXPECT_GT(cities, 100);
    // 太原's formula for t ≥ 60 min starts 9 % below the one for t < 60 min at P = 100 (193.6 against
    // 176.9 L/s·ha at 60 min): a storm across that seam would have to lose rain. It is refused, naming
    // the seam; a storm that stays below 60 min is built.
    EXPECT_THAT(refused, testing::ElementsAre(testing::AllOf(
                             testing::StartsWith("山西-太原中心城区 P=100："),
                             HasSubstr("公式由「中心城区 t<60min（城北式）」改为「中心城区 t≥60min（城南式）」"),
                             HasSubstr("使其不跨过公式的分界"))));
    RainfallSource taiyuan;
    taiyuan.province = "山西";
    taiyuan.city = "太原中心城区";
    taiyuan.formulas = catalogue.Formulas(taiyuan.city, taiyuan.province);
    taiyuan.row = catalogue.AutomaticChoice({taiyuan.province, taiyuan.city});
    EXPECT_TRUE(ComputeChicagoStorm(taiyuan, {100, 55, 5, 0.4}).changes.empty());
}
