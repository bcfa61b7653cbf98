// The segment dialog: its fields, the diameters of the chosen material, reading an entry.
#include "UnitAddModifyData.h"
#include "GuiText.h"

#include "DetailCalcHost.h"
#include "services/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

template <typename T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TFormAddDetailData::TFormAddDetailData(DetailCalcHost& host, MessageService& messages, QWidget* parent)
    : QDialog(parent), host_(host), messages_(messages)
{
    setObjectName(QStringLiteral("TFormAddDetailData"));
    setWindowTitle(QStringLiteral("添加数据"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    auto* grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);

    // Length, area, return period and runoff coefficient take only digits and the point.
    auto digitsOnly = [](QLineEdit* edit) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    };
    auto edit = [this](const char* name, const char* text) {
        auto* field = Named(new QLineEdit(QString::fromUtf8(text), GroupBox1), name);
        field->setMinimumWidth(110);
        return field;
    };
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), GroupBox1); };

    edt_PipeLength = edit("edt_PipeLength", "30");
    digitsOnly(edt_PipeLength);
    cbb_PipeLengthUnit = Named(new QComboBox(GroupBox1), "cbb_PipeLengthUnit");
    cbb_PipeLengthUnit->addItems({QStringLiteral("m"), QStringLiteral("km")});
    edt_WaterArea = edit("edt_WaterArea", "1000");
    digitsOnly(edt_WaterArea);
    cbb_WaterAreaUnit = Named(new QComboBox(GroupBox1), "cbb_WaterAreaUnit");
    cbb_WaterAreaUnit->addItems({QStringLiteral("ha"), QStringLiteral("m2")});
    cbb_WaterAreaUnit->setCurrentIndex(1);
    edt_RepeatYear = edit("edt_RepeatYear", "3");
    digitsOnly(edt_RepeatYear);
    edt_JingLiuXiShu = edit("edt_JingLiuXiShu", "0.65");
    digitsOnly(edt_JingLiuXiShu);
    cbb_Pipe = Named(new QComboBox(GroupBox1), "cbb_Pipe");
    cbb_Pipe->addItems({QStringLiteral("塑料管"), QStringLiteral("铸铁管"), QStringLiteral("钢管")});
    // Long catalogue names must not widen the dialog: the list shows them in full when dropped down.
    cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbb_Pipe->setMinimumContentsLength(16);
    lbl_diameter = Named(label("管径："), "lbl_diameter");
    cbb_Diameter = Named(new QComboBox(GroupBox1), "cbb_Diameter");
    edt_HengGuanPoDu = edit("edt_HengGuanPoDu", "10");
    edt_HengGuanPoDu->setAlignment(Qt::AlignCenter);
    edt_ZhuanFlow = edit("edt_ZhuanFlow", "0");
    edt_ZhuanFlow->setAlignment(Qt::AlignCenter);
    edt_ZhuanFlow->setToolTip(QStringLiteral("计算管段外的转输流量"));

    grid->addWidget(label("管段长度："), 0, 0);
    grid->addWidget(edt_PipeLength, 0, 1);
    grid->addWidget(cbb_PipeLengthUnit, 0, 2);
    grid->addWidget(label("汇水面积："), 1, 0);
    grid->addWidget(edt_WaterArea, 1, 1);
    grid->addWidget(cbb_WaterAreaUnit, 1, 2);
    grid->addWidget(label("   重现期："), 2, 0);
    grid->addWidget(edt_RepeatYear, 2, 1);
    grid->addWidget(label("年"), 2, 2);
    grid->addWidget(label("径流系数："), 3, 0);
    grid->addWidget(edt_JingLiuXiShu, 3, 1);
    grid->addWidget(label("管道材质："), 4, 0);
    grid->addWidget(cbb_Pipe, 4, 1, 1, 2);
    grid->addWidget(lbl_diameter, 5, 0);
    grid->addWidget(cbb_Diameter, 5, 1, 1, 2);
    grid->addWidget(label("管段坡度："), 6, 0);
    grid->addWidget(edt_HengGuanPoDu, 6, 1);
    grid->addWidget(label("‰(千分)"), 6, 2);
    grid->addWidget(label("附加流量："), 7, 0);
    grid->addWidget(edt_ZhuanFlow, 7, 1);
    grid->addWidget(label("L/s"), 7, 2);

    btn_Close = Named(new QPushButton(QStringLiteral("关闭"), this), "btn_Close");
    btn_Add = Named(new QPushButton(QStringLiteral("添加"), this), "btn_Add");
    btn_Add->setAutoDefault(false);
    btn_Close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_Close);
    buttons->addWidget(btn_Add);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btn_Close, &QPushButton::clicked, this, &QDialog::close);
    connect(btn_Add, &QPushButton::clicked, this, [this] { btn_AddClick(); });
    connect(cbb_Pipe, &QComboBox::activated, this, [this] { cbb_PipeChange(); });
}

