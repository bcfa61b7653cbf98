// The main window's calculation sheets: the calculation text of modes 1–3 as a PDF.
#include "GuiText.h"
#include "UnitStormCalc.h"
#include "services/MessageService.h"

#include "CalcSheetPdf.h"
#include "catalogue/StormCatalogue.h"
#include "detailcalc/DetailSheet.h"
#include "hydraulics/MainCalculation.h"
#include "text/DisplayCells.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>

void TFormStormCalc::BuildReportMenus()
{
    menu_Edit->addSeparator();
    QAction* pdf = menu_Edit->addAction(QStringLiteral("输出计算书PDF"));
    pdf->setObjectName(QStringLiteral("mni_CalcSheetPdf"));
    connect(pdf, &QAction::triggered, this, [this] { mni_CalcSheetPdfClick(); });
}

void TFormStormCalc::mni_CalcSheetPdfClick()
{
    const int mode = CurrentMode();
    if (mode == static_cast<int>(ombrix::CalculationMode::OutdoorDetailed)) {
        messages_.ShowMessage(this, QStringLiteral("提示"),
                              QStringLiteral("室外详算的计算书请在计算表上用“输出结果”输出。"),
                              MessageService::Icon::Information);
        return;
    }
    // The result box holds a text only after a calculation that went through.
    if (mode == 0 || !catalogue_ || Memo_Result->toPlainText().trimmed().isEmpty()) {
        messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("没有计算结果可以输出！"),
                              MessageService::Icon::Information);
        return;
    }
    const std::string region = AllData.Province + "-" + AllData.City;
    const QString filters = QStringLiteral("PDF文件 (*.pdf);;所有文件 (*.*)");
    QString selected = filters.split(QStringLiteral(";;")).first();
    QString chosen = messages_.SaveFileName(this, QStringLiteral("输出计算书PDF"),
                                            Q(ombrix::SafeFileName(region + " 雨水计算书.pdf")), filters, &selected);
    if (chosen.trimmed().isEmpty())
        return;
    const QFileInfo info(chosen);
    if (info.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        chosen = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");

    try {
        // The same calculation again, its columns padded for the sheet's fixed-width font.
        ombrix::TFormulaObject workFormula = WorkFormula;
        const ombrix::MainCalculationResult run =
            ombrix::RunMainCalculation(static_cast<ombrix::CalculationMode>(mode), CurrentFormulaSource(),
                                       catalogue_->Pipes(), ombrix::MonospaceMeasure, AllData, workFormula);
        QString modeName;
        for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
            if (button->isChecked())
                modeName = button->text();
        ombrix::WriteCalcTextPdf({region, modeName.toStdString(), run.calcProcessText}, chosen.toStdString());
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    messages_.OpenDocument(chosen);
}
