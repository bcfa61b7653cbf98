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

QLineEdit* TFormStormCalc::FieldEdit(ombrix::InputField field) const
{
    using ombrix::InputField;
    switch (field) {
    case InputField::Duration:
        return EditStormTime;
    case InputField::OutletSlope:
        return EditHengGuanPoDu;
    case InputField::ReturnPeriod:
        return EditRepeatYear;
    case InputField::CatchmentArea:
        return EditFlowArea;
    case InputField::RunoffCoefficient:
        return EditRunoffCoefficient;
    case InputField::PipeCount:
        return EditPipeNum;
    case InputField::HangingSlope:
        return EditXuanDiaoGuanPoDu;
    case InputField::FlowCorrection:
        return EditFlowK;
    }
    return nullptr;
}

QWidget* TFormStormCalc::FieldAnchor(ombrix::InputField field) const
{
    if (field == ombrix::InputField::ReturnPeriod && ComboBoxRepeatYear->isVisible())
        return ComboBoxRepeatYear;
    return FieldEdit(field);
}

void TFormStormCalc::FieldEdited(QLineEdit* edit)
{
    editedField_ = edit;
    MyCalcFuncMain();
    editedField_ = nullptr;
}

void TFormStormCalc::MyCalcFuncMain()
{
    Memo_Result->clear();
    LabelFormulaLeft->show();
    LabelFormulaRight->show();
    PanelMid->show();
    PanelFormulaCaption->clear();
    PanelFormulaCaption->hide();
    if (IsLoading) {
        messages_.HideBalloon();
        return;
    }

    // The balloon is shown or hidden once, when the run knows the outcome: it stays up without a blink
    // while a value stays wrong, and goes as soon as the values are right.
    try {
        const auto mode = static_cast<ombrix::CalculationMode>(CurrentMode() ? CurrentMode() : 1);
        ombrix::MainInputs inputs;
        inputs.mode = mode;
        for (const ombrix::MainInputRow& row : ombrix::MainInputTable())
            inputs.fields[row.field] = FieldEdit(row.field)->text().toStdString();
        inputs.province = SelectedItem(cbb_Province);
        inputs.city = SelectedItem(cbb_City);
        // While the user types a search into the city picker it has no selection, yet the formula set of
        // the city chosen last stays loaded and is what is computed: that city counts as selected, so
        // that the search neither fails every field nor pulls the focus out of the picker.
        if (!inputs.city && !CurrentCity.isEmpty())
            inputs.city = CurrentCity.toStdString();
        inputs.material = cbb_Pipe->currentText().toStdString();
        inputs.byInner = chk_CalcByInner->isChecked();

        const ombrix::FormulaSource source = CurrentFormulaSource();
        const QFontMetrics metrics(Memo_Result->font());
        const ombrix::TextMeasure measure = [metrics](const std::string& text) {
            return metrics.horizontalAdvance(Q(text));
        };

        ombrix::MainCalculationResult run;
        if (catalogue_) {
            run = ombrix::CalculateMain(inputs, source, catalogue_->Pipes(), measure, AllData, WorkFormula);
        } else {
            ombrix::InputsRead read = ombrix::ReadMainInputs(inputs, AllData);
            run.inputFailure = std::move(read.failure);
            run.data = std::move(read.data);
        }
        AllData = std::move(run.data);
        if (run.inputFailure) {
            QWidget* anchor = FieldAnchor(run.inputFailure->field);
            // The focus goes to the wrong field, except while the user types in a field: the next key
            // must land where the user is typing.
            if (!editedField_)
                anchor->setFocus();
            messages_.ShowBalloon(anchor, Q(run.inputFailure->message), 5000);
            return;
        }
        messages_.HideBalloon();
        if (!catalogue_)
            return;
        CalcProcessText = std::move(run.calcProcessText);
        ApplyChoice(run.choice);
        if (mode != ombrix::CalculationMode::OutdoorDetailed)
            ShowCalcProcessText();
    } catch (const std::exception& e) {
        Memo_Result->clear();
        if (editedField_) {
            // A value the formula cannot take, found while typing: said at the field, like a wrong number.
            messages_.ShowBalloon(editedField_, QStringLiteral("出错：") + Q(e.what()), 5000);
        } else {
            messages_.HideBalloon();
            ShowError(Q(e.what()));
        }
    }
}

ombrix::FormulaSource TFormStormCalc::CurrentFormulaSource()
{
    ombrix::FormulaSource source;
    source.formulas = citySet_.CityFormulas;
    if (!chk_ShowMainFOnly->isChecked())
        source.autoChoice = cityAutoChoice_;
    source.listed = SelectedListFormula();
    if (catalogue_)
        source.lookup = catalogue_->TableLookup();
    return source;
}

void TFormStormCalc::ShowCalcProcessText()
{
    QString text = Q(CalcProcessText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo_Result->setPlainText(text);
    // Shown from its end: the caret after the last character, the last lines in view.
    Memo_Result->moveCursor(QTextCursor::End);
    Memo_Result->ensureCursorVisible();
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