void TFormAddDetailData::SetMode(Mode mode)
{
    mode_ = mode;
    const char* captions[] = {"添加数据", "插入数据", "修改数据"};
    const char* buttons[] = {"添加", "插入", "修改"};
    setWindowTitle(QString::fromUtf8(captions[static_cast<int>(mode)]));
    btn_Add->setText(QString::fromUtf8(buttons[static_cast<int>(mode)]));
    // The chosen diameter is used by modify only; the other modes close the gap of its row.
    lbl_diameter->setVisible(mode == Mode::Modify);
    cbb_Diameter->setVisible(mode == Mode::Modify);
    if (mode == Mode::Add)
        edt_ZhuanFlow->setText(QStringLiteral("0"));
}

void TFormAddDetailData::SetMaterials(const QStringList& materials, const QString& current)
{
    if (materials.isEmpty())
        return;
    cbb_Pipe->clear();
    cbb_Pipe->addItems(materials);
    const int index = cbb_Pipe->findText(current, Qt::MatchExactly);
    cbb_Pipe->setCurrentIndex(index >= 0 ? index : 0);
    cbb_PipeChange();
}

void TFormAddDetailData::cbb_PipeChange()
{
    cbb_Diameter->clear();
    innerDiameters_.clear();
    try {
        const ombrix::PipeMaterialData material = host_.MaterialData(cbb_Pipe->currentText());
        for (std::size_t i = 0; i < material.nominalDiameters.size(); ++i) {
            cbb_Diameter->addItem(Q(material.prefix + material.nominalDiameters[i]));
            innerDiameters_.append(i < material.innerDiameters.size() ? Q(material.innerDiameters[i]) : QString());
        }
    } catch (const std::exception& e) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + QString::fromUtf8(e.what()),
                              MessageService::Icon::Error);
    }
    cbb_Diameter->setCurrentIndex(cbb_Diameter->count() > 0 ? 0 : -1);
}

void TFormAddDetailData::SelectDiameter(const QString& text)
{
    cbb_Diameter->setCurrentIndex(cbb_Diameter->findText(text.trimmed(), Qt::MatchExactly));
}

void TFormAddDetailData::btn_AddClick()
{
    ombrix::SegmentEntryTexts texts;
    texts.length = edt_PipeLength->text().toStdString();
    texts.area = edt_WaterArea->text().toStdString();
    texts.returnPeriod = edt_RepeatYear->text().toStdString();
    texts.runoffCoefficient = edt_JingLiuXiShu->text().toStdString();
    texts.slope = edt_HengGuanPoDu->text().toStdString();
    texts.additionalFlow = edt_ZhuanFlow->text().toStdString();
    ombrix::SegmentEntry entry;
    const ombrix::SegmentEntryReading reading = ombrix::ReadSegmentEntry(texts, entry);

    // Every field that read shows its number as it is taken.
    const std::pair<QLineEdit*, const std::string*> fields[] = {
        {edt_PipeLength, &reading.normalized.length},       {edt_WaterArea, &reading.normalized.area},
        {edt_RepeatYear, &reading.normalized.returnPeriod}, {edt_JingLiuXiShu, &reading.normalized.runoffCoefficient},
        {edt_HengGuanPoDu, &reading.normalized.slope},      {edt_ZhuanFlow, &reading.normalized.additionalFlow},
    };
    for (const auto& [field, normalized] : fields)
        if (!normalized->empty())
            field->setText(Q(*normalized));
    if (reading.failedField) {
        QLineEdit* failed = fields[static_cast<int>(*reading.failedField)].first;
        failed->setFocus();
        messages_.ShowBalloon(failed, Q(reading.message), 5000);
        return;
    }

    entry.lengthInKm = cbb_PipeLengthUnit->currentText() == QStringLiteral("km");
    entry.areaInSquareMetres = cbb_WaterAreaUnit->currentText() == QStringLiteral("m2");
    entry.material = cbb_Pipe->currentText().toStdString();
    if (mode_ == Mode::Modify) {
        entry.writesDiameter = true;
        const int index = cbb_Diameter->currentIndex();
        if (index >= 0) {
            entry.diameterText = cbb_Diameter->currentText().toStdString();
            entry.innerDiameterText = index < innerDiameters_.size() ? innerDiameters_[index].toStdString() : "";
        }
    }
    if (apply)
        apply(mode_, entry);
}

void TFormAddDetailData::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The dialog stays on top; when the user turns to another window of the program it gets out of the way.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        QWidget* active = QApplication::activeWindow();
        if (active && active != this && !isAncestorOf(active) && active->windowType() != Qt::Popup &&
            active->windowType() != Qt::ToolTip)
            close();
    }
}
