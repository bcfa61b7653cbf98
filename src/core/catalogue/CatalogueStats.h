// Counts over the catalogue as the program presents it: by province, city, form and source year.
#pragma once

#include "catalogue/CatalogueCheck.h"

#include <map>
#include <string>
#include <vector>

namespace ombrix {

/// How a formula is written, for the counts.
enum class FormulaForm {
    StandardQ,          ///< q = A1(1+C·lgP)/(t+b)^n in L/s·ha
    StandardI,          ///< i = A1(1+C·lgP)/(t+b)^n in mm/min or mm/h
    SingleReturnPeriod, ///< q = A/(t+b)^n for one return period (condition P=…)
    IntervalParameters, ///< parameters that depend on P or t
    Whole,              ///< given whole ("@" in a1)
};

/// The form's Chinese name: "标准式q(L/s·ha)", "标准式i(mm/min)", "单一重现期", "区间参数", "整式(@)".
const char* FormulaFormText(FormulaForm form);

/// The form of one formula, read from its texts: "@" in a1 first, then parameters mentioning P or T,
/// then a single condition "P=…" without a logarithmic term, then the unit bits.
FormulaForm FormOf(const TFormulaObject& formula);

/// The latest year from 1900 to `notAfter` written in a source text as four digits of their own, such
/// as 2016 in "DB11/T 969-2016" or 2023 in "2021年修编，2023-03-07公告"; 0 when it names none. The bound
/// keeps the end of a planning period ("2021-2035年") from passing for the year of the document.
int SourceYear(const std::string& source, int notAfter);

struct CityCount
{
    std::string province;
    std::string city;
    int formulas = 0;
    int calcType = 0; ///< 0 without an automatic choice
};

struct ProvinceCount
{
    std::string province;
    int cities = 0;
    int formulas = 0;
};

struct CatalogueStats
{
    int formulas = 0;
    std::vector<ProvinceCount> provinces; ///< in the order of the snapshot (the picker's order)
    std::vector<CityCount> cities;        ///< in the order of the snapshot
    std::map<FormulaForm, int> forms;
    std::map<int, int> sourceYears; ///< year → formulas; 0 for sources without a year
    std::map<int, int> calcTypes;   ///< automatic-choice type → cities; 0 for cities without one
    /// Cities without an automatic choice that list several formulas: the user picks among them.
    std::vector<CityCount> listedWithSeveral;
};

/// Counts the formulas of the snapshot's cities; source years are taken up to `latestYear` (the year of
/// the catalogue's date).
CatalogueStats ComputeCatalogueStats(const CatalogueSnapshot& snapshot, int latestYear);

} // namespace ombrix
