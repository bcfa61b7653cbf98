// The rectangular ditch tool's window: reads its fields, lets the core compute, shows the result.
#include "UnitRectDitchCalc.h"

#include "ToolWidgets.h"
#include "services/MessageService.h"

#include "tools/DitchTool.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

using toolwidgets::Named;
using toolwidgets::Q;

TFormRectDitchCalc::TFormRectDitchCalc(QWidget* owner, MessageService& messages) : QDialog(owner), messages_(messages)
{
    setObjectName(QStringLiteral("TFormRectDitchCalc"));
    setWindowTitle(QStringLiteral("矩形明沟计算"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    const auto row = [&](int line, QToolButton*& caption, const char* captionName, const QString& text,
                         QLineEdit*& edit, const char* editName, const QString& value) {
        caption = toolwidgets::Caption(this, captionName, text);
        edit = toolwidgets::NumberEdit(this, editName, value);
        grid->addWidget(caption, line, 0);
        grid->addWidget(edit, line, 1);
    };
    row(0, SpeedButton1, "SpeedButton1", QStringLiteral("沟宽(m)："), edt_GouKuan, "edt_GouKuan",
        QStringLiteral("0.45"));
    row(1, SpeedButton2, "SpeedButton2", QStringLiteral("粗糙系数："), edt_CuCaoXiShu, "edt_CuCaoXiShu",
        QStringLiteral("0.013"));
    row(2, SpeedButton3, "SpeedButton3", QStringLiteral("水力坡降："), edt_ShuiLiPoJiang, "edt_ShuiLiPoJiang",
        QStringLiteral("0.005"));

    rb_ByShuiShen = Named(new QRadioButton(QStringLiteral("已知水深"), this), "rb_ByShuiShen");
    rb_ByShuiShen->setChecked(true);
    grid->addWidget(rb_ByShuiShen, 3, 0, 1, 3);
    row(4, SpeedButton4, "SpeedButton4", QStringLiteral("水深："), edt_ShuiShen, "edt_ShuiShen", QStringLiteral("0.2"));
    Label1 = Named(new QLabel(QStringLiteral("m"), this), "Label1");
    grid->addWidget(Label1, 4, 2);

    rb_ByLiuLiang = Named(new QRadioButton(QStringLiteral("已知流量"), this), "rb_ByLiuLiang");
    grid->addWidget(rb_ByLiuLiang, 5, 0, 1, 3);
    row(6, SpeedButton5, "SpeedButton5", QStringLiteral("流量："), edt_LiuLiang, "edt_LiuLiang", QStringLiteral("10"));
    cbb_LiuLiang = Named(new QComboBox(this), "cbb_LiuLiang");
    for (const std::string& unit : ombrix::FlowUnitTexts())
        cbb_LiuLiang->addItem(Q(unit));
    grid->addWidget(cbb_LiuLiang, 6, 2);
    grid->setColumnStretch(1, 1);

    lbl_Result = Named(new QLabel(this), "lbl_Result");
    lbl_FlowRegime = Named(new QLabel(this), "lbl_FlowRegime");
    for (QLabel* label : {lbl_Result, lbl_FlowRegime}) {
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(300);
    }

    QHBoxLayout* buttons = toolwidgets::CalcExitRow(this, btn_Calc, Button1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addWidget(lbl_Result);
    layout->addWidget(lbl_FlowRegime);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btn_Calc, &QPushButton::clicked, this, &TFormRectDitchCalc::DitchToolCalc);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(rb_ByShuiShen, &QRadioButton::clicked, this, &TFormRectDitchCalc::rb_ByShuiShenClick);
    connect(rb_ByLiuLiang, &QRadioButton::clicked, this, &TFormRectDitchCalc::rb_ByShuiShenClick);
    FormCreate();
}

void TFormRectDitchCalc::FormCreate()
{
    IsCalcing = false;
    rb_ByShuiShenClick(); // the flow row starts disabled
    DitchToolCalc();
}

void TFormRectDitchCalc::rb_ByShuiShenClick()
{
    const bool byDepth = rb_ByShuiShen->isChecked();
    for (QWidget* widget :
         {static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(edt_ShuiShen), static_cast<QWidget*>(Label1)})
        widget->setEnabled(byDepth);
    for (QWidget* widget : {static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(edt_LiuLiang),
                            static_cast<QWidget*>(cbb_LiuLiang)})
        widget->setEnabled(!byDepth);
}

void TFormRectDitchCalc::DitchToolCalc()
{
    if (IsCalcing)
        return;
    const QScopedValueRollback<bool> calculating(IsCalcing, true);
    messages_.HideBalloon();

    ombrix::DitchToolInputs inputs;
    inputs.widthText = edt_GouKuan->text().toStdString();
    inputs.roughnessText = edt_CuCaoXiShu->text().toStdString();
    inputs.gradientText = edt_ShuiLiPoJiang->text().toStdString();
    inputs.knownDepth = rb_ByShuiShen->isChecked();
    inputs.depthText = edt_ShuiShen->text().toStdString();
    inputs.flowText = edt_LiuLiang->text().toStdString();
    inputs.flowUnit = static_cast<ombrix::FlowUnit>(std::max(0, cbb_LiuLiang->currentIndex()));

    const ombrix::DitchToolOutcome outcome = ombrix::DitchToolCalc(inputs);
    switch (outcome.kind) {
    case ombrix::DitchToolOutcome::Kind::InputError: {
        QLineEdit* fields[] = {edt_GouKuan, edt_CuCaoXiShu, edt_ShuiLiPoJiang, edt_ShuiShen, edt_LiuLiang};
        QLineEdit* field = fields[static_cast<int>(outcome.field)];
        field->setFocus();
        messages_.ShowBalloon(field, Q(outcome.message), 5000);
        return;
    }
    case ombrix::DitchToolOutcome::Kind::Failure:
        messages_.ShowMessage(this, QStringLiteral("出错"), Q(outcome.message), MessageService::Icon::Error);
        return;
    case ombrix::DitchToolOutcome::Kind::Success:
        break;
    }
    lbl_Result->setText(Q(outcome.resultLine));
    lbl_FlowRegime->setText(Q(outcome.regimeLine));
}
