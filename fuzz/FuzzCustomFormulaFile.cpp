// Fuzz target: custom formula file bytes to lines, line kinds, formula objects, the province and city
// lists and a city's formula set. Any input gives results or ombrix::Error, and the results keep
// the promises the catalogue relies on.
#include "Error.h"
#include "catalogue/CityFormulaSet.h"
#include "catalogue/CustomFormulaFile.h"
#include "catalogue/NameIndex.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename Action> void IgnoringErrors(Action action)
{
    try {
        action();
    } catch (const ombrix::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ombrix;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TextFile file;
    try {
        file = ParseTextFile(bytes);
    } catch (const Error&) {
        return 0;
    }
    const std::vector<std::string>& lines = file.lines;

    std::string province;
    std::string city;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CustomLineKind kind = ClassifyCustomLine(lines[i]);
        CustomLineFields(lines[i]);
        if (kind != CustomLineKind::Formula)
            continue;
        IgnoringErrors([&] {
            const TFormulaObject formula = FormulaFromCustomLine(lines, i);
            Check(formula.A_title == CustomFormulaTitle);
            Check(formula.id == Trim(formula.id) && formula.id != "0");
        });
        if (province.empty())
            IgnoringErrors([&] {
                const std::string p = CustomLineField(lines, i, 2, "省份");
                city = CustomLineField(lines, i, 3, "城市");
                province = p;
            });
    }

    const auto hidden = FindHiddenFormulaLine(lines);
    Check(!hidden || ClassifyCustomLine(lines[*hidden]) == CustomLineKind::HiddenFormulas);
    HiddenIdsOfLine(lines, hidden);
    const auto cityListHidden = FindHiddenFormulaLineForCityList(lines);
    Check(!cityListHidden || Trim(lines[*cityListHidden]).starts_with('0'));
    HiddenIdsOfLine(lines, cityListHidden);

    IgnoringErrors([&] {
        const std::int32_t next = NextCustomFormulaId(lines);
        Check(next >= FirstCustomFormulaId);
        for (const std::string& line : lines) {
            const CustomLineKind kind = ClassifyCustomLine(line);
            if (kind == CustomLineKind::Formula || kind == CustomLineKind::HiddenFormulas)
                Check(ParseWholeNumber(CustomLineFields(line).front()) != next);
        }
    });

    IgnoringErrors([&] {
        const NameIndex provinces = BuildProvinceIndex(std::vector<std::string>{"河北"}, lines);
        Check(provinces.ContainsName("河北"));
    });
    IgnoringErrors([&] {
        const std::vector<CityIdPair> rows = {{"石家庄", "101"}, {"保定", "102"}};
        BuildCityIndex(province, rows, lines);
    });

    if (province.empty() || city.empty())
        return 0;
    TFormulaObject shipped;
    shipped.id = "101";
    shipped.A_title = "总公式";
    shipped.n = "0.7";
    shipped.A_condition = "P=5";
    CityFormulaSetInput input;
    input.province = province;
    input.city = city;
    input.databaseFormulas = {shipped};
    input.customLines = lines;
    // The last byte picks the calculation type (0: none) and whether the option is checked.
    const int choice = size > 0 ? data[size - 1] % 10 : 0;
    if (choice % 5)
        input.automaticChoice = AutoChoiceRow{choice % 5, 1};
    input.mainFormulaOnly = choice >= 5;
    IgnoringErrors([&] {
        const CityFormulaSet set = BuildCityFormulaSet(input);
        for (const FormulaListItem& item : set.items)
            Check(item.formulaIndex >= -1 && item.formulaIndex < static_cast<int>(set.CityFormulas.size()));
        Check(set.items.size() <= set.CityFormulas.size() + 1);
        Check(set.selectedItem == (set.items.empty() ? -1 : 0));
        if (set.showRepeatYearList)
            Check(set.repeatYears.size() == set.CityFormulas.size());
    });
    return 0;
}
