// The add/modify formula dialog: the formula laid out as a fraction, the live preview, the share group.
#include "UnitAddModifyFormula.h"
#include "GuiText.h"

#include "services/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

using ombrix::EntryField;

template <typename T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// 宋体 where it is installed, else the application's font family.
QString SongFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        if (families.contains(family))
            return family;
    return QFont().family();
}

QFont PixelFont(int pixels)
{
    QFont font(SongFamily());
    font.setPixelSize(pixels);
    return font;
}

QLineEdit* CoefficientEdit(QWidget* parent, const char* name, const QString& placeholder, int width)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setPlaceholderText(placeholder);
    edit->setToolTip(placeholder);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(width);
    return edit;
}

QLabel* ExpressionLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = Named(new QLabel(text, parent), name);
    label->setFont(PixelFont(14));
    return label;
}

constexpr int BalloonMilliseconds = 1500;

} // namespace

TFormAddModifyFormula::TFormAddModifyFormula(QWidget* owner, MessageService& messages)
    : QDialog(owner), messages_(messages)
{
    setObjectName(QStringLiteral("TFormAddModifyFormula"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont dialogFont(SongFamily());
    dialogFont.setPointSize(9);
    setFont(dialogFont);

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize); // a fixed border that follows the share group
    outer->setContentsMargins(8, 8, 8, 8);

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    auto* group = new QVBoxLayout(GroupBox1);
    auto* PanelOption = Named(new QWidget(GroupBox1), "PanelOption");
    auto* options = new QGridLayout(PanelOption);
    options->setContentsMargins(0, 0, 0, 0);
    Label2 = Named(new QLabel(QStringLiteral("省/直辖市："), PanelOption), "Label2");
    EditProvince = Named(new QLineEdit(PanelOption), "EditProvince");
    Label3 = Named(new QLabel(QStringLiteral("市/地："), PanelOption), "Label3");
    EditCity = Named(new QLineEdit(PanelOption), "EditCity");
    Label4 = Named(new QLabel(QStringLiteral("公式类型："), PanelOption), "Label4");
    ComboBoxType_DanWei = Named(new QComboBox(PanelOption), "ComboBoxType_DanWei");
    for (const char* text : ombrix::UnitListTexts)
        ComboBoxType_DanWei->addItem(QString::fromUtf8(text));
    Label10 = Named(new QLabel(QStringLiteral("公式样式："), PanelOption), "Label10");
    ComboBoxType_YangShi = Named(new QComboBox(PanelOption), "ComboBoxType_YangShi");
    for (const char* text : ombrix::StyleListTexts)
        ComboBoxType_YangShi->addItem(QString::fromUtf8(text));
    Label16 = Named(new QLabel(QStringLiteral("对数："), PanelOption), "Label16");
    ComboBoxType_DuiShu = Named(new QComboBox(PanelOption), "ComboBoxType_DuiShu");
    for (const char* text : ombrix::LogListTexts)
        ComboBoxType_DuiShu->addItem(QString::fromUtf8(text));
    for (QComboBox* list : {ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu})
        list->setFont(QFont(SongFamily(), 9));
    options->addWidget(Label2, 0, 0);
    options->addWidget(EditProvince, 0, 1);
    options->addWidget(Label3, 1, 0);
    options->addWidget(EditCity, 1, 1);
    options->addWidget(Label4, 2, 0);
    options->addWidget(ComboBoxType_DanWei, 2, 1);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(ComboBoxType_YangShi, 1);
    styleRow->addWidget(Label16);
    styleRow->addWidget(ComboBoxType_DuiShu, 1);
    options->addWidget(Label10, 3, 0);
    options->addLayout(styleRow, 3, 1);
    options->setColumnStretch(1, 1);
    group->addWidget(PanelOption);

    auto* bevel = Named(new QFrame(GroupBox1), "Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    group->addWidget(bevel);

    // The formula as it reads: q = a1(1+c lgP) over (t+b) with n raised as the exponent.
    PanelExpression_1 = Named(new QFrame(GroupBox1), "PanelExpression_1");
    auto* expression = new QHBoxLayout(PanelExpression_1);
    expression->setContentsMargins(0, 4, 0, 4);
    Label_qi_1 = ExpressionLabel(PanelExpression_1, "Label_qi_1", QStringLiteral("q= "));
    Label_qi_1->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    expression->addWidget(Label_qi_1);
    auto* fraction = new QVBoxLayout;
    fraction->setSpacing(2);
    auto* PanelTop_1 = Named(new QWidget(PanelExpression_1), "PanelTop_1");
    auto* top = new QHBoxLayout(PanelTop_1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(1);
    Edit_a1_1 = CoefficientEdit(PanelTop_1, "Edit_a1_1", QStringLiteral("167A1"), 62);
    Label_LeftBracket_1 = ExpressionLabel(PanelTop_1, "Label_LeftBracket_1", QStringLiteral("(1+"));
    Edit_c_1 = CoefficientEdit(PanelTop_1, "Edit_c_1", QStringLiteral("C"), 54);
    Label_LGLN_1 = ExpressionLabel(PanelTop_1, "Label_LGLN_1", QStringLiteral("lgP"));
    Label_RightBracket_1 = ExpressionLabel(PanelTop_1, "Label_RightBracket_1", QStringLiteral(")"));
    top->addStretch(1);
    for (QWidget* part :
         std::initializer_list<QWidget*>{Edit_a1_1, Label_LeftBracket_1, Edit_c_1, Label_LGLN_1, Label_RightBracket_1})
        top->addWidget(part);
    top->addStretch(1);
    fraction->addWidget(PanelTop_1);
    auto* bar = Named(new QFrame(PanelExpression_1), "Bevel2");
    bar->setFrameShape(QFrame::HLine);
    bar->setLineWidth(2);
    fraction->addWidget(bar);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(1);
    Label17 = ExpressionLabel(PanelExpression_1, "Label17", QStringLiteral("(t+"));
    Edit_b_1 = CoefficientEdit(PanelExpression_1, "Edit_b_1", QStringLiteral("b"), 54);
    Label7 = ExpressionLabel(PanelExpression_1, "Label7", QStringLiteral(")"));
    Edit_n_1 = CoefficientEdit(PanelExpression_1, "Edit_n_1", QStringLiteral("n"), 48);
    bottom->addStretch(1);
    bottom->addWidget(Label17, 0, Qt::AlignBottom);
    bottom->addWidget(Edit_b_1, 0, Qt::AlignBottom);
    bottom->addWidget(Label7, 0, Qt::AlignBottom);
    bottom->addWidget(Edit_n_1, 0, Qt::AlignTop); // raised: it reads as the exponent
    bottom->addStretch(1);
    auto* bottomRow = new QWidget(PanelExpression_1);
    bottomRow->setLayout(bottom);
    bottomRow->setMinimumHeight(Edit_b_1->sizeHint().height() + 10);
    bottom->setContentsMargins(0, 0, 0, 0);
    fraction->addWidget(bottomRow);
    expression->addLayout(fraction, 1);
    group->addWidget(PanelExpression_1);

    LabelPreview = Named(new QLabel(GroupBox1), "LabelPreview");
    LabelPreview->setTextFormat(Qt::RichText);
    LabelPreview->setAlignment(Qt::AlignCenter);
    LabelPreview->setWordWrap(true);
    LabelPreview->setMinimumHeight(76);
    group->addWidget(LabelPreview);
    outer->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    CheckBoxShare = Named(new QCheckBox(QStringLiteral("分享新公式"), this), "CheckBoxShare");
    CheckBoxShare->setToolTip(QStringLiteral("分享帮助更多的网友"));
    ButtonOK = Named(new QPushButton(QStringLiteral("确定"), this), "ButtonOK");
    ButtonCancle = Named(new QPushButton(QStringLiteral("取消"), this), "ButtonCancle");
    ButtonOK->setDefault(true);
    buttons->addWidget(CheckBoxShare);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancle);
    outer->addLayout(buttons);

    GroupBox_Share = Named(new QGroupBox(this), "GroupBox_Share");
    auto* share = new QGridLayout(GroupBox_Share);
    share->setContentsMargins(8, 8, 8, 8);
    Label1 = Named(new QLabel(QStringLiteral("留言："), GroupBox_Share), "Label1");
    EditMemo = Named(new QLineEdit(GroupBox_Share), "EditMemo");
    Label8 = Named(new QLabel(QStringLiteral("出处："), GroupBox_Share), "Label8");
    EditFormulaSourth = Named(new QLineEdit(GroupBox_Share), "EditFormulaSourth");
    Label9 = Named(new QLabel(QStringLiteral("附件："), GroupBox_Share), "Label9");
    ListBoxAboutFiles = Named(new QListWidget(GroupBox_Share), "ListBoxAboutFiles");
    ListBoxAboutFiles->setToolTip(QStringLiteral("公式有关的图片、文件等"));
    ListBoxAboutFiles->setFixedHeight(60);
    ButtonAdd = Named(new QPushButton(QStringLiteral("+"), GroupBox_Share), "ButtonAdd");
    ButtonAdd->setToolTip(QStringLiteral("添加公式相关的文件，如图片、WORD、PDF等"));
    ButtonDel = Named(new QPushButton(QStringLiteral("-"), GroupBox_Share), "ButtonDel");
    ButtonDel->setToolTip(QStringLiteral("删除列表中选中的文件"));
    for (QPushButton* small : {ButtonAdd, ButtonDel})
        small->setFixedSize(24, 24);
    share->addWidget(Label1, 0, 0);
    share->addWidget(EditMemo, 0, 1, 1, 2);
    share->addWidget(Label8, 1, 0);
    share->addWidget(EditFormulaSourth, 1, 1, 1, 2);
    share->addWidget(Label9, 2, 0, Qt::AlignTop);
    share->addWidget(ListBoxAboutFiles, 2, 1, 2, 1);
    share->addWidget(ButtonAdd, 2, 2);
    share->addWidget(ButtonDel, 3, 2, Qt::AlignTop);
    GroupBox_Share->hide();
    outer->addWidget(GroupBox_Share);

    GroupBox1->setMinimumWidth(278);

    connect(ButtonOK, &QPushButton::clicked, this, &TFormAddModifyFormula::ButtonOKClick);
    connect(ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxShare, &QCheckBox::clicked, this, &TFormAddModifyFormula::CheckBoxShareClick);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFormAddModifyFormula::ButtonAddClick);
    connect(ButtonDel, &QPushButton::clicked, this, &TFormAddModifyFormula::ButtonDelClick);
    for (QComboBox* list : {ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            ComboBoxType_YangShiChange();
            UpdatePreview();
        });
    for (QLineEdit* edit : {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
        connect(edit, &QLineEdit::textChanged, this, &TFormAddModifyFormula::UpdatePreview);
    for (QLineEdit* edit : {EditProvince, EditCity, Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
        connect(edit, &QLineEdit::textEdited, this, [this] { messages_.HideBalloon(); });
    ComboBoxType_YangShiChange();
    UpdatePreview();
}

void TFormAddModifyFormula::PrepareAdd()
{
    setWindowTitle(QStringLiteral("添加"));
    EditProvince->setEnabled(true);
    EditCity->setEnabled(true);
    ComboBoxType_DanWei->setCurrentIndex(0);
    ComboBoxType_YangShi->setCurrentIndex(0);
    ComboBoxType_DuiShu->setCurrentIndex(0);
    PanelExpression_1->show();
    for (QLineEdit* edit : {EditProvince, EditCity, Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
        edit->clear();
    ComboBoxType_YangShiChange();
    UpdatePreview();
}

void TFormAddModifyFormula::PrepareModify(const QString& province, const QString& city,
                                          const ombrix::TFormulaObject& formula)
{
    setWindowTitle(QStringLiteral("修改"));
    EditProvince->setEnabled(false);
    EditCity->setEnabled(false);
    EditProvince->setText(province);
    EditCity->setText(city);
    const ombrix::EntryChoicesOfType choices = ombrix::ChoicesFromFormulaType(formula.Formula_Type);
    if (choices.style)
        ComboBoxType_YangShi->setCurrentIndex(*choices.style);
    if (choices.unit)
        ComboBoxType_DanWei->setCurrentIndex(*choices.unit);
    if (choices.log)
        ComboBoxType_DuiShu->setCurrentIndex(*choices.log);
    ComboBoxType_YangShiChange();
    Edit_a1_1->setText(Q(formula.a1));
    Edit_c_1->setText(Q((formula.Formula_Type & ombrix::FormulaTypeBits::StyleTwo) ? formula.a1c : formula.c));
    Edit_b_1->setText(Q(formula.b));
    Edit_n_1->setText(Q(formula.n));
    UpdatePreview();
}

void TFormAddModifyFormula::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    EditMemo->clear();
    EditFormulaSourth->clear();
    ListBoxAboutFiles->clear();
    CheckBoxShare->setChecked(false);
    GroupBox_Share->hide();
}

void TFormAddModifyFormula::ComboBoxType_YangShiChange()
{
    const bool perHectare = ComboBoxType_DanWei->currentIndex() == 0;
    Label_qi_1->setText(perHectare ? QStringLiteral("q=") : QStringLiteral("i="));
    if (ComboBoxType_YangShi->currentIndex() == 1) {
        Label_RightBracket_1->setText(QString());
        Label_LeftBracket_1->setText(QStringLiteral(" + "));
        Edit_a1_1->setPlaceholderText(perHectare ? QStringLiteral("167A1") : QStringLiteral("A1"));
        Edit_c_1->setPlaceholderText(perHectare ? QStringLiteral("167A1C") : QStringLiteral("C"));
    } else {
        Label_RightBracket_1->setText(QStringLiteral(")"));
        Label_LeftBracket_1->setText(QStringLiteral("(1+"));
        Edit_a1_1->setPlaceholderText(perHectare ? QStringLiteral("167A1") : QStringLiteral("A1"));
        Edit_c_1->setPlaceholderText(QStringLiteral("C"));
    }
    if (perHectare) {
        Edit_a1_1->setToolTip(Edit_a1_1->placeholderText());
        Edit_c_1->setToolTip(Edit_c_1->placeholderText());
    }
    Label_LGLN_1->setText(ComboBoxType_DuiShu->currentIndex() == 1 ? QStringLiteral("lnP") : QStringLiteral("lgP"));
}

ombrix::FormulaEntry TFormAddModifyFormula::Entry() const
{
    ombrix::FormulaEntry entry;
    entry.province = S(EditProvince->text());
    entry.city = S(EditCity->text());
    entry.unit = ComboBoxType_DanWei->currentIndex();
    entry.style = ComboBoxType_YangShi->currentIndex();
    entry.log = ComboBoxType_DuiShu->currentIndex();
    entry.a1 = S(Edit_a1_1->text());
    entry.c = S(Edit_c_1->text());
    entry.b = S(Edit_b_1->text());
    entry.n = S(Edit_n_1->text());
    return entry;
}

QLineEdit* TFormAddModifyFormula::EditOf(EntryField field) const
{
    switch (field) {
    case EntryField::Province:
        return EditProvince;
    case EntryField::City:
        return EditCity;
    case EntryField::A1:
        return Edit_a1_1;
    case EntryField::C:
        return Edit_c_1;
    case EntryField::B:
        return Edit_b_1;
    case EntryField::N:
    case EntryField::Title:
    case EntryField::Source:
        break;
    }
    return Edit_n_1;
}

QString TFormAddModifyFormula::NameOf(EntryField field) const
{
    switch (field) {
    case EntryField::Province:
        return QStringLiteral("[省/直辖市]");
    case EntryField::City:
        return QStringLiteral("[市/地]");
    default:
        return QStringLiteral("[") + EditOf(field)->placeholderText() + QStringLiteral("]");
    }
}

bool TFormAddModifyFormula::CheckFormulaEdit(QLineEdit* edit, const QString& name)
{
    if (!edit->text().trimmed().isEmpty())
        return true;
    edit->setFocus();
    messages_.ShowBalloon(edit, QStringLiteral("出错：") + name + QStringLiteral("数值有误，请检查！"),
                          BalloonMilliseconds);
    return false;
}

void TFormAddModifyFormula::ButtonOKClick()
{
    for (const EntryField field :
         {EntryField::Province, EntryField::City, EntryField::A1, EntryField::C, EntryField::B, EntryField::N})
        if (!CheckFormulaEdit(EditOf(field), NameOf(field)))
            return;
    const ombrix::FormulaEntry entry = Entry();
    if (const std::optional<ombrix::EntryProblem> problem = ombrix::CheckFormulaEntry(entry)) {
        QLineEdit* edit = EditOf(problem->field);
        edit->setFocus();
        messages_.ShowBalloon(edit,
                              QStringLiteral("出错：") + NameOf(problem->field) +
                                  QStringLiteral("数值有误，请检查！\n") + Q(problem->reason),
                              BalloonMilliseconds * 3);
        return;
    }
    if (Commit) {
        const QString failure = Commit(entry);
        if (!failure.isEmpty()) {
            messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + failure,
                                  MessageService::Icon::Error);
            return;
        }
    }
    accept();
}

void TFormAddModifyFormula::CheckBoxShareClick()
{
    GroupBox_Share->setVisible(CheckBoxShare->isChecked());
}

void TFormAddModifyFormula::ButtonAddClick()
{
    const QStringList files =
        messages_.OpenFileNames(this, QString(), QString(), QStringLiteral("暴雨强度公式相关文件(*.*)"));
    for (const QString& file : files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        if (!QFileInfo::exists(path))
            continue;
        bool listed = false;
        for (int i = 0; i < ListBoxAboutFiles->count(); ++i)
            listed = listed || ListBoxAboutFiles->item(i)->data(Qt::UserRole).toString() == path;
        if (listed)
            continue;
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), ListBoxAboutFiles);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
}

void TFormAddModifyFormula::ButtonDelClick()
{
    QListWidgetItem* item = ListBoxAboutFiles->currentItem();
    if (!item)
        return;
    if (messages_.Confirm(this, QStringLiteral("确认"),
                          QStringLiteral("确认删除\"") + item->text() + QStringLiteral("\"吗？"),
                          MessageService::Icon::Question))
        delete item;
}

void TFormAddModifyFormula::UpdatePreview()
{
    ombrix::FormulaEntry entry = Entry();
    entry.province = "-"; // the preview is about the formula alone
    entry.city = "-";
    std::optional<ombrix::EntryProblem> problem;
    try {
        problem = ombrix::CheckFormulaEntry(entry);
    } catch (const std::exception& e) {
        problem = ombrix::EntryProblem{EntryField::A1, false, e.what()};
    }
    if (problem && problem->empty) {
        LabelPreview->setText(QStringLiteral("<span style='color:gray'>填入各系数后，此处显示暴雨强度</span>"));
        return;
    }
    if (problem) {
        LabelPreview->setText(QStringLiteral("<span style='color:#c00000'>") + NameOf(problem->field) +
                              QStringLiteral(" ") + Q(problem->reason).toHtmlEscaped() + QStringLiteral("</span>"));
        return;
    }
    const ombrix::TFormulaObject formula = ombrix::FormulaFromEntry(entry);
    const QString symbol = entry.unit == 0 ? QStringLiteral("q") : QStringLiteral("i");
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='1'><tr><td>") + symbol + QStringLiteral(" (") +
                   QString::fromUtf8(ombrix::UnitText(entry.unit)) + QStringLiteral(")</td>");
    const double minutes[] = {5, 10, 60};
    const double years[] = {2, 5, 10};
    for (const double t : minutes)
        html += QStringLiteral("<td align='right'>&nbsp;&nbsp;t=%1</td>").arg(t);
    html += QStringLiteral("</tr>");
    for (const double P : years) {
        html += QStringLiteral("<tr><td>P=%1年</td>").arg(P);
        for (const double t : minutes) {
            const double value = ombrix::ComputeIntensitySample(formula, P, t).value;
            html += QStringLiteral("<td align='right'>&nbsp;&nbsp;%1</td>").arg(value, 0, 'f', 2);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // A number written against P or t computes, but not as the product the user most likely meant.
    for (const EntryField field : ombrix::ImplicitProductFields(entry))
        html += QStringLiteral("<div style='color:#b05000'>") +
                Q(ombrix::ImplicitProductWarning(NameOf(field).toStdString())).toHtmlEscaped() +
                QStringLiteral("</div>");
    LabelPreview->setText(html);
}

bool TFormAddModifyFormula::ShareRequested() const
{
    return CheckBoxShare->isChecked();
}

QString TFormAddModifyFormula::Memo() const
{
    return EditMemo->text();
}

QString TFormAddModifyFormula::Source() const
{
    return EditFormulaSourth->text();
}

QStringList TFormAddModifyFormula::Attachments() const
{
    QStringList paths;
    for (int i = 0; i < ListBoxAboutFiles->count(); ++i)
        paths.append(ListBoxAboutFiles->item(i)->data(Qt::UserRole).toString());
    return paths;
}
