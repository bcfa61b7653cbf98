// The import preview: one line per row of the table, refused rows marked with their reason.
#include "UnitImportFormulas.h"
#include "GuiText.h"

#include "maintenance/FormulaEntry.h"
#include "text/NumberFormat.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
/// The table's column of a coefficient.
std::string ColumnOf(ombrix::EntryField field)
{
    switch (field) {
    case ombrix::EntryField::A1:
        return "a1";
    case ombrix::EntryField::C:
        return "c";
    case ombrix::EntryField::B:
        return "b";
    default:
        return "n";
    }
}
} // namespace

TFormImportFormulas::TFormImportFormulas(const QString& fileName, const ombrix::FormulaTable& table, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormImportFormulas"));
    setWindowTitle(QStringLiteral("导入公式"));
    setModal(true);
    resize(760, 460);
    auto* layout = new QVBoxLayout(this);

    const std::size_t accepted = table.AcceptedCount();
    const std::size_t refused = table.rows.size() - accepted;
    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSummary->setWordWrap(true);
    LabelSummary->setText(
        QStringLiteral("%1：共%2行，可导入%3个公式，不导入%4行（原因见表中红色行）。确认后可导入的公式"
                       "将加入自定义公式文件。")
            .arg(fileName)
            .arg(table.rows.size())
            .arg(accepted)
            .arg(refused));
    layout->addWidget(LabelSummary);

    GridRows = new QTableWidget(static_cast<int>(table.rows.size()), 6, this);
    GridRows->setObjectName(QStringLiteral("GridRows"));
    GridRows->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("省/直辖市"), QStringLiteral("市/地"),
                                         QStringLiteral("标题"), QStringLiteral("q (P=2,t=10) L/s·ha"),
                                         QStringLiteral("检查结果")});
    GridRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridRows->verticalHeader()->hide();
    GridRows->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const ombrix::FormulaTableRow& row = table.rows[i];
        // Accepted, but a number written against P or t is probably a product the user meant.
        QString status = row.Accepted() ? QStringLiteral("可导入") : QStringLiteral("不导入：") + Q(row.problem);
        bool warned = false;
        if (row.Accepted())
            for (const ombrix::EntryField field : ombrix::ImplicitProductFields(row.entry)) {
                status += QStringLiteral("；") + Q(ombrix::ImplicitProductWarning("[" + ColumnOf(field) + "]"));
                warned = true;
            }
        const QString cells[6] = {
            QString::number(row.rowNumber),
            Q(row.entry.province),
            Q(row.entry.city),
            Q(row.entry.title),
            row.Accepted() ? Q(ombrix::FormatDecimals(2, row.lsHaAt2And10)) : QString(),
            status,
        };
        for (int column = 0; column < 6; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (!row.Accepted())
                item->setForeground(QBrush(QColor(0xC0, 0, 0)));
            else if (warned && column == 5)
                item->setForeground(QBrush(QColor(0xB0, 0x50, 0)));
            if (column == 5)
                item->setToolTip(cells[column]); // a long reason is read in full here
            if (column == 0 || column == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridRows->setItem(static_cast<int>(i), column, item);
        }
    }
    GridRows->resizeColumnsToContents();
    layout->addWidget(GridRows, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonImport = new QPushButton(QStringLiteral("导入%1个公式").arg(accepted), this);
    ButtonImport->setObjectName(QStringLiteral("ButtonImport"));
    ButtonImport->setEnabled(accepted > 0);
    ButtonImport->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonImport);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}
