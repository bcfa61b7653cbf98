// The outdoor detailed calculation's panel: the segment table on a model and view, its buttons, context
// menu, dialog, undo history, clipboard copy, data file and detached window.
#include "DetailCalcPanel.h"
#include "GuiText.h"

#include "DetailCalcHost.h"
#include "UnitAddModifyData.h"
#include "UnitDetailCalc.h"
#include "services/MessageService.h"

#include "Error.h"
#include "detailcalc/DetailDataFile.h"
#include "text/NumberFormat.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

template <typename T> T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

const char* const SaveFilters = "文本文件（*.txt） (*.txt);;文本文件（*.*） (*)";
const char* const OpenFilters = "文本文件（*.txt） (*.txt);;所有文件（*.*） (*)";

} // namespace

// ---------------------------------------------------------------------------------------------------
// Model and view

SegmentTableModel::SegmentTableModel(const ombrix::SegmentTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table)
{
}

int SegmentTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.RowCount();
}

int SegmentTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ombrix::SegmentColumnCount;
}

QVariant SegmentTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= table_.RowCount())
        return {};
    return Q(table_.Row(index.row())[static_cast<std::size_t>(index.column())]);
}

QVariant SegmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ombrix::SegmentColumnCount
                   ? QString::fromUtf8(ombrix::SegmentColumnTitles()[static_cast<std::size_t>(section)])
                   : QVariant();
    return section >= 0 && section < table_.RowCount() ? Q(table_.Row(section)[0]) : QVariant();
}

void SegmentTableModel::Reset()
{
    beginResetModel();
    endResetModel();
}

SegmentGridView::SegmentGridView(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    // Fixed row heights and column widths: nothing is measured per cell, so ten thousand rows cost no more
    // to show than ten.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);
}

