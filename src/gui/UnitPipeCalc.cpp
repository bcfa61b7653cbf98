// The rain pipe tool's window: reads its fields, lets the core size the pipe, shows the result.
#include "UnitPipeCalc.h"

#include "ToolWidgets.h"
#include "services/MessageService.h"

#include "text/NumberFormat.h"
#include "tools/PipeTool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using toolwidgets::Named;
using toolwidgets::Q;

TFormPipeCalc::TFormPipeCalc(QWidget* owner, MessageService& messages, const ombrix::PipeCatalogue* catalogue,
                             QString customPipeFile)
    : QDialog(owner), messages_(messages), catalogue_(catalogue), customPipeFile_(customPipeFile.toStdString())
{
    setObjectName(QStringLiteral("TFormPipeCalc"));
    setWindowTitle(QStringLiteral("雨水管优化计算"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    SpeedButton1 = toolwidgets::Caption(this, "SpeedButton1", QStringLiteral("管道材质："));
    cbb_Pipe = Named(new QComboBox(this), "cbb_Pipe");
    cbb_Pipe->addItem(QStringLiteral("塑料管"));
    // Material names run long ("PVC-U建筑排水管（GB/T 5836.1）"): the box keeps a sensible width and
    // its list opens as wide as the longest name.
    cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbb_Pipe->setMinimumContentsLength(24);
    grid->addWidget(SpeedButton1, 0, 0);
    grid->addWidget(cbb_Pipe, 0, 1, 1, 2);

    SpeedButton2 = toolwidgets::Caption(this, "SpeedButton2", QStringLiteral("雨水流量："));
    edt_Flow = toolwidgets::NumberEdit(this, "edt_Flow", QStringLiteral("10"));
    cbb_Flow = Named(new QComboBox(this), "cbb_Flow");
    for (const std::string& unit : ombrix::FlowUnitTexts())
        cbb_Flow->addItem(Q(unit));
    grid->addWidget(SpeedButton2, 1, 0);
    grid->addWidget(edt_Flow, 1, 1);
    grid->addWidget(cbb_Flow, 1, 2);

    chk_CalcByInner = Named(new QCheckBox(QStringLiteral("按内径计算"), this), "chk_CalcByInner");
    chk_CalcByInner->setChecked(true);
    grid->addWidget(chk_CalcByInner, 2, 1, 1, 2);

    rb_ByPoDu = Named(new QRadioButton(QStringLiteral("已知管道坡度"), this), "rb_ByPoDu");
    rb_ByPoDu->setChecked(true);
    grid->addWidget(rb_ByPoDu, 3, 0, 1, 3);
    SpeedButton3 = toolwidgets::Caption(this, "SpeedButton3", QStringLiteral("管道坡度："));
    edt_PoDu = toolwidgets::NumberEdit(this, "edt_PoDu", QStringLiteral("10"));
    Label1 = Named(new QLabel(QStringLiteral("‰"), this), "Label1");
    grid->addWidget(SpeedButton3, 4, 0);
    grid->addWidget(edt_PoDu, 4, 1);
    grid->addWidget(Label1, 4, 2);

    rb_ByDiameter = Named(new QRadioButton(QStringLiteral("已知雨水管径"), this), "rb_ByDiameter");
    grid->addWidget(rb_ByDiameter, 5, 0, 1, 3);
    SpeedButton4 = toolwidgets::Caption(this, "SpeedButton4", QStringLiteral("雨水管径："));
    cbb_Diameter = Named(new QComboBox(this), "cbb_Diameter");
    grid->addWidget(SpeedButton4, 6, 0);
    grid->addWidget(cbb_Diameter, 6, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    lbl_RealFlow = Named(new QLabel(this), "lbl_RealFlow");
    lbl_RealFlow->setAlignment(Qt::AlignCenter);
    lbl_RealFlow->setMinimumHeight(24);

    QHBoxLayout* buttons = toolwidgets::CalcExitRow(this, btn_Calc, Button1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(grid);
    layout->addWidget(lbl_RealFlow);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btn_Calc, &QPushButton::clicked, this, &TFormPipeCalc::PipeToolCalc);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(cbb_Pipe, &QComboBox::activated, this, &TFormPipeCalc::cbb_PipeChange);
    connect(rb_ByPoDu, &QRadioButton::clicked, this, &TFormPipeCalc::rb_ByPoDuClick);
    connect(rb_ByDiameter, &QRadioButton::clicked, this, &TFormPipeCalc::rb_ByPoDuClick);
}

void TFormPipeCalc::Prepare(const QStringList& materials, const QString& currentMaterial, const QString& slopeText,
                            double flowLs)
{
    {
        const QSignalBlocker blocker(cbb_Pipe);
        cbb_Pipe->clear();
        cbb_Pipe->addItems(materials);
        cbb_Pipe->setCurrentIndex(materials.indexOf(currentMaterial));
    }
    toolwidgets::WidenPopup(cbb_Pipe);
    edt_PoDu->setText(slopeText);
    cbb_Flow->setCurrentIndex(0); // L/s
    edt_Flow->setText(Q(ombrix::FormatGeneral(ombrix::RoundDecimals(2, flowLs))));
    rb_ByPoDu->setChecked(true);
    rb_ByPoDuClick();
    cbb_PipeChange();
}

void TFormPipeCalc::rb_ByPoDuClick()
{
    const bool bySlope = rb_ByPoDu->isChecked();
    SpeedButton3->setEnabled(bySlope);
    edt_PoDu->setEnabled(bySlope);
    Label1->setEnabled(bySlope);
    SpeedButton4->setEnabled(!bySlope);
    cbb_Diameter->setEnabled(!bySlope);
}

void TFormPipeCalc::cbb_PipeChange()
{
    material_ = {};
    try {
        // The list shows the diameters every pipe search uses: the custom pipe file's section first.
        if (catalogue_ && cbb_Pipe->currentIndex() >= 0)
            material_ = ombrix::PipeToolMaterial(*catalogue_, cbb_Pipe->currentText().toStdString(), customPipeFile_);
    } catch (const std::exception& e) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + Q(e.what()),
                              MessageService::Icon::Error);
    }
    cbb_Diameter->clear();
    for (const std::string& item : ombrix::PipeToolDiameterItems(material_))
        cbb_Diameter->addItem(Q(item));
    cbb_Diameter->setCurrentIndex(-1);
    PipeToolCalc();
}

void TFormPipeCalc::PipeToolCalc()
{
    if (IsCalcing)
        return;
    const QScopedValueRollback<bool> calculating(IsCalcing, true);
    messages_.HideBalloon();

    ombrix::PipeToolInputs inputs;
    inputs.flowText = edt_Flow->text().toStdString();
    inputs.flowUnit = static_cast<ombrix::FlowUnit>(std::max(0, cbb_Flow->currentIndex()));
    inputs.byInner = chk_CalcByInner->isChecked();
    inputs.knownSlope = rb_ByPoDu->isChecked();
    inputs.slopeText = edt_PoDu->text().toStdString();
    if (cbb_Diameter->currentIndex() >= 0)
        inputs.diameterIndex = static_cast<std::size_t>(cbb_Diameter->currentIndex());

    const ombrix::PipeToolOutcome outcome = ombrix::PipeToolCalc(material_, inputs);
    switch (outcome.kind) {
    case ombrix::PipeToolOutcome::Kind::InputError: {
        QWidget* field = outcome.field == ombrix::PipeToolField::Flow    ? static_cast<QWidget*>(edt_Flow)
                         : outcome.field == ombrix::PipeToolField::Slope ? static_cast<QWidget*>(edt_PoDu)
                                                                         : static_cast<QWidget*>(cbb_Diameter);
        field->setFocus();
        messages_.ShowBalloon(field, Q(outcome.message), 5000);
        return;
    }
    case ombrix::PipeToolOutcome::Kind::Failure:
        messages_.ShowMessage(this, QString::fromUtf8(ombrix::PipeToolTexts::FailureTitle), Q(outcome.message),
                              MessageService::Icon::Error);
        return;
    case ombrix::PipeToolOutcome::Kind::Success:
        break;
    }
    {
        const QSignalBlocker blocker(cbb_Diameter);
        cbb_Diameter->setCurrentIndex(outcome.diameterIndex ? static_cast<int>(*outcome.diameterIndex) : -1);
    }
    if (!inputs.knownSlope)
        edt_PoDu->setText(Q(outcome.slopeText));
    lbl_RealFlow->setText(Q(outcome.resultLine));
}
