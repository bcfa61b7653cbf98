// ombrix-cli formulas: a city's formula list as the window shows it, with each formula's texts and data.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliOutput.h"
#include "Json.h"

#include "formula/FormulaText.h"
#include "text/Utf8.h"

namespace ombrix::cli {

namespace {

void PrintText(const CityFormulaSet& set, CliContext& context)
{
    context.out << set.notice << '\n';
    if (set.calcType != 0)
        context.out << "自动选择方式：" << CalcTypeText(set.calcType) << '\n';
    if (!set.repeatYears.empty()) {
        context.out << "重现期列表：";
        for (std::size_t i = 0; i < set.repeatYears.size(); ++i)
            context.out << (i ? "、" : "") << set.repeatYears[i];
        context.out << '\n';
    }
    for (const FormulaListItem& item : set.items) {
        if (item.IsAutomaticEntry()) {
            context.out << item.text << "（按P、t自动选择）\n";
            continue;
        }
        const TFormulaObject& formula = set.CityFormulas[static_cast<std::size_t>(item.formulaIndex)];
        context.out << item.text << '\n';
        context.out << "      编号：" << formula.id << "  类型：" << FormulaTypeHex(formula.Formula_Type) << '\n';
        context.out << "      " << BuildFormulaTexts(formula).display << '\n';
        if (!Trim(formula.A_source).empty())
            context.out << "      公式出处：" << formula.A_source << '\n';
        if (!Trim(formula.A_Area).empty())
            context.out << "      适用地区：" << formula.A_Area << '\n';
        if (!Trim(formula.A_condition).empty())
            context.out << "      条件：" << formula.A_condition << '\n';
    }
}

void PrintJson(const std::string& province, const std::string& city, bool mainOnly, const CityFormulaSet& set,
               CliContext& context)
{
    JsonWriter json(context.out);
    json.BeginObject()
        .Member("province", province)
        .Member("city", city)
        .Member("mainFormulaOnly", mainOnly && !set.mainFormulaOnlySwitchedOff)
        .Member("notice", set.notice)
        .Member("automaticChoice", set.calcType != 0);
    if (set.calcType != 0)
        json.Member("calcType", set.calcType).Member("calcTypeText", CalcTypeText(set.calcType));
    if (set.showRepeatYearList)
        json.Member("returnPeriods", set.repeatYears);
    if (set.mainFormulaOnlySwitchedOff)
        json.Member("warning", set.warningText);
    json.Key("formulas").BeginArray();
    for (const FormulaListItem& item : set.items) {
        json.BeginObject().Member("text", item.text);
        if (item.IsAutomaticEntry()) {
            json.Member("automatic", true).EndObject();
            continue;
        }
        const TFormulaObject& formula = set.CityFormulas[static_cast<std::size_t>(item.formulaIndex)];
        json.Member("number", item.formulaIndex + 1)
            .Member("id", formula.id)
            .Member("title", formula.A_title)
            .Member("type", FormulaTypeHex(formula.Formula_Type))
            .Member("display", BuildFormulaTexts(formula).display)
            .Member("source", formula.A_source)
            .Member("area", formula.A_Area)
            .Member("conditions", formula.A_condition)
            .Member("a1", formula.a1)
            .Member("c", formula.c)
            .Member("a1c", formula.a1c)
            .Member("b", formula.b)
            .Member("n", formula.n)
            .EndObject();
    }
    json.EndArray().EndObject().Finish();
}

} // namespace

int CmdFormulas(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {"--main-only", "--json"});
    if (args.Positional().size() != 2)
        throw UsageError("formulas 需要省份和城市");
    CliCatalogue catalogue(context);
    const std::string province = catalogue.ResolveProvince(args.Positional()[0]);
    const std::string city = catalogue.ResolveCity(province, args.Positional()[1]);
    const bool mainOnly = args.Flag("--main-only");
    const CityFormulaSet set = catalogue.Catalogue().LoadCityFormulaSet(province, city, mainOnly);

    if (args.Flag("--json"))
        PrintJson(province, city, mainOnly, set, context);
    else
        PrintText(set, context);
    if (set.mainFormulaOnlySwitchedOff)
        context.err << "注意：" << set.warningText << '\n';
    if (set.narrowedToEmpty)
        context.err << "注意：" << CityFormulaTexts::MainFormulaOnly << "后没有可选的公式\n";
    return 0;
}

} // namespace ombrix::cli