bool SegmentGridView::eventFilter(QObject* watched, QEvent* event)
{
    // The corner above the number column carries that column's title.
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (corner && event->type() == QEvent::Paint && model()) {
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.text = model()->headerData(0, Qt::Horizontal).toString();
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        QStylePainter painter(corner);
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------
// Panel

DetailCalcPanel::DetailCalcPanel(DetailCalcHost& host, MessageService& messages, QWidget* parent)
    : QFrame(parent), host_(host), messages_(messages)
{
    setObjectName(QStringLiteral("Panel_CalcDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(4);

    auto* top = Named(new QWidget(this), "Panel_CalcDetailTop");
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(4);
    struct ButtonSpec
    {
        QPushButton** field;
        const char* name;
        int tag;
        const char* caption;
        const char* hint;
    } specs[] = {
        {&btn_XiangSuan1, "btn_XiangSuan1", 1, "输入数据", "输入原始数据"},
        {&btn_XiangSuan2, "btn_XiangSuan2", 2, "保存数据", "保存数据"},
        {&btn_XiangSuan3, "btn_XiangSuan3", 3, "载入数据", "载入保存的数据"},
        {&btn_XiangSuan4, "btn_XiangSuan4", 4, "初  算", "锁定坡度自动计算"},
        {&btn_XiangSuan6, "btn_XiangSuan6", 6, "复  算", "锁定管径、坡度自动计算"},
        {&btn_XiangSuan5, "btn_XiangSuan5", 5, "输出结果", "输入计算书到excel表格"},
        {&btn_XiangSuan7, "btn_XiangSuan7", 7, "输出PDF", "输出PDF计算书"},
    };
    for (const auto& spec : specs) {
        auto* button = Named(new QPushButton(QString::fromUtf8(spec.caption), top), spec.name);
        button->setProperty("Tag", spec.tag);
        button->setToolTip(QString::fromUtf8(spec.hint));
        button->setFlat(true);
        // Six buttons share the row's width equally, whatever their captions need.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumWidth(0);
        const int tag = spec.tag;
        connect(button, &QPushButton::clicked, this, [this, tag] { btn_XiangSuan1Click(tag); });
        *spec.field = button;
        topLayout->addWidget(button, 1);
    }
    layout->addWidget(top);

    SG_DetailCalc = Named(new SegmentGridView(this), "SG_DetailCalc");
    model_ = new SegmentTableModel(table_, this);
    SG_DetailCalc->setModel(model_);
    // Column 0 is shown by the vertical header, which does not scroll sideways.
    SG_DetailCalc->setColumnHidden(0, true);
    const QFontMetrics metrics(font());
    for (int column = 0; column < ombrix::SegmentColumnCount; ++column) {
        const int width = metrics.horizontalAdvance(
                              QString::fromUtf8(ombrix::SegmentColumnTitles()[static_cast<std::size_t>(column)])) +
                          10;
        SG_DetailCalc->setColumnWidth(column, column == 13 ? 120 : width);
        if (column == 0)
            SG_DetailCalc->verticalHeader()->setFixedWidth(width);
    }
    SG_DetailCalc->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    SG_DetailCalc->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SG_DetailCalc, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        UpdateActions();
        PopupMenu_StringGrid->popup(SG_DetailCalc->viewport()->mapToGlobal(position));
    });
    connect(SG_DetailCalc, &QAbstractItemView::doubleClicked, this, [this] { ModifyDetailRow(); });
    layout->addWidget(SG_DetailCalc, 1);

    auto* bottom = Named(new QWidget(this), "Panel_CalcDetailBottom");
    auto* totals = new QHBoxLayout(bottom);
    totals->setContentsMargins(0, 0, 0, 0);
    edt_TotalPipeLength = Named(new QLineEdit(bottom), "edt_TotalPipeLength");
    edt_TotalAreaNum = Named(new QLineEdit(bottom), "edt_TotalAreaNum");
    for (QLineEdit* edit : {edt_TotalPipeLength, edt_TotalAreaNum}) {
        edit->setReadOnly(true);
        edit->setMinimumWidth(40);
        edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QPalette grey = edit->palette();
        grey.setColor(QPalette::Base, palette().color(QPalette::Window));
        edit->setPalette(grey);
    }
    totals->addWidget(new QLabel(QStringLiteral("管段总长度："), bottom));
    totals->addWidget(edt_TotalPipeLength, 1);
    totals->addWidget(new QLabel(QStringLiteral("m"), bottom));
    totals->addSpacing(12);
    totals->addWidget(new QLabel(QStringLiteral("区域总面积："), bottom));
    totals->addWidget(edt_TotalAreaNum, 1);
    totals->addWidget(new QLabel(QStringLiteral("ha"), bottom));
    layout->addWidget(bottom);

    BuildMenu();
    UpdateActions();
}

DetailCalcPanel::~DetailCalcPanel()
{
    delete FormAddDetailData;
}

void DetailCalcPanel::BuildMenu()
{
    PopupMenu_StringGrid = Named(new QMenu(this), "PopupMenu_StringGrid");
    auto item = [this](QAction*& action, const char* name, const char* caption, const QKeySequence& shortcut,
                       void (DetailCalcPanel::*handler)()) {
        action = Named(PopupMenu_StringGrid->addAction(QString::fromUtf8(caption)), name);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // The shortcuts work wherever the table has the focus, in the main window or detached.
            SG_DetailCalc->addAction(action);
        }
        connect(action, &QAction::triggered, this, handler);
    };
    item(mni_Add, "mni_Add", "添加 ...", {}, &DetailCalcPanel::AddDetailRow);
    item(mni_Modify, "mni_Modify", "修改 ...", {}, &DetailCalcPanel::ModifyDetailRow);
    item(mni_InsertRow, "mni_InsertRow", "插入一行", QKeySequence(Qt::CTRL | Qt::Key_Insert),
         &DetailCalcPanel::mni_InsertRowClick);
    item(mni_DeleteRow, "mni_DeleteRow", "删除一行", QKeySequence(Qt::CTRL | Qt::Key_Delete),
         &DetailCalcPanel::DeleteDetailRow);
    PopupMenu_StringGrid->addSeparator();
    item(mni_moveUp, "mni_moveUp", "向上移动", QKeySequence(Qt::CTRL | Qt::Key_U), &DetailCalcPanel::MoveDetailRowUp);
    item(mni_MoveDown, "mni_MoveDown", "向下移动", QKeySequence(Qt::CTRL | Qt::Key_D),
         &DetailCalcPanel::MoveDetailRowDown);
    PopupMenu_StringGrid->addSeparator();
    item(mni_Undo, "mni_Undo", "撤销", QKeySequence(Qt::CTRL | Qt::Key_Z), &DetailCalcPanel::Undo);
    item(mni_Redo, "mni_Redo", "重做", QKeySequence(Qt::CTRL | Qt::Key_Y), &DetailCalcPanel::Redo);
    item(mni_Copy, "mni_Copy", "复制", QKeySequence(Qt::CTRL | Qt::Key_C), &DetailCalcPanel::CopyRows);
    PopupMenu_StringGrid->addSeparator();
    item(mni_ExportXlsx, "mni_ExportXlsx", "输出结果 ...", {}, &DetailCalcPanel::ExportDetailXlsx);
    item(mni_ExportPdf, "mni_ExportPdf", "输出PDF ...", {}, &DetailCalcPanel::ExportDetailPdf);
    PopupMenu_StringGrid->addSeparator();
    item(mni_ClearAllData, "mni_ClearAllData", "清空所有数据", {}, &DetailCalcPanel::mni_ClearAllDataClick);
    PopupMenu_StringGrid->addSeparator();
    item(mni_MaxXiangSuanArea, "mni_MaxXiangSuanArea", "最大化计算区", QKeySequence(Qt::Key_F11),
         &DetailCalcPanel::mni_MaxXiangSuanAreaClick);
    mni_MaxXiangSuanArea->setCheckable(true);
}

void DetailCalcPanel::UpdateActions()
{
    const QString undo = Q(history_.UndoName());
    const QString redo = Q(history_.RedoName());
    mni_Undo->setEnabled(history_.CanUndo());
    mni_Undo->setText(undo.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销 ") + undo);
    mni_Redo->setEnabled(history_.CanRedo());
    mni_Redo->setText(redo.isEmpty() ? QStringLiteral("重做") : QStringLiteral("重做 ") + redo);
}

void DetailCalcPanel::ShowError(const QString& message)
{
    messages_.ShowMessage(host_.HostWindow(), QStringLiteral("错误"), message, MessageService::Icon::Error);
}

int DetailCalcPanel::SelectedRow() const
{
    if (table_.IsEmpty())
        return -1;
    const QItemSelectionModel* selection = SG_DetailCalc->selectionModel();
    const QModelIndex current = SG_DetailCalc->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void DetailCalcPanel::SelectRow(int row)
{
    if (row < 0 || row >= table_.RowCount())
        return;
    const QModelIndex index = model_->index(row, 1);
    SG_DetailCalc->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SG_DetailCalc->scrollTo(index);
}

void DetailCalcPanel::Refresh(int selectRow)
{
    const int keep = selectRow == -2 ? SelectedRow() : selectRow;
    model_->Reset();
    edt_TotalPipeLength->setText(Q(table_.Totals().totalLength));
    edt_TotalAreaNum->setText(Q(table_.Totals().totalArea));
    if (keep >= 0)
        SelectRow(std::min(keep, table_.RowCount() - 1));
    UpdateActions();
}

void DetailCalcPanel::Change(const char* what, const std::function<bool()>& change, int selectAfter)
{
    ombrix::SegmentTable before = table_;
    if (!change())
        return;
    history_.Record(before, what);
    Refresh(selectAfter);
}

void DetailCalcPanel::btn_XiangSuan1Click(int tag)
{
    switch (tag) {
    case 1:
        AddDetailRow();
        break;
    case 2:
        SaveDetailData();
        break;
    case 3:
        LoadDetailData();
        break;
    case 4:
        DetailCalc(false);
        break;
    case 6:
        DetailCalc(true);
        break;
    case 5:
        ExportDetailXlsx();
        break;
    case 7:
        ExportDetailPdf();
        break;
    default:
        break;
    }
}

TFormAddDetailData* DetailCalcPanel::NewDialog()
{
    delete FormAddDetailData;
    auto* dialog = new TFormAddDetailData(host_, messages_, host_.HostWindow());
    dialog->apply = [this](TFormAddDetailData::Mode mode, const ombrix::SegmentEntry& entry) {
        ApplyEntry(static_cast<int>(mode), entry);
    };
    dialog->SetMaterials(host_.PipeMaterials(), host_.CurrentPipeMaterial());
    FormAddDetailData = dialog;
    return dialog;
}

void DetailCalcPanel::AddDetailRow()
{
    TFormAddDetailData* dialog = NewDialog();
    dialog->edt_HengGuanPoDu->setText(host_.DefaultSlopeText());
    dialog->edt_RepeatYear->setText(host_.ReturnPeriodText());
    dialog->SetMode(TFormAddDetailData::Mode::Add);
    dialog->exec();
    delete FormAddDetailData.data(); // the add dialog lives only as long as its modal run
}

void DetailCalcPanel::InsertDetailRow()
{
    TFormAddDetailData* dialog = FormAddDetailData ? FormAddDetailData.data() : NewDialog();
    dialog->SetMode(TFormAddDetailData::Mode::Insert);
    dialog->adjustSize();
    // Above the table, centred on the main window, so that the rows stay in sight.
    const QWidget* window = host_.HostWindow();
    const QPoint tableTop = SG_DetailCalc->mapToGlobal(QPoint(0, 0));
    const int frame = dialog->frameGeometry().height() - dialog->geometry().height();
    const int x = window->frameGeometry().center().x() - dialog->frameGeometry().width() / 2;
    dialog->move(x, std::max(0, tableTop.y() - dialog->height() - frame));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DetailCalcPanel::ModifyDetailRow()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    using Col = ombrix::SegmentColumn;
    TFormAddDetailData* dialog = NewDialog();
    dialog->SetMode(TFormAddDetailData::Mode::Modify);
    auto cell = [&](Col column) { return Q(table_.Cell(row, column)); };
    dialog->edt_PipeLength->setText(cell(Col::Length));
    dialog->cbb_PipeLengthUnit->setCurrentText(QStringLiteral("m"));
    const std::optional<double> area = ombrix::ParseNumber(table_.Cell(row, Col::OwnArea));
    dialog->edt_WaterArea->setText(area ? Q(ombrix::FormatGeneral(*area * 10000.0)) : cell(Col::OwnArea));
    dialog->cbb_WaterAreaUnit->setCurrentText(QStringLiteral("m2"));
    dialog->edt_JingLiuXiShu->setText(cell(Col::RunoffCoefficient));
    const QStringList materials = host_.PipeMaterials();
    const QString material = cell(Col::Material);
    dialog->SetMaterials(materials, materials.contains(material) ? material : host_.CurrentPipeMaterial());
    dialog->edt_RepeatYear->setText(cell(Col::ReturnPeriod));
    dialog->SelectDiameter(cell(Col::DesignDiameter));
    dialog->edt_HengGuanPoDu->setText(cell(Col::Slope));
    dialog->edt_ZhuanFlow->setText(cell(Col::AdditionalFlow));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DetailCalcPanel::ApplyEntry(int mode, const ombrix::SegmentEntry& entry)
{
    const auto dialogMode = static_cast<TFormAddDetailData::Mode>(mode);
    if (dialogMode == TFormAddDetailData::Mode::Add) {
        int row = -1;
        Change(
            "添加", [&] { return (row = table_.Add(entry)) >= 0; }, table_.RowCount());
        SelectRow(row);
        return;
    }
    const int row = SelectedRow();
    if (row < 0) {
        messages_.ShowMessage(FormAddDetailData ? static_cast<QWidget*>(FormAddDetailData.data()) : host_.HostWindow(),
                              QStringLiteral("提示"), QStringLiteral("请先在表格中选择一个管段。"),
                              MessageService::Icon::Information);
        return;
    }
    if (dialogMode == TFormAddDetailData::Mode::Insert)
        Change(
            "插入一行", [&] { return table_.Insert(row, entry); }, row);
    else
        Change(
            "修改", [&] { return table_.Modify(row, entry); }, row);
}

void DetailCalcPanel::mni_InsertRowClick()
{
    if (SelectedRow() < 0 || table_.IsEmpty())
        AddDetailRow();
    else
        InsertDetailRow();
}

void DetailCalcPanel::DeleteDetailRow()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString question =
        QStringLiteral("确定要删除管段“%1”吗？")
            .arg(QString::fromStdString(table_.Cell(row, ombrix::SegmentColumn::Number)).trimmed());
    if (!messages_.Confirm(host_.HostWindow(), QStringLiteral("删除"), question, MessageService::Icon::Warning))
        return;
    Change(
        "删除一行", [&] { return table_.Delete(row); }, row);
}

void DetailCalcPanel::MoveDetailRowUp()
{
    const int row = SelectedRow();
    if (row < 1)
        return;
    Change(
        "向上移动", [&] { return table_.MoveUp(row); }, row - 1);
}

void DetailCalcPanel::MoveDetailRowDown()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    Change(
        "向下移动", [&] { return table_.MoveDown(row); }, row + 1);
}

void DetailCalcPanel::mni_ClearAllDataClick()
{
    if (!messages_.Confirm(host_.HostWindow(), QStringLiteral("确认"), QStringLiteral("确定要清空所有的数据吗？"),
                           MessageService::Icon::Warning))
        return;
    Change("清空所有数据", [&] {
        table_.Clear();
        return true;
    });
}

void DetailCalcPanel::Undo()
{
    if (history_.Undo(table_))
        Refresh(-2);
}

void DetailCalcPanel::Redo()
{
    if (history_.Redo(table_))
        Refresh(-2);
}

QString DetailCalcPanel::CopyText() const
{
    std::set<int> rows;
    for (const QModelIndex& index : SG_DetailCalc->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty())
        for (int row = 0; row < table_.DataRowCount(); ++row)
            rows.insert(row);
    auto line = [](const auto& cells) {
        QStringList texts;
        for (const auto& cell : cells)
            texts.append(QString::fromStdString(std::string(cell)).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        return texts.join(QLatin1Char('\t'));
    };
    QStringList lines{line(ombrix::SegmentColumnTitles())};
    for (int row : rows)
        if (row < table_.DataRowCount())
            lines.append(line(table_.Row(row)));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void DetailCalcPanel::CopyRows()
{
    QApplication::clipboard()->setText(CopyText());
}

void DetailCalcPanel::SaveDetailData()
{
    if (table_.IsEmpty()) {
        messages_.ShowMessage(host_.HostWindow(), QStringLiteral("提示"),
                              QString::fromUtf8(ombrix::DetailDataTexts::NothingToSave),
                              MessageService::Icon::Information);
        return;
    }
    const QString chosen =
        messages_.SaveFileName(host_.HostWindow(), QStringLiteral("保存数据"),
                               QString::fromUtf8(ombrix::DetailDataFileName), QString::fromUtf8(SaveFilters), nullptr);
    const std::string path = ombrix::DetailDataSavePath(chosen.toStdString());
    if (path.empty())
        return;
    try {
        ombrix::SaveDetailData(path, table_);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("出错：") + QString::fromUtf8(e.what()));
    }
}

void DetailCalcPanel::LoadDetailData()
{
    if (!table_.IsEmpty() &&
        !messages_.Confirm(host_.HostWindow(), QStringLiteral("询问"),
                           QString::fromUtf8(ombrix::DetailDataTexts::ConfirmLoad), MessageService::Icon::Question))
        return;
    const QString path = messages_.OpenFileName(host_.HostWindow(), QStringLiteral("载入数据"), QString(),
                                                QString::fromUtf8(OpenFilters));
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return;
    ombrix::SegmentTable loaded;
    try {
        loaded = ombrix::LoadDetailData(path.toStdString(), table_);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        ShowError(message.startsWith(QString::fromUtf8(ombrix::DetailDataTexts::NotADataFile))
                      ? message
                      : QStringLiteral("出错：") + message);
        return;
    }
    Change(
        "载入数据",
        [&] {
            table_ = std::move(loaded);
            return true;
        },
        0);
}

void DetailCalcPanel::DetailCalc(bool recalc)
{
    if (table_.IsEmpty())
        return;
    ombrix::DetailCalcSettings settings;
    if (!host_.ReadDetailSettings(settings))
        return;
    settings.recalc = recalc;
    ombrix::DetailCalcOutcome outcome;
    try {
        Change(recalc ? "复算" : "初算", [&] {
            outcome = host_.RunDetailCalc(table_, settings);
            return true;
        });
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("出错：") + QString::fromUtf8(e.what()));
        return;
    }
    if (outcome.stop != ombrix::DetailCalcStop::None) {
        if (outcome.failedRow >= 0)
            SelectRow(outcome.failedRow);
        QString message = Q(outcome.message);
        message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        ShowError(message);
    }
}

void DetailCalcPanel::ExportDetailXlsx()
{
    if (exportHandler) {
        exportHandler(table_);
        return;
    }
    messages_.ShowMessage(host_.HostWindow(), QStringLiteral("提示"), QStringLiteral("输出计算书的功能尚未提供。"),
                          MessageService::Icon::Information);
}

void DetailCalcPanel::ExportDetailPdf()
{
    if (pdfExportHandler) {
        pdfExportHandler(table_);
        return;
    }
    messages_.ShowMessage(host_.HostWindow(), QStringLiteral("提示"), QStringLiteral("输出PDF的功能尚未提供。"),
                          MessageService::Icon::Information);
}

void DetailCalcPanel::mni_MaxXiangSuanAreaClick()
{
    if (!mni_MaxXiangSuanArea->isChecked()) {
        if (FormDetailCalc)
            FormDetailCalc->close();
        return;
    }
    if (FormDetailCalc)
        return;

    int width = SG_DetailCalc->verticalHeader()->width() + 4;
    for (int column = 1; column < ombrix::SegmentColumnCount; ++column)
        width += SG_DetailCalc->columnWidth(column) + 4;

    // Remember where the panel stands, move it into the detached window, and put it back afterwards.
    QWidget* home = parentWidget();
    auto* homeLayout = home ? qobject_cast<QBoxLayout*>(home->layout()) : nullptr;
    const int homeIndex = homeLayout ? homeLayout->indexOf(this) : -1;
    const int homeStretch = homeIndex >= 0 ? homeLayout->stretch(homeIndex) : 0;
    const bool wasVisible = isVisible();

    auto* window = new TFormDetailCalc(host_.HostWindow());
    FormDetailCalc = window;
    window->setWindowTitle(QStringLiteral("室外详算"));
    window->resize(width + 10, 518);
    if (const QScreen* screen = host_.HostWindow()->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->layout()->addWidget(this);
    show();
    window->exec();

    setParent(home);
    if (homeLayout)
        homeLayout->insertWidget(homeIndex, this, homeStretch);
    setVisible(wasVisible);
    mni_MaxXiangSuanArea->setChecked(false);
    delete window;
}
