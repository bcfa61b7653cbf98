// Counts over the catalogue: by province, city, form and source year.
#include "catalogue/CatalogueStats.h"

#include "catalogue/FormulaChoice.h"
#include "text/Utf8.h"

#include <cctype>

namespace ombrix {

namespace {

bool MentionsPOrT(const std::string& text)
{
    return text.find_first_of("PpTt") != std::string::npos;
}

/// A formula for one return period: its only condition is P=value, as the choice reads conditions.
bool IsSingleReturnPeriod(const std::string& conditions)
{
    try {
        const std::vector<ConditionReading> readings = ReadConditions(conditions);
        return readings.size() == 1 && readings[0].onP == Comparison::Equal && !readings[0].onT &&
               readings[0].text.starts_with("P=");
    } catch (const std::exception&) {
        return false; // the catalogue check reports a condition that does not read
    }
}

} // namespace

const char* FormulaFormText(FormulaForm form)
{
    switch (form) {
    case FormulaForm::StandardQ:
        return "标准式q(L/s·ha)";
    case FormulaForm::StandardI:
        return "标准式i(mm/min)";
    case FormulaForm::SingleReturnPeriod:
        return "单一重现期";
    case FormulaForm::IntervalParameters:
        return "区间参数";
    case FormulaForm::Whole:
        return "整式(@)";
    }
    return "";
}

FormulaForm FormOf(const TFormulaObject& formula)
{
    if (Trim(formula.a1) == "@")
        return FormulaForm::Whole;
    for (const std::string* parameter : {&formula.a1, &formula.c, &formula.a1c, &formula.b, &formula.n})
        if (MentionsPOrT(*parameter))
            return FormulaForm::IntervalParameters;
    const bool styleTwo = (formula.Formula_Type & FormulaTypeBits::StyleMask) == FormulaTypeBits::StyleTwo;
    const std::string_view logCoefficient = Trim(styleTwo ? formula.a1c : formula.c);
    if (IsSingleReturnPeriod(formula.A_condition) && logCoefficient == "0")
        return FormulaForm::SingleReturnPeriod;
    return (formula.Formula_Type & FormulaTypeBits::UnitMask) == FormulaTypeBits::UnitLsHa ? FormulaForm::StandardQ
                                                                                           : FormulaForm::StandardI;
}

int SourceYear(const std::string& source, int notAfter)
{
    int latest = 0;
    for (std::size_t i = 0; i + 4 <= source.size(); ++i) {
        const bool digitBefore = i > 0 && std::isdigit(static_cast<unsigned char>(source[i - 1]));
        const bool digitAfter = i + 4 < source.size() && std::isdigit(static_cast<unsigned char>(source[i + 4]));
        if (digitBefore || digitAfter)
            continue;
        int year = 0;
        bool digits = true;
        for (std::size_t k = i; k < i + 4; ++k) {
            if (!std::isdigit(static_cast<unsigned char>(source[k]))) {
                digits = false;
                break;
            }
            year = year * 10 + (source[k] - '0');
        }
        if (digits && year >= 1900 && year <= notAfter && year > latest)
            latest = year;
    }
    return latest;
}

CatalogueStats ComputeCatalogueStats(const CatalogueSnapshot& snapshot, int latestYear)
{
    CatalogueStats stats;
    for (const CatalogueCity& city : snapshot.cities) {
        const int count = static_cast<int>(city.formulas.size());
        const int calcType = city.autoChoice ? city.autoChoice->calc_type : 0;
        stats.formulas += count;
        if (stats.provinces.empty() || stats.provinces.back().province != city.province)
            stats.provinces.push_back({city.province, 0, 0});
        ++stats.provinces.back().cities;
        stats.provinces.back().formulas += count;
        const CityCount entry{city.province, city.city, count, calcType};
        stats.cities.push_back(entry);
        ++stats.calcTypes[calcType];
        if (calcType == 0 && count > 1)
            stats.listedWithSeveral.push_back(entry);
        for (const TFormulaObject& formula : city.formulas) {
            ++stats.forms[FormOf(formula)];
            ++stats.sourceYears[SourceYear(formula.A_source, latestYear)];
        }
    }
    return stats;
}

} // namespace ombrix
