// The outdoor detailed calculation's area of the main window: the six buttons, the segment table with its
// context menu, the two totals, the segment dialog and the detached window.
#pragma once

#include "detailcalc/SegmentTable.h"
#include "detailcalc/SegmentTableHistory.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QPointer>
#include <QTableView>

#include <functional>

class DetailCalcHost;
class MessageService;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class TFormAddDetailData;
class TFormDetailCalc;

/// The segment table as the view reads it. It holds no data of its own: every cell is the table's text.
/// Column 0 (the segment numbers) is also the vertical header, which stays in place while the view
/// scrolls sideways.
class SegmentTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SegmentTableModel(const ombrix::SegmentTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The table changed: the view reads it again.
    void Reset();

private:
    const ombrix::SegmentTable& table_;
};

/// The table's view: whole rows selected, no typing, the number column fixed at the left.
class SegmentGridView : public QTableView
{
    Q_OBJECT

public:
    explicit SegmentGridView(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class DetailCalcPanel : public QFrame
{
    Q_OBJECT

public:
    DetailCalcPanel(DetailCalcHost& host, MessageService& messages, QWidget* parent);
    ~DetailCalcPanel() override;

    /// The panel buttons' handler: 1 input, 2 save, 3 load, 4 initial calculation, 6 recalculation,
    /// 5 export.
    void btn_XiangSuan1Click(int tag);

    void AddDetailRow();
    void InsertDetailRow();
    void ModifyDetailRow();
    void DeleteDetailRow();
    void MoveDetailRowUp();
    void MoveDetailRowDown();
    void mni_InsertRowClick();
    void mni_ClearAllDataClick();
    void mni_MaxXiangSuanAreaClick();
    void SaveDetailData();
    void LoadDetailData();
    /// 初算 (`recalc` false) or 复算 over the table.
    void DetailCalc(bool recalc);
    void ExportDetailXlsx();
    void Undo();
    void Redo();
    /// The selected rows (all rows when none is selected) with the title row, tab-separated, to the
    /// clipboard.
    void CopyRows();
    /// The text CopyRows puts on the clipboard.
    QString CopyText() const;

    /// The table the panel shows; the only store of the segments.
    const ombrix::SegmentTable& Table() const { return table_; }
    /// The selected data row (0-based), or -1.
    int SelectedRow() const;
    void SelectRow(int row);

    /// The export of the computed table; without one, 输出结果 says that it is not available.
    std::function<void(const ombrix::SegmentTable&)> exportHandler;

    // Controls, named as the program's help refers to them; tests find them by objectName.
    QPushButton* btn_XiangSuan1 = nullptr;
    QPushButton* btn_XiangSuan2 = nullptr;
    QPushButton* btn_XiangSuan3 = nullptr;
    QPushButton* btn_XiangSuan4 = nullptr;
    QPushButton* btn_XiangSuan6 = nullptr;
    QPushButton* btn_XiangSuan5 = nullptr;
    SegmentGridView* SG_DetailCalc = nullptr;
    QLineEdit* edt_TotalPipeLength = nullptr;
    QLineEdit* edt_TotalAreaNum = nullptr;
    QMenu* PopupMenu_StringGrid = nullptr;
    QAction* mni_Add = nullptr;
    QAction* mni_Modify = nullptr;
    QAction* mni_InsertRow = nullptr;
    QAction* mni_DeleteRow = nullptr;
    QAction* mni_moveUp = nullptr;
    QAction* mni_MoveDown = nullptr;
    QAction* mni_Undo = nullptr;
    QAction* mni_Redo = nullptr;
    QAction* mni_Copy = nullptr;
    QAction* mni_ClearAllData = nullptr;
    QAction* mni_MaxXiangSuanArea = nullptr;
    /// The segment dialog while it exists (at most one).
    QPointer<TFormAddDetailData> FormAddDetailData;
    /// The detached window while the table is maximised.
    QPointer<TFormDetailCalc> FormDetailCalc;

private:
    void BuildMenu();
    /// A fresh dialog (any previous one discarded) with the main window's materials.
    TFormAddDetailData* NewDialog();
    /// The dialog's entry applied by its mode (btn_AddClick's second half).
    void ApplyEntry(int mode, const ombrix::SegmentEntry& entry);
    /// Records the table for undo, runs `change`, shows the result; `change` returns false when it
    /// changed nothing (no undo step then).
    void Change(const char* what, const std::function<bool()>& change, int selectAfter = -2);
    void Refresh(int selectRow);
    void UpdateActions();
    void ShowError(const QString& message);

    DetailCalcHost& host_;
    MessageService& messages_;
    ombrix::SegmentTable table_;
    ombrix::SegmentTableHistory history_;
    SegmentTableModel* model_ = nullptr;
};
