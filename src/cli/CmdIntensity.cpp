// ombrix-cli intensity: the storm intensity q of a city for a return period and a duration.
#include "Cli.h"
#include "CliArgs.h"
#include "CliCatalogue.h"
#include "CliOutput.h"
#include "Json.h"

#include "Error.h"
#include "formula/Intensity.h"
#include "hydraulics/MainCalculation.h"
#include "text/NumberFormat.h"

namespace ombrix::cli {

namespace {

/// The caption the window's error message gives a field in mode 1 (the duration's caption is that of
/// its name button).
std::string CaptionOf(InputField field, double TAllData::*target)
{
    for (const MainInputRow& row : MainInputTable())
        if (row.field == field && row.target == target)
            return row.Caption(CalculationMode::RoofSingleBucket);
    return {};
}

/// The list item the outcome selects ("公式二 …"), or the automatic entry's text; and the number of
/// the listed formula used (0 when none of them is used as it stands).
struct ChosenEntry
{
    std::string text;
    int number = 0;
};

ChosenEntry ChosenEntryOf(const CityFormulaSet& set, const FormulaChoiceResult& result, int listedIndex)
{
    const int index = result.kind == FormulaChoiceKind::Listed ? listedIndex : result.selectedIndex;
    if (index >= 0 && !result.selectAutomaticEntry)
        for (const FormulaListItem& item : set.items)
            if (item.formulaIndex == index)
                return {item.text, index + 1};
    return {result.automaticEntryText, 0};
}

} // namespace

int CmdIntensity(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {"-P", "-t", "--formula"}, {"--json"});
    if (args.Positional().size() != 2)
        throw UsageError("intensity 需要省份和城市");
    const std::optional<std::string> PText = args.Value("-P");
    const std::optional<std::string> tText = args.Value("-t");
    if (!PText || !tText)
        throw UsageError("intensity 需要重现期 -P 和降雨历时 -t");
    const std::optional<int> formulaNumber = FormulaNumberOption(args);

    CliCatalogue catalogue(context);
    StormCatalogue& storm = catalogue.Catalogue();
    const std::string province = catalogue.ResolveProvince(args.Positional()[0]);
    const std::string city = catalogue.ResolveCity(province, args.Positional()[1]);

    // The same checks as the window's fields: digits and a point only, P > 0 (P ≥ 1 where the city's
    // formulas need it).
    const InputReading P = ReadInputValue(*PText, ReturnPeriodCaption, city);
    const InputReading t = ReadInputValue(*tText, CaptionOf(InputField::Duration, &TAllData::A_降雨历时), city);
    for (const InputReading* reading : {&P, &t}) {
        if (!reading->value) {
            context.err << reading->message << '\n';
            return 1;
        }
    }

    CityFormulaChoice choice = ChooseCityFormula(storm, province, city, formulaNumber);
    std::vector<TFormulaObject>& formulas = choice.set.CityFormulas;
    TFormulaObject* listed =
        choice.listedIndex >= 0 ? &formulas[static_cast<std::size_t>(choice.listedIndex)] : nullptr;

    // One hectare with k = ψ = n = 1: the flows of the log then equal q per hectare.
    TAllData data;
    data.Province = province;
    data.City = city;
    data.A_重现期 = *P.value;
    data.A_降雨历时 = *t.value;
    data.A_流量校正系数 = 1;
    data.A_综合径流系数 = 1;
    data.A_汇水面积 = 10000;
    data.A_管道数量 = 1;
    std::string calcProcessText = std::string("计算过程：") + CrLf;
    TFormulaObject workFormula;
    CalculationContext calculation{data, calcProcessText, workFormula, false, [](const std::string& text, int width) {
                                       return PadToWidth(text, width, " ", FixedWidthMeasure);
                                   }};
    const FormulaChoiceResult result =
        ChooseAndCalculate(formulas, choice.autoChoice, listed, storm.TableLookup(), calculation);

    const std::string where = province + "-" + city;
    if (!result.intensityComputed) {
        if (result.kind == FormulaChoiceKind::NoFormula)
            context.err << where << "：P=" << FormatGeneral(data.A_重现期) << "年、t=" << FormatGeneral(data.A_降雨历时)
                        << "分钟" << ChoiceTexts::NoFormula << '\n';
        else
            context.err << where << "：没有可用的公式\n";
        return 1;
    }

    const ChosenEntry entry = ChosenEntryOf(choice.set, result, choice.listedIndex);
    const bool fromTable = result.kind == FormulaChoiceKind::TableLookup;
    const std::string display = result.texts && !fromTable ? result.texts->display : std::string();

    if (!args.Flag("--json")) {
        context.out << where << "：重现期 P = " << FormatGeneral(data.A_重现期)
                    << "年，降雨历时 t = " << FormatGeneral(data.A_降雨历时) << "分钟\n";
        context.out << "暴雨强度 q = " << FormatGeneral(RoundDecimals(3, data.A_暴雨强度_LSha))
                    << "(L/s.ha) = " << FormatGeneral(RoundDecimals(4, data.A_暴雨强度_MmMin))
                    << "(mm/min) = " << FormatGeneral(RoundDecimals(3, data.A_暴雨强度_MmH)) << "(mm/h)\n";
        context.out << "公式：" << (fromTable ? result.panelCaption + "（表值）" : display) << '\n';
        context.out << "选择方式：" << FormulaChoiceKindText(result.kind);
        if (!entry.text.empty())
            context.out << "（" << entry.text << "）";
        context.out << '\n';
        return 0;
    }

    JsonWriter json(context.out);
    json.BeginObject()
        .Member("province", province)
        .Member("city", city)
        .Member("P", data.A_重现期)
        .Member("t", data.A_降雨历时)
        .Member("qLsHa", data.A_暴雨强度_LSha)
        .Member("qMmMin", data.A_暴雨强度_MmMin)
        .Member("qMmH", data.A_暴雨强度_MmH)
        .Member("choice", FormulaChoiceKindName(result.kind))
        .Member("choiceText", FormulaChoiceKindText(result.kind))
        .Member("entry", entry.text)
        .Member("display", display)
        .Member("automaticChoice", choice.autoChoice.has_value());
    if (choice.autoChoice)
        json.Member("calcType", choice.autoChoice->calc_type);
    if (entry.number > 0)
        json.Member("formulaNumber", entry.number);
    if (result.currentFormula && !fromTable)
        json.Member("formulaTitle", result.currentFormula->A_title)
            .Member("formulaType", FormulaTypeHex(result.currentFormula->Formula_Type));
    json.Member("text", TerminalLines(calcProcessText)).EndObject().Finish();
    return 0;
}

} // namespace ombrix::cli
