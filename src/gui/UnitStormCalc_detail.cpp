// The main window's side of the outdoor detailed calculation: the panel it holds, the default inputs it
// gives the segment dialog, and the city's formulas the calculation runs on.
#include "DetailCalcHost.h"
#include "DetailCalcPanel.h"
#include "DropDownComboBox.h"
#include "UnitStormCalc.h"
#include "services/MessageService.h"

#include "Error.h"
#include "catalogue/StormCatalogue.h"
#include "hydraulics/MainCalculation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

class StormCalcDetailHost : public DetailCalcHost
{
public:
    explicit StormCalcDetailHost(TFormStormCalc& window) : window_(window) {}

    QWidget* HostWindow() override { return &window_; }

    QStringList PipeMaterials() const override
    {
        QStringList materials;
        for (int item = 0; item < window_.cbb_Pipe->count(); ++item)
            materials.append(window_.cbb_Pipe->itemText(item));
        return materials;
    }

    QString CurrentPipeMaterial() const override { return window_.cbb_Pipe->currentText(); }
    QString DefaultSlopeText() const override { return window_.EditHengGuanPoDu->text(); }
    QString ReturnPeriodText() const override { return window_.EditRepeatYear->text(); }

    ombrix::PipeMaterialData MaterialData(const QString& name) const override
    {
        if (!window_.catalogue_)
            return {};
        return window_.catalogue_->Pipes().MaterialData(name.toStdString());
    }

    bool ReadDetailSettings(ombrix::DetailCalcSettings& settings) override
    {
        std::optional<std::string> city;
        if (window_.cbb_City->currentIndex() >= 0)
            city = window_.cbb_City->currentText().toStdString();
        else if (!window_.CurrentCity.isEmpty())
            city = window_.CurrentCity.toStdString();
        const struct
        {
            QLineEdit* edit;
            QToolButton* nameButton;
            double& value;
        } fields[] = {
            {window_.EditStormTime, window_.btn_StormTime, settings.t1},
            {window_.EditHengGuanPoDu, window_.btn_HengGuanPoDu, settings.defaultSlope},
        };
        for (const auto& field : fields) {
            const std::string caption = "[" + field.nameButton->text().toStdString() + "]";
            const ombrix::InputReading reading =
                ombrix::ReadInputValue(field.edit->text().toStdString(), caption, city);
            if (!reading.value) {
                field.edit->setFocus();
                window_.messages_.ShowBalloon(field.edit, QString::fromStdString(reading.message), 5000);
                return false;
            }
            field.value = *reading.value;
        }
        settings.byInner = window_.chk_CalcByInner->isChecked();
        settings.province = window_.CurrentProvince.toStdString();
        settings.city = city.value_or(std::string());
        return true;
    }

    ombrix::DetailCalcOutcome RunDetailCalc(ombrix::SegmentTable& table,
                                            const ombrix::DetailCalcSettings& settings) override
    {
        if (!window_.catalogue_)
            throw ombrix::Error("暴雨强度公式库没有载入，无法计算");
        ombrix::SegmentFormulaSource source;
        source.formulas = window_.citySet_.CityFormulas;
        if (!window_.chk_ShowMainFOnly->isChecked())
            source.autoChoice = window_.cityAutoChoice_;
        source.listed = window_.SelectedListFormula();
        source.lookup = window_.catalogue_->TableLookup();
        const ombrix::DetailCalcOutcome outcome = ombrix::DetailCalc(
            table, settings, source, window_.catalogue_->Pipes(), window_.AllData, window_.WorkFormula);
        // The formula panel shows the formula of the last segment computed, as the report names it.
        if (outcome.lastChoice.kind != ombrix::FormulaChoiceKind::None)
            window_.ApplyChoice(outcome.lastChoice);
        return outcome;
    }

private:
    TFormStormCalc& window_;
};

void TFormStormCalc::BuildCalcDetailPanel()
{
    detailHost_ = std::make_shared<StormCalcDetailHost>(*this);
    Panel_CalcDetail = new DetailCalcPanel(*detailHost_, messages_, GroupBox2);
}
