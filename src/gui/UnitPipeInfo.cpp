// The pipe parameter editor's window.
#include "UnitPipeInfo.h"

#include "ToolWidgets.h"
#include "services/MessageService.h"

#include "Error.h"
#include "tools/PipeEditorData.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using toolwidgets::Named;
using toolwidgets::Q;

namespace {

constexpr int ColumnWidth = 130;

QString CellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

void PipeDiameterGrid::EndEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    if (!editor || !isAncestorOf(editor))
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

TFormPipeInfo::TFormPipeInfo(QWidget* owner, MessageService& messages, const ombrix::PipeCatalogue* catalogue,
                             QString customPipeFile)
    : QDialog(owner), messages_(messages), catalogue_(catalogue), customPipeFile_(customPipeFile.toStdString())
{
    setObjectName(QStringLiteral("TFormPipeInfo"));
    setWindowTitle(QStringLiteral("编辑管道参数"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    SpeedButton1 = toolwidgets::Caption(this, "SpeedButton1", QStringLiteral("管道材质："));
    cbb_Pipe = Named(new QComboBox(this), "cbb_Pipe");
    cbb_Pipe->setEditable(true); // a new name is typed here
    cbb_Pipe->setInsertPolicy(QComboBox::NoInsert);
    cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbb_Pipe->setMinimumContentsLength(10);
    cbb_Pipe->addItem(QStringLiteral("塑料管"));
    SpeedButton2 = toolwidgets::Caption(this, "SpeedButton2", QStringLiteral("管径符号："));
    edt_Pre = Named(new QLineEdit(QStringLiteral("dn"), this), "edt_Pre");
    edt_Pre->setAlignment(Qt::AlignCenter);
    SpeedButton3 = toolwidgets::Caption(this, "SpeedButton3", QStringLiteral("管道类别："));
    cbb_PipeType = Named(new QComboBox(this), "cbb_PipeType");
    for (const std::string& category : ombrix::PipeCategoryNames())
        cbb_PipeType->addItem(Q(category));
    // The stored value is the n of Manning's formula, which every capacity is computed with; the caption
    // says so, so that no Hazen-Williams coefficient is typed here.
    SpeedButton4 = toolwidgets::Caption(this, "SpeedButton4", QStringLiteral("粗糙系数n："));
    edt_HW = toolwidgets::NumberEdit(this, "edt_HW", QStringLiteral("0.009"));
    const std::pair<QToolButton*, QWidget*> rows[] = {
        {SpeedButton1, cbb_Pipe}, {SpeedButton2, edt_Pre}, {SpeedButton3, cbb_PipeType}, {SpeedButton4, edt_HW}};
    int line = 0;
    for (const auto& [caption, field] : rows) {
        grid->addWidget(caption, line, 0);
        grid->addWidget(field, line, 1);
        ++line;
    }
    grid->setColumnStretch(1, 1);

    StringGrid1 = Named(new PipeDiameterGrid(0, 2, this), "StringGrid1");
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setFixedHeight(240);

    Button2 = Named(new QPushButton(QStringLiteral("增加"), this), "Button2");
    Button3 = Named(new QPushButton(QStringLiteral("删除"), this), "Button3");
    Button5 = Named(new QPushButton(QStringLiteral("上移"), this), "Button5");
    Button4 = Named(new QPushButton(QStringLiteral("下移"), this), "Button4");
    Button6 = Named(new QPushButton(QStringLiteral("保存"), this), "Button6");
    Button1 = Named(new QPushButton(QStringLiteral("退出"), this), "Button1");
    auto* buttons = new QHBoxLayout;
    int tag = 1;
    for (QPushButton* button : {Button2, Button3, Button5, Button4, Button6, Button1}) {
        button->setProperty("Tag", tag);
        button->setAutoDefault(false);
        button->setFixedWidth(52);
        connect(button, &QPushButton::clicked, this, [this, tag] { Button1Click(tag); });
        buttons->addWidget(button);
        ++tag;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(grid);
    layout->addWidget(StringGrid1, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbb_Pipe, &QComboBox::activated, this, &TFormPipeInfo::cbb_PipeChange);
    FormCreate();
}

void TFormPipeInfo::FormCreate()
{
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("管径"), QStringLiteral("计算内径(mm)")});
    StringGrid1->setColumnWidth(0, ColumnWidth);
    StringGrid1->setColumnWidth(1, ColumnWidth);
    // Exactly the two columns wide, with room for the row numbers and the scroll bar.
    StringGrid1->setFixedWidth(2 * ColumnWidth + StringGrid1->verticalHeader()->sizeHint().width() +
                               2 * StringGrid1->frameWidth() +
                               StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TFormPipeInfo::Prepare(const QStringList& materials, const QString& currentMaterial)
{
    {
        const QSignalBlocker blocker(cbb_Pipe);
        cbb_Pipe->clear();
        cbb_Pipe->addItems(materials);
        cbb_Pipe->setCurrentIndex(materials.indexOf(currentMaterial));
    }
    toolwidgets::WidenPopup(cbb_Pipe);
    cbb_PipeChange();
}

void TFormPipeInfo::SetRow(int row, const QString& diameter, const QString& innerDiameter)
{
    for (int column = 0; column < 2; ++column) {
        auto* item = new QTableWidgetItem(column == 0 ? diameter : innerDiameter);
        item->setTextAlignment(Qt::AlignCenter);
        StringGrid1->setItem(row, column, item);
    }
}

void TFormPipeInfo::cbb_PipeChange()
{
    if (cbb_Pipe->currentIndex() < 0)
        return;
    ombrix::PipeEditorMaterial material;
    try {
        if (catalogue_) {
            material =
                ombrix::LoadPipeEditorMaterial(*catalogue_, customPipeFile_, cbb_Pipe->currentText().toStdString());
        }
    } catch (const std::exception& e) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + Q(e.what()),
                              MessageService::Icon::Error);
        return;
    }
    edt_Pre->setText(Q(material.prefix));
    edt_HW->setText(Q(material.roughness));
    const int category = cbb_PipeType->findText(Q(material.category));
    cbb_PipeType->setCurrentIndex(category >= 0 ? category : 0);
    StringGrid1->setRowCount(0);
    StringGrid1->setRowCount(static_cast<int>(material.rows.size()));
    for (std::size_t i = 0; i < material.rows.size(); ++i)
        SetRow(static_cast<int>(i), Q(material.rows[i].diameter), Q(material.rows[i].innerDiameter));
}

void TFormPipeInfo::MoveRow(int from, int to)
{
    const QString diameter = CellText(StringGrid1, from, 0);
    const QString inner = CellText(StringGrid1, from, 1);
    SetRow(from, CellText(StringGrid1, to, 0), CellText(StringGrid1, to, 1));
    SetRow(to, diameter, inner);
    StringGrid1->setCurrentCell(to, StringGrid1->currentColumn() < 0 ? 0 : StringGrid1->currentColumn());
}

void TFormPipeInfo::Button1Click(int tag)
{
    StringGrid1->EndEdit();
    const int row = StringGrid1->currentRow();
    switch (tag) {
    case 1: {
        const int added = StringGrid1->rowCount();
        StringGrid1->insertRow(added);
        SetRow(added, QString(), QString());
        StringGrid1->setCurrentCell(added, 0);
        break;
    }
    case 2:
        if (row < 0)
            return;
        if (messages_.Confirm(this, QStringLiteral("确认"),
                              QStringLiteral("确定删除[直径-%1 计算内径-%2]吗？")
                                  .arg(CellText(StringGrid1, row, 0), CellText(StringGrid1, row, 1)),
                              MessageService::Icon::Question))
            StringGrid1->removeRow(row);
        break;
    case 3:
        if (row >= 1)
            MoveRow(row, row - 1);
        break;
    case 4:
        if (row >= 0 && row < StringGrid1->rowCount() - 1)
            MoveRow(row, row + 1);
        break;
    case 5:
        Save();
        break;
    case 6:
        close();
        break;
    default:
        break;
    }
}

void TFormPipeInfo::Save()
{
    ombrix::PipeEditorMaterial material;
    material.name = cbb_Pipe->currentText().toStdString();
    material.prefix = edt_Pre->text().toStdString();
    material.roughness = edt_HW->text().toStdString();
    material.category = cbb_PipeType->currentText().toStdString();
    for (int row = 0; row < StringGrid1->rowCount(); ++row)
        material.rows.push_back(
            {CellText(StringGrid1, row, 0).toStdString(), CellText(StringGrid1, row, 1).toStdString()});
    try {
        ombrix::SavePipeEditorMaterial(customPipeFile_, material);
    } catch (const std::exception& e) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + Q(e.what()),
                              MessageService::Icon::Error);
        return;
    }
    messages_.ShowMessage(this, QStringLiteral("确认"), QStringLiteral("保存成功"), MessageService::Icon::Information);
}
