// The files of the rainfall charts.
#include "rainfall/RainfallExport.h"

#include "Error.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <cmath>
#include <cstdio>

namespace ombrix {

namespace {

constexpr const char* LineEnd = "\r\n";

/// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    return "\"" + ReplaceAll(text, "\"", "\"\"") + "\"";
}

std::string Rounded(int digits, double value)
{
    return FormatGeneral(RoundDecimals(digits, value));
}

void Note(std::string& csv, const std::string& key, const std::string& value)
{
    csv += Field(key) + "," + Field(value) + LineEnd;
}

std::string Years(double P)
{
    return "P=" + FormatGeneral(P) + "年";
}

std::string Pad(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text + " ";
}

} // namespace

std::string IdfCsv(const IdfTable& table, IntensityUnit unit)
{
    const std::string unitText = IntensityUnitText(unit);
    const int digits = ShownDecimals(unit);
    std::string csv = "降雨历时t(min)";
    for (const IdfSeries& series : table.series)
        csv += "," + Field(Years(series.P) + " q(" + unitText + ")");
    csv += LineEnd;
    for (std::size_t i = 0; i < table.durations.size(); ++i) {
        csv += FormatGeneral(table.durations[i]);
        for (const IdfSeries& series : table.series)
            csv += "," + Rounded(digits, InUnit(series.q[i], unit));
        csv += LineEnd;
    }
    csv += LineEnd;
    Note(csv, "城市", table.where);
    Note(csv, "单位", unitText);
    for (const IdfSeries& series : table.series) {
        std::string used;
        for (const std::string& formula : series.formulas)
            used += (used.empty() ? "" : "；") + formula;
        Note(csv, "公式", Years(series.P) + "：" + used);
    }
    for (const IdfSeries& series : table.series)
        for (const FormulaChange& change : series.changes)
            Note(csv, "公式变化", Years(series.P) + "：" + FormulaChangeText(change));
    return csv;
}

std::string DesignStormCsv(const DesignStorm& storm)
{
    std::string csv = "时段,开始(min),结束(min),雨强(mm/h),时段雨量(mm),累计雨量(mm)";
    csv += LineEnd;
    for (std::size_t k = 0; k < storm.steps.size(); ++k) {
        const StormStep& step = storm.steps[k];
        csv += std::to_string(k + 1) + "," + FormatGeneral(step.start) + "," + FormatGeneral(step.end) + "," +
               Rounded(3, step.intensityMmH) + "," + Rounded(4, step.depth) + "," + Rounded(4, step.cumulative) +
               LineEnd;
    }
    csv += LineEnd;
    const DesignStormRequest& request = storm.request;
    Note(csv, "城市", storm.where);
    Note(csv, "雨型", "芝加哥雨型");
    Note(csv, "重现期P(年)", FormatGeneral(request.P));
    Note(csv, "降雨历时T(min)", FormatGeneral(request.duration));
    Note(csv, "时间步长(min)", FormatGeneral(request.step));
    Note(csv, "雨峰位置系数r", FormatGeneral(request.r));
    Note(csv, "雨峰时刻(min)", Rounded(3, storm.peakTime));
    Note(csv, "总雨量(mm)", Rounded(4, storm.totalDepth));
    for (const std::string& formula : storm.formulas)
        Note(csv, "公式", formula);
    for (const FormulaChange& change : storm.changes)
        Note(csv, "公式变化", FormulaChangeText(change));
    return csv;
}

void CheckSeriesName(const std::string& name)
{
    if (name.empty())
        throw Error("时间序列名称不能为空");
    for (char ch : name) {
        const auto code = static_cast<unsigned char>(ch);
        if (code <= 0x20 || code >= 0x7F || ch == ';' || ch == '"')
            throw Error("时间序列名称“" + name + "”只能由英文字母、数字和符号组成，不能含空格、分号或引号");
    }
}

std::string DefaultSeriesName(const DesignStorm& storm)
{
    return "Chicago_P" + ReplaceAll(FormatGeneral(storm.request.P), ".", "_") + "_" +
           ReplaceAll(FormatGeneral(storm.request.duration), ".", "_") + "min";
}

std::string SeriesTime(double minutes)
{
    const double whole = std::round(minutes);
    if (std::fabs(minutes - whole) < 1e-9) {
        const auto total = static_cast<long long>(whole);
        char text[32];
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
        return text;
    }
    return FormatGeneral(RoundDecimals(6, minutes / 60.0));
}

namespace {

/// The comment that tells the model how to read the values.
std::string SeriesComment(const DesignStorm& storm)
{
    const DesignStormRequest& request = storm.request;
    return ";Chicago design storm P=" + FormatGeneral(request.P) + " yr T=" + FormatGeneral(request.duration) +
           " min step=" + FormatGeneral(request.step) + " min r=" + FormatGeneral(request.r) +
           "; rain gage format INTENSITY, interval " + SeriesTime(request.step) + ", mm/h";
}

/// The series values: the intensity of each step from its start, and zero from the end of the storm.
template <typename Line> void ForEachValue(const DesignStorm& storm, Line line)
{
    for (const StormStep& step : storm.steps)
        line(SeriesTime(step.start), FormatDecimals(4, step.intensityMmH));
    line(SeriesTime(storm.request.duration), std::string("0"));
}

} // namespace

std::string SwmmTimeseriesSection(const DesignStorm& storm, const std::string& name)
{
    CheckSeriesName(name);
    std::string text = "[TIMESERIES]";
    text += LineEnd;
    text += ";;Name           Date       Time       Value";
    text += LineEnd;
    text += ";;-------------- ---------- ---------- ----------";
    text += LineEnd;
    text += SeriesComment(storm) + LineEnd;
    const std::size_t width = std::max<std::size_t>(16, name.size());
    ForEachValue(storm, [&](const std::string& time, const std::string& value) {
        text += Pad(name, width) + Pad("", 10) + Pad(time, 10) + value + LineEnd;
    });
    return text;
}

std::string SwmmTimeseriesFile(const DesignStorm& storm)
{
    std::string text = SeriesComment(storm) + LineEnd;
    ForEachValue(storm,
                 [&](const std::string& time, const std::string& value) { text += time + " " + value + LineEnd; });
    return text;
}

void SaveRainfallText(const std::string& path, const std::string& utf8Text)
{
    WriteFileAtomically(path, Utf8ToGbk(utf8Text));
}

} // namespace ombrix
