// The preview of an imported formula table: every row with its intensity or the reason it is refused.
#pragma once

#include "maintenance/FormulaTable.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TFormImportFormulas : public QDialog
{
    Q_OBJECT

public:
    TFormImportFormulas(const QString& fileName, const ombrix::FormulaTable& table, QWidget* owner);

    QLabel* LabelSummary = nullptr;
    QTableWidget* GridRows = nullptr;
    QPushButton* ButtonImport = nullptr;
    QPushButton* ButtonCancel = nullptr;
};
