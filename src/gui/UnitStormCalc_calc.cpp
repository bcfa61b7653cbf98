// The main window's calculation: inputs from the fields, the run, what it shows.
#include "DropDownComboBox.h"
#include "GuiText.h"
#include "UnitStormCalc.h"
#include "services/MessageService.h"

#include "catalogue/StormCatalogue.h"
#include "hydraulics/MainCalculation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

std::optional<std::string> SelectedItem(const QComboBox* picker)
{
    const int index = picker->currentIndex();
    if (index < 0)
        return std::nullopt;
    return picker->itemText(index).toStdString();
}

} // namespace

void TFormStormCalc::MyCalcFuncMain()
{
    messages_.HideBalloon();
    Memo_Result->clear();
    LabelFormulaLeft->show();
    LabelFormulaRight->show();
    PanelMid->show();
    PanelFormulaCaption->clear();
    PanelFormulaCaption->hide();
    if (IsLoading)
        return;

    try {
        const auto mode = static_cast<ombrix::CalculationMode>(CurrentMode() ? CurrentMode() : 1);
        ombrix::MainInputs inputs;
        inputs.mode = mode;
        inputs.fieldText = [this](ombrix::InputField field) {
            const auto* edit = findChild<QLineEdit*>(QString::fromLatin1(ombrix::InputFieldName(field)));
            return edit ? edit->text().toStdString() : std::string();
        };
        inputs.province = SelectedItem(cbb_Province);
        inputs.city = SelectedItem(cbb_City);
        // While the user types a search into the city picker it has no selection, yet the formula set of
        // the city chosen last stays loaded and is what is computed: that city counts as selected, so
        // that the search neither fails every field nor pulls the focus out of the picker.
        if (!inputs.city && !CurrentCity.isEmpty())
            inputs.city = CurrentCity.toStdString();
        inputs.material = cbb_Pipe->currentText().toStdString();
        inputs.byInner = chk_CalcByInner->isChecked();
        if (const auto failure = ombrix::ReadMainInputs(inputs, AllData)) {
            auto* edit = findChild<QLineEdit*>(QString::fromLatin1(ombrix::InputFieldName(failure->field)));
            if (edit)
                edit->setFocus();
            messages_.ShowBalloon(edit, Q(failure->message), 5000);
            return;
        }
        if (!catalogue_)
            return;

        ombrix::FormulaSource source;
        source.formulas = citySet_.CityFormulas;
        if (!chk_ShowMainFOnly->isChecked())
            source.autoChoice = cityAutoChoice_;
        source.listed = SelectedListFormula();
        source.lookup = catalogue_->TableLookup();
        const QFontMetrics metrics(Memo_Result->font());
        const ombrix::TextMeasure measure = [metrics](const std::string& text) {
            return metrics.horizontalAdvance(Q(text));
        };
        const ombrix::FormulaChoiceResult result = ombrix::RunMainCalculation(
            mode, source, catalogue_->Pipes(), measure, AllData, CalcProcessText, WorkFormula);
        ApplyChoice(result);
        if (mode != ombrix::CalculationMode::OutdoorDetailed) {
            QString text = Q(CalcProcessText);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            Memo_Result->setPlainText(text);
            // Shown from its end, as a memo does after selecting all of a text it does not focus.
            Memo_Result->moveCursor(QTextCursor::End);
            Memo_Result->ensureCursorVisible();
        }
    } catch (const std::exception& e) {
        Memo_Result->clear();
        ShowError(Q(e.what()));
    }
}

void TFormStormCalc::ApplyChoice(const ombrix::FormulaChoiceResult& result)
{
    CurrentFormula = result.currentFormula;
    if (result.texts)
        ShowFormulaTexts(*result.texts);
    if (result.hideFormulaLabels) {
        LabelFormulaLeft->hide();
        LabelFormulaRight->hide();
        PanelMid->hide();
        PanelFormulaCaption->setText(Q(result.panelCaption));
        PanelFormulaCaption->show();
    }
    // The selection follows the choice without running the list's change handler.
    const QSignalBlocker blocker(ComboBoxFormulaInCity);
    const int last = ComboBoxFormulaInCity->count() - 1;
    if (!result.automaticEntryText.empty() && last >= 0 && ComboBoxFormulaInCity->itemData(last).toInt() < 0)
        ComboBoxFormulaInCity->setItemText(last, Q(result.automaticEntryText));
    if (result.selectAutomaticEntry && last >= 0) {
        ComboBoxFormulaInCity->setCurrentIndex(last);
    } else if (result.selectedIndex >= 0) {
        for (int item = 0; item < ComboBoxFormulaInCity->count(); ++item)
            if (ComboBoxFormulaInCity->itemData(item).toInt() == result.selectedIndex)
                ComboBoxFormulaInCity->setCurrentIndex(item);
    }
}
