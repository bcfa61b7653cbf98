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

#include <algorithm>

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

ChosenEntry ChosenEntryOf(const CityFormulaSet& set, const IntensityAnswer& answer)
{
    if (answer.selectedIndex >= 0 && !answer.selectAutomaticEntry)
        for (const FormulaListItem& item : set.items)
            if (item.formulaIndex == answer.selectedIndex)
                return {item.text, answer.selectedIndex + 1};
    return {answer.entryText, 0};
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
    IntensityRequest request;
    request.formulas = choice.set.CityFormulas;
    request.row = choice.autoChoice;
    request.listedIndex = std::max(choice.listedIndex, 0);
    request.P = *P.value;
    request.t = *t.value;
    request.province = province;
    request.city = city;
    request.lookup = storm.TableLookup();
    request.padToWidth = [](const std::string& text, int width) {
        return PadToWidth(text, width, " ", FixedWidthMeasure);
    };
    const IntensityAnswer answer = ComputeIntensity(request);
    if (!answer.computed) {
        context.err << NotComputedMessage(answer.kind, province, city, request.P, request.t) << '\n';
        return 1;
    }

    const std::string where = province + "-" + city;
    const ChosenEntry entry = ChosenEntryOf(choice.set, answer);
    const bool fromTable = answer.kind == FormulaChoiceKind::TableLookup;
    const std::string display = fromTable ? std::string() : answer.displayText;

    if (!args.Flag("--json")) {
        context.out << where << "：重现期 P = " << FormatGeneral(request.P)
                    << "年，降雨历时 t = " << FormatGeneral(request.t) << "分钟\n";
        context.out << "暴雨强度 q = " << FormatGeneral(RoundDecimals(3, answer.qLsHa))
                    << "(L/s.ha) = " << FormatGeneral(RoundDecimals(4, answer.qMmMin))
                    << "(mm/min) = " << FormatGeneral(RoundDecimals(3, answer.qMmH)) << "(mm/h)\n";
        context.out << "公式：" << (fromTable ? answer.panelCaption + "（表值）" : display) << '\n';
        context.out << "选择方式：" << FormulaChoiceKindText(answer.kind);
        if (!entry.text.empty())
            context.out << "（" << entry.text << "）";
        context.out << '\n';
        return 0;
    }

    JsonWriter json(context.out);
    json.BeginObject()
        .Member("province", province)
        .Member("city", city)
        .Member("P", request.P)
        .Member("t", request.t)
        .Member("qLsHa", answer.qLsHa)
        .Member("qMmMin", answer.qMmMin)
        .Member("qMmH", answer.qMmH)
        .Member("choice", FormulaChoiceKindName(answer.kind))
        .Member("choiceText", FormulaChoiceKindText(answer.kind))
        .Member("entry", entry.text)
        .Member("display", display)
        .Member("automaticChoice", choice.autoChoice.has_value());
    if (choice.autoChoice)
        json.Member("calcType", choice.autoChoice->calc_type);
    if (entry.number > 0)
        json.Member("formulaNumber", entry.number);
    if (!display.empty())
        json.Member("formulaTitle", answer.formula.A_title)
            .Member("formulaType", FormulaTypeHex(answer.formula.Formula_Type));
    json.Member("text", TerminalLines(answer.calcProcessText)).EndObject().Finish();
    return 0;
}

} // namespace ombrix::cli
