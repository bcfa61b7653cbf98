// The Chicago design storm of a city's formulas.
#include "rainfall/ChicagoStorm.h"

#include "Error.h"
#include "text/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

namespace {

constexpr long long MaxSteps = 100000;

/// D(s) for any callable H; the public function wraps it, the storm calls it without indirection.
template <typename DepthOfDuration>
double CumulativeDepth(DepthOfDuration& H, double HT, double duration, double r, double s)
{
    const double peak = r * duration;
    if (s <= 0.0)
        return 0.0;
    if (s >= duration)
        return HT;
    if (s <= peak) // here r > 0; T − s/r is (tp − s)/r and gives T exactly at s = 0
        return r * (HT - H(duration - s / r));
    return r * HT + (1.0 - r) * H((s - peak) / (1.0 - r));
}

} // namespace

void CheckDesignStormRequest(const DesignStormRequest& request)
{
    if (!std::isfinite(request.duration) || request.duration <= 0.0)
        throw Error("降雨历时应为正数（当前为" + FormatGeneral(request.duration) + "分钟）");
    if (!std::isfinite(request.step) || request.step <= 0.0)
        throw Error("时间步长应为正数（当前为" + FormatGeneral(request.step) + "分钟）");
    if (!std::isfinite(request.r) || request.r < 0.0 || request.r > 1.0)
        throw Error("雨峰位置系数r应在0到1之间（当前为" + FormatGeneral(request.r) + "）");
    const double count = request.duration / request.step;
    if (count > static_cast<double>(MaxSteps))
        throw Error("时段数过多（" + FormatGeneral(std::floor(count)) + "个，最多" + std::to_string(MaxSteps) +
                    "个），请加大时间步长");
    const double whole = std::round(count);
    if (whole < 1.0 || std::fabs(count - whole) > 1e-9 * whole)
        throw Error("时间步长" + FormatGeneral(request.step) + "分钟不能整除降雨历时" +
                    FormatGeneral(request.duration) + "分钟");
}

double ChicagoCumulativeDepth(const std::function<double(double)>& depthOfDuration, double duration, double r, double s)
{
    const double HT = depthOfDuration(duration);
    return CumulativeDepth(depthOfDuration, HT, duration, r, s);
}

DesignStorm ComputeChicagoStorm(const RainfallSource& source, const DesignStormRequest& request)
{
    CheckDesignStormRequest(request);
    IntensityCurve curve(source, request.P);

    DesignStorm storm;
    storm.where = source.Where();
    storm.request = request;
    const double T = request.duration;
    const double r = request.r;
    const auto count = static_cast<std::size_t>(std::llround(T / request.step));
    storm.peakTime = r * T;

    // Which formula served each duration the storm evaluated: to say where the choice changes.
    struct Sample
    {
        double t;
        std::size_t formula;
    };
    std::vector<Sample> samples;
    samples.reserve(2 * count + 2);
    auto H = [&](double t) -> double {
        // At the peak the duration is zero; rounding may leave a trace of it (1E-14), which no formula
        // text can carry and which holds no rain worth a digit.
        if (t <= T * 1e-12)
            return 0.0;
        std::size_t formula = 0;
        const double mmMin = curve.At(t, &formula).mmMin;
        samples.push_back({t, formula});
        return mmMin * t;
    };

    const double HT = H(T);
    storm.formulaDepth = HT;
    storm.steps.resize(count);
    double before = 0.0;
    const StormStep* shrinking = nullptr; // the first step whose depth came out negative
    for (std::size_t k = 0; k < count; ++k) {
        StormStep& step = storm.steps[k];
        step.start = static_cast<double>(k) * request.step;
        step.end = k + 1 == count ? T : static_cast<double>(k + 1) * request.step;
        const double after = k + 1 == count ? HT : CumulativeDepth(H, HT, T, r, step.end);
        step.cumulative = after;
        step.depth = after - before;
        step.intensityMmH = step.depth / request.step * 60.0;
        if (step.depth < -1e-12 * std::max(HT, 1.0) && !shrinking)
            shrinking = &step;
        storm.totalDepth += step.depth;
        if (step.depth > storm.steps[storm.peakStep].depth)
            storm.peakStep = k;
        before = after;
    }

    // The step boundaries need only some durations; the formulas in force between them are part of
    // the storm as well, so every whole minute is looked at too (a formula's number costs no evaluation).
    for (double minute = 1; minute <= T; ++minute)
        samples.push_back({minute, curve.FormulaIdAt(minute)});
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.t < b.t; });
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i > 0 && samples[i].formula == samples[i - 1].formula)
            continue;
        const std::string& name = curve.FormulaName(samples[i].formula);
        if (std::find(storm.formulas.begin(), storm.formulas.end(), name) == storm.formulas.end())
            storm.formulas.push_back(name);
        if (i > 0)
            storm.changes.push_back({samples[i - 1].t, samples[i].t, curve.FormulaName(samples[i - 1].formula), name});
    }

    if (shrinking) {
        // i(t)·t must not fall as t grows. It does where a city's formulas for two ranges of t do not
        // meet (the longer range starting lower), or for a formula with n > 1 beyond t = b/(n − 1).
        std::string where;
        for (const FormulaChange& change : storm.changes)
            where += "；" + FormulaChangeText(change);
        throw Error("按所选公式，降雨历时增加时累计雨量反而减少（" + FormatGeneral(shrinking->start) + "至" +
                    FormatGeneral(shrinking->end) + "分钟时段" + where + "），无法构造芝加哥雨型；可缩短降雨历时" +
                    (where.empty() ? "" : "，使其不跨过公式的分界"));
    }
    return storm;
}

} // namespace ombrix
