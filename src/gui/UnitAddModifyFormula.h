// The dialog in which the user types a formula of their own as it reads, sees its intensities while
// typing, and may share it.
#pragma once

#include "catalogue/FormulaObject.h"
#include "maintenance/FormulaEntry.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class MessageService;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

class TFormAddModifyFormula : public QDialog
{
    Q_OBJECT

public:
    TFormAddModifyFormula(QWidget* owner, MessageService& messages);

    /// Add mode: caption "添加", province and city editable, lists at their first choice, every field empty.
    void PrepareAdd();
    /// Modify mode: caption "修改", province and city fixed, lists and coefficients from `formula`'s type
    /// and stored texts (a list whose bits are missing keeps its choice).
    void PrepareModify(const QString& province, const QString& city, const ombrix::TFormulaObject& formula);

    /// Saves the checked entry; returns the error to show, or an empty text when it was saved. The dialog
    /// closes only after a successful save, so a failed one leaves everything the user typed in place.
    std::function<QString(const ombrix::FormulaEntry&)> Commit;

    /// The entry as typed now.
    ombrix::FormulaEntry Entry() const;

    /// Symbol, brackets, log word and placeholders for the chosen unit, style and logarithm.
    void ComboBoxType_YangShiChange();
    /// Checks the fields, saves through Commit and closes with the OK result.
    void ButtonOKClick();
    /// False, with the balloon at the edit, when its trimmed text is empty.
    bool CheckFormulaEdit(QLineEdit* edit, const QString& name);
    /// Shows or hides the share group.
    void CheckBoxShareClick();
    /// Adds attachments; removes the selected one after asking.
    void ButtonAddClick();
    void ButtonDelClick();
    /// The intensities of the typed formula, or why it cannot be computed.
    void UpdatePreview();

    bool ShareRequested() const;
    QString Memo() const;
    QString Source() const;
    /// Full paths of the attachments, in list order.
    QStringList Attachments() const;

protected:
    void showEvent(QShowEvent* event) override;

public:
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditProvince = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditCity = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBoxType_DanWei = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* ComboBoxType_YangShi = nullptr;
    QLabel* Label16 = nullptr;
    QComboBox* ComboBoxType_DuiShu = nullptr;
    QFrame* PanelExpression_1 = nullptr;
    QLabel* Label_qi_1 = nullptr;
    QLineEdit* Edit_a1_1 = nullptr;
    QLabel* Label_LeftBracket_1 = nullptr;
    QLineEdit* Edit_c_1 = nullptr;
    QLabel* Label_LGLN_1 = nullptr;
    QLabel* Label_RightBracket_1 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* Edit_b_1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit_n_1 = nullptr;
    QLabel* LabelPreview = nullptr;
    QCheckBox* CheckBoxShare = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancle = nullptr;
    QGroupBox* GroupBox_Share = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditMemo = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* EditFormulaSourth = nullptr;
    QLabel* Label9 = nullptr;
    QListWidget* ListBoxAboutFiles = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonDel = nullptr;

private:
    /// The edit of a field and the name its message gives it ("[省/直辖市]", "[167A1]" …).
    QLineEdit* EditOf(ombrix::EntryField field) const;
    QString NameOf(ombrix::EntryField field) const;

    MessageService& messages_;
};
