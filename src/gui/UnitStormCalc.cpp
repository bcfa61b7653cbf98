// The main window: creation, lifecycle and the parameter layout of the four calculation modes.
#include "UnitStormCalc.h"
#include "GuiText.h"

#include "DetailCalcPanel.h"
#include "DropDownComboBox.h"
#include "catalogue/StormCatalogue.h"
#include "hydraulics/ModeDefaults.h"
#include "storage/AtomicFile.h"
#include "storage/Paths.h"
#include "storage/Resources.h"
#include "storage/TempDatabase.h"

#include "Version.h"
#include "services/MessageService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/// Draws each item of a list on one line, centred (the return-period list).
class CentredItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

/// The pixel height of the parameter rows; the grid spacing between rows is 6.
constexpr int RowHeight = 25;

template <typename T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QToolButton* NameButton(QWidget* parent, const char* name, int tag, const QString& caption)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(caption);
    button->setAutoRaise(true); // flat: a frame only while the mouse is over it
    button->setProperty("Tag", tag);
    button->setFixedHeight(RowHeight);
    button->setMinimumWidth(105);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QLineEdit* ValueEdit(QWidget* parent, const char* name, const QString& text, const QString& placeholder)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setText(text);
    edit->setPlaceholderText(placeholder);
    edit->setAlignment(Qt::AlignCenter);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setFixedHeight(RowHeight);
    // Only digits and the decimal point get through; everything else typed is dropped.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    return edit;
}

/// The program's font at 9 points.
QFont WindowFont()
{
    return QFont(ProgramFontFamily(), 9);
}

} // namespace

bool LoadQtChineseTexts()
{
    // Once per application: the translator lives as long as the application object.
    auto* const existing = qApp->findChild<QTranslator*>(QStringLiteral("QtChineseTexts"));
    if (existing)
        return true;
    auto* translator = new QTranslator(qApp);
    translator->setObjectName(QStringLiteral("QtChineseTexts"));
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void SetUpApplication()
{
    // No display name: Qt would append it ("title — name") to the title of every window and message box.
    // The task bar shows the main window's caption, which names the maker.
    QApplication::setApplicationName(QStringLiteral("Ombrix"));
    QApplication::setFont(WindowFont());
    // The program speaks Chinese whatever the system's language: Qt's own buttons, dialogs and menus too.
    LoadQtChineseTexts();
}

TFormStormCalc::TFormStormCalc(const StormCalcEnvironment& environment, MessageService& messages, QWidget* parent)
    : QMainWindow(parent), environment_(environment), messages_(messages)
{
    setObjectName(QStringLiteral("TFormStormCalc"));
    FormCreate();
}

TFormStormCalc::~TFormStormCalc()
{
    FormDestroy();
}

void TFormStormCalc::FormCreate()
{
    IsLoading = true;
    // The per-user folder, created with its parents; the settings live there.
    QDir().mkpath(environment_.profileDir);
    ombrix::InstallDeliveredPictures(environment_.appDir.toStdString());
    setWindowTitle(QStringLiteral("Ombrix (%1)").arg(QString::fromUtf8(ombrix::MakerWebAddress)));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* central = Named(new QWidget(this), "ClientArea");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    BuildGroupBox1();
    BuildGroupBox2();
    GroupBox1->setParent(central);
    GroupBox2->setParent(central);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);
    setCentralWidget(central);
    BuildMenus();
    BuildFormulaMenus();
    BuildMaintenanceMenus();
    BuildRainfallTools();
    BuildReportMenus();
    ConnectHandlers();
    ConnectNameButtons();
    resize(459, 591 + menuBar()->sizeHint().height());
    // In the centre of the screen; on a screen lower than the window its top edge stays on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), available);
        placed.moveTop(std::max(placed.top(), available.top()));
        move(placed.topLeft());
    }
    RestoreWindowGeometry();

    // Every run writes the shipped database to a fresh temporary file. Without it the window stays
    // without catalogue (pickers disabled) until the user closes it.
    try {
        if (environment_.catalogueFile.isEmpty()) {
            dbFile_ = std::make_unique<ombrix::TempDatabaseFile>(ombrix::FindResource("STORM"));
        } else {
            const std::string bytes = ombrix::ReadFileBytes(environment_.catalogueFile.toStdString());
            dbFile_ = std::make_unique<ombrix::TempDatabaseFile>(
                std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        }
    } catch (const std::exception& e) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QString::fromStdString(e.what()),
                              MessageService::Icon::Error);
        return;
    }
    startupScheduled_ = true; // StartupOnIdle runs after the first paint
}

QString TFormStormCalc::DbFile() const
{
    return dbFile_ ? QString::fromStdString(dbFile_->Path()) : QString();
}

void TFormStormCalc::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (startupScheduled_) {
        startupScheduled_ = false;
        QTimer::singleShot(0, this, &TFormStormCalc::StartupOnIdle);
    }
}

void TFormStormCalc::FormDestroy()
{
    catalogue_.reset(); // closes the database connection
    // Settings are written only by a run that applied them: a run that never got its catalogue must
    // not overwrite the user's settings with empty pickers.
    if (startupFinished_ && !terminated_) {
        try {
            SaveOptions();
        } catch (const std::exception&) {
            // Only this run's settings are lost; the shutdown goes on.
        }
    }
    dbFile_.reset(); // deletes DbFile
}

void TFormStormCalc::Terminate()
{
    terminated_ = true;
    close();
    QCoreApplication::exit(1);
}

void TFormStormCalc::BuildMenus()
{
    menu_File = Named(menuBar()->addMenu(QStringLiteral("文件(&F)")), "menu_File");
    QAction* pipeInfoAction = menu_File->addAction(QStringLiteral("编辑管道参数"));
    pipeInfoAction->setObjectName(QStringLiteral("menu_PipeInfo"));
    connect(pipeInfoAction, &QAction::triggered, this, &TFormStormCalc::menu_PipeInfoClick);
    menu_File->addSeparator();
    QAction* exitAction = menu_File->addAction(QStringLiteral("退出"));
    exitAction->setObjectName(QStringLiteral("Menu_Exit"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    menu_Tools = Named(menuBar()->addMenu(QStringLiteral("工具(&T)")), "menu_Tools");
    const std::pair<const char*, const char*> tools[] = {{"N12", "雨水管优化计算"}, {"N13", "矩形明沟计算"}};
    int tag = 1;
    for (const auto& [name, caption] : tools) {
        QAction* action = menu_Tools->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setProperty("Tag", tag);
        connect(action, &QAction::triggered, this, [this, tag] { SmallToolClick(tag); });
        ++tag;
    }
    BuildInfoMenus();
}

void TFormStormCalc::BuildGroupBox1()
{
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    GroupBox1->setFixedHeight(141);
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 6, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // Row 0: the two pickers.
    auto* pickers = new QHBoxLayout;
    Label2 = Named(new QLabel(QStringLiteral("省/直辖市："), GroupBox1), "Label2");
    cbb_Province = Named(new DropDownComboBox(GroupBox1), "cbb_Province");
    Label3 = Named(new QLabel(QStringLiteral("市/地："), GroupBox1), "Label3");
    cbb_City = Named(new DropDownComboBox(GroupBox1), "cbb_City");
    for (QComboBox* picker : {cbb_Province, cbb_City}) {
        picker->setEditable(true);
        picker->setInsertPolicy(QComboBox::NoInsert);
        picker->setToolTip(QStringLiteral("输入首字母搜索"));
        picker->setAttribute(Qt::WA_InputMethodEnabled, false);
        picker->setEnabled(false);     // until the catalogue is loaded
        picker->setCompleter(nullptr); // the initial-letter search replaces completion
        picker->setFixedHeight(RowHeight);
    }
    cbb_Province->setFixedWidth(105);
    cbb_City->setMinimumWidth(120);
    cbb_City->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbb_City->setMinimumContentsLength(8);
    pickers->addWidget(Label2);
    pickers->addWidget(cbb_Province);
    pickers->addSpacing(6);
    pickers->addWidget(Label3);
    pickers->addWidget(cbb_City, 1);
    buttonAdd = Named(new QPushButton(QStringLiteral("添加"), GroupBox1), "buttonAdd");
    buttonAdd->setProperty("Tag", 1);
    ButtonModify = Named(new QPushButton(QStringLiteral("修改"), GroupBox1), "ButtonModify");
    ButtonModify->setProperty("Tag", 2);
    for (QPushButton* button : {buttonAdd, ButtonModify}) {
        button->setFixedSize(44, RowHeight);
        pickers->addWidget(button);
    }
    grid->addLayout(pickers, 0, 0, 1, 2);

    // Rows 1–3, left: the formula list and the option; right: the typeset formula.
    LabelFormulaTitle = Named(new QLabel(QStringLiteral("暴雨强度："), GroupBox1), "LabelFormulaTitle");
    ComboBoxFormulaInCity = Named(new QComboBox(GroupBox1), "ComboBoxFormulaInCity");
    ComboBoxFormulaInCity->addItem(QStringLiteral("公式一"));
    ComboBoxFormulaInCity->setFixedWidth(168);
    ComboBoxFormulaInCity->view()->setMinimumWidth(320); // long titles readable when dropped down
    ComboBoxFormulaInCity->setFixedHeight(RowHeight);
    chk_ShowMainFOnly =
        Named(new QCheckBox(QStringLiteral("总公式优先，取消自动选择"), GroupBox1), "chk_ShowMainFOnly");
    chk_ShowMainFOnly->setToolTip(QStringLiteral("优先显示主公式，取消根据P-t自动选择"));
    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    left->addWidget(LabelFormulaTitle);
    left->addWidget(ComboBoxFormulaInCity);
    left->addWidget(chk_ShowMainFOnly);
    grid->addLayout(left, 1, 0);

    PanelFormula = Named(new QFrame(GroupBox1), "PanelFormula");
    auto* formula = new QHBoxLayout(PanelFormula);
    formula->setContentsMargins(0, 0, 0, 0);
    formula->setSpacing(0);
    LabelFormulaLeft = Named(new QLabel(QStringLiteral("i = "), PanelFormula), "LabelFormulaLeft");
    PanelMid = Named(new QWidget(PanelFormula), "PanelMid");
    auto* mid = new QVBoxLayout(PanelMid);
    mid->setContentsMargins(0, 0, 0, 0);
    mid->setSpacing(0);
    LabelFormulaTop = Named(new QLabel(QStringLiteral("2011(1+0.811lgP)"), PanelMid), "LabelFormulaTop");
    LabelFormulaTop->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    Bevel1 = Named(new QFrame(PanelMid), "Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFixedHeight(2);
    PanelBottom = Named(new QWidget(PanelMid), "PanelBottom");
    auto* bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    LabelFormulaBottom1 = Named(new QLabel(QStringLiteral("(t+8)"), PanelBottom), "LabelFormulaBottom1");
    LabelFormulaBottom1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LabelFormulaBottom2 = Named(new QLabel(QStringLiteral("0.711"), PanelBottom), "LabelFormulaBottom2");
    LabelFormulaBottom2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The denominator takes its width first (up to its maximum), the exponent the rest.
    LabelFormulaBottom1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bottom->addWidget(LabelFormulaBottom1, 1000);
    bottom->addWidget(LabelFormulaBottom2, 1);
    mid->addWidget(LabelFormulaTop, 1);
    mid->addWidget(Bevel1);
    mid->addWidget(PanelBottom, 1);
    LabelFormulaRight = Named(new QLabel(QStringLiteral("L/s.ha"), PanelFormula), "LabelFormulaRight");
    PanelFormulaCaption = Named(new QLabel(PanelFormula), "PanelFormulaCaption");
    PanelFormulaCaption->setAlignment(Qt::AlignCenter);
    PanelFormulaCaption->hide();
    formula->addWidget(PanelFormulaCaption, 1);
    formula->addWidget(LabelFormulaLeft);
    formula->addWidget(PanelMid, 1);
    formula->addWidget(LabelFormulaRight);
    // What the panel shows until the first formula is typeset (the labels are refilled from it).
    shownTexts_.symbol = LabelFormulaLeft->text().toStdString();
    shownTexts_.numerator = LabelFormulaTop->text().toStdString();
    shownTexts_.denominator = LabelFormulaBottom1->text().toStdString();
    shownTexts_.exponent = LabelFormulaBottom2->text().toStdString();
    shownTexts_.unit = LabelFormulaRight->text().toStdString();
    grid->addWidget(PanelFormula, 1, 1);

    Label_Notice = Named(new QLabel(QStringLiteral("出处："), GroupBox1), "Label_Notice");
    Label_Notice->setFixedHeight(20);
    // A long source is cut at the window's edge (its tool tip holds all of it); it never widens the window.
    Label_Notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    grid->addWidget(Label_Notice, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

void TFormStormCalc::BuildGroupBox2()
{
    GroupBox2 = Named(new QGroupBox(this), "GroupBox2");
    auto* outer = new QVBoxLayout(GroupBox2);
    outer->setContentsMargins(8, 6, 8, 6);
    outer->setSpacing(6);

    auto* modes = new QHBoxLayout;
    const char* const names[4] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"};
    const char* const captions[4] = {"屋面单斗重力流", "屋面多斗重力流", "室外估算", "室外详算"};
    QRadioButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = Named(new QRadioButton(QString::fromUtf8(captions[i]), GroupBox2), names[i]);
        buttons[i]->setProperty("Tag", i + 1);
        modes->addWidget(buttons[i]);
        // A click runs the handler only when it changed the check: clicking the mode already chosen
        // resets nothing. Code that checks a button calls RadioButton1Click itself.
        connect(buttons[i], &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                modeToggled_ = true;
        });
        connect(buttons[i], &QRadioButton::clicked, this, [this, button = buttons[i]] {
            if (modeToggled_)
                RadioButton1Click(button);
        });
    }
    RadioButton1 = buttons[0];
    RadioButton2 = buttons[1];
    RadioButton3 = buttons[2];
    RadioButton4 = buttons[3];
    outer->addLayout(modes);
    Bevel2 = Named(new QFrame(GroupBox2), "Bevel2");
    Bevel2->setFrameShape(QFrame::HLine);
    outer->addWidget(Bevel2);

    btn_RepeatYear = NameButton(GroupBox2, "btn_RepeatYear", 1, QStringLiteral("重现期P(年)："));
    EditRepeatYear = ValueEdit(GroupBox2, "EditRepeatYear", QStringLiteral("5"), QStringLiteral("重现期P"));
    ComboBoxRepeatYear = Named(new QComboBox(GroupBox2), "ComboBoxRepeatYear");
    ComboBoxRepeatYear->setMaxVisibleItems(10);
    ComboBoxRepeatYear->setItemDelegate(new CentredItemDelegate(ComboBoxRepeatYear));
    ComboBoxRepeatYear->setFixedHeight(RowHeight);
    ComboBoxRepeatYear->hide();
    btn_StormTime = NameButton(GroupBox2, "btn_StormTime", 2, QStringLiteral("降雨历时t(分钟)："));
    EditStormTime = ValueEdit(GroupBox2, "EditStormTime", QStringLiteral("5"), QStringLiteral("输入暴雨历时t"));
    btn_FlowArea = NameButton(GroupBox2, "btn_FlowArea", 4, QStringLiteral("汇水面积F(m²)："));
    EditFlowArea = ValueEdit(GroupBox2, "EditFlowArea", QStringLiteral("500"), QStringLiteral("汇水面积F"));
    btn_RunoffCoefficient = NameButton(GroupBox2, "btn_RunoffCoefficient", 5, QStringLiteral("综合径流系数ψ："));
    EditRunoffCoefficient =
        ValueEdit(GroupBox2, "EditRunoffCoefficient", QStringLiteral("0.65"), QStringLiteral("综合径流系数ψ"));
    btn_HengGuanPoDu = NameButton(GroupBox2, "btn_HengGuanPoDu", 7, QStringLiteral("排出管坡度(‰)："));
    EditHengGuanPoDu = ValueEdit(GroupBox2, "EditHengGuanPoDu", QStringLiteral("10"), QStringLiteral("排出管坡度"));
    btn_CalcAreaNum = NameButton(GroupBox2, "btn_CalcAreaNum", 6, QStringLiteral("管道数量n："));
    EditPipeNum = ValueEdit(GroupBox2, "EditPipeNum", QStringLiteral("1"), QStringLiteral("管道数量n"));
    btn_Pipe = NameButton(GroupBox2, "btn_Pipe", 8, QStringLiteral("管道材质："));
    cbb_Pipe = Named(new QComboBox(GroupBox2), "cbb_Pipe");
    cbb_Pipe->setFixedHeight(RowHeight);
    // Long material names must not widen the window: the list shows them in full when dropped down.
    cbb_Pipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbb_Pipe->setMinimumContentsLength(10);
    chk_CalcByInner = Named(new QCheckBox(QStringLiteral("按内径计算"), GroupBox2), "chk_CalcByInner");
    btn_FlowK = NameButton(GroupBox2, "btn_FlowK", 3, QStringLiteral("流量校正系数k："));
    EditFlowK = ValueEdit(GroupBox2, "EditFlowK", QStringLiteral("1"), QStringLiteral("流量矫正系数k"));
    btn_XuanDiaoGuanPoDu = NameButton(GroupBox2, "btn_XuanDiaoGuanPoDu", 7, QStringLiteral("悬吊管坡度(‰)："));
    EditXuanDiaoGuanPoDu =
        ValueEdit(GroupBox2, "EditXuanDiaoGuanPoDu", QStringLiteral("10"), QStringLiteral("悬吊管坡度"));

    parameterGrid_ = new QGridLayout;
    parameterGrid_->setHorizontalSpacing(6);
    parameterGrid_->setVerticalSpacing(6);
    parameterGrid_->setColumnStretch(1, 1);
    outer->addLayout(parameterGrid_);

    Memo_Result = Named(new QPlainTextEdit(GroupBox2), "Memo_Result");
    Memo_Result->setReadOnly(true);
    // Lines wrap at the result box's width: only the vertical scroll bar.
    Memo_Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo_Result->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo_Result->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo_Result->setContentsMargins(6, 0, 6, 6);
    outer->addWidget(Memo_Result, 1);
    BuildCalcDetailPanel();
    outer->addWidget(Panel_CalcDetail, 1);
    Panel_CalcDetail->hide();

    PlaceParameterRows(1);
}

int TFormStormCalc::CurrentMode() const
{
    const QRadioButton* buttons[4] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    for (const QRadioButton* button : buttons)
        if (button && button->isChecked())
            return button->property("Tag").toInt();
    return 0;
}

void TFormStormCalc::PlaceParameterRows(int mode)
{
    // Take everything out, then put back what the mode shows. Columns: 0 left name, 1 left value,
    // 2 right name, 3 right value. The right column keeps its width; the left values stretch.
    QWidget* all[] = {btn_RepeatYear,
                      EditRepeatYear,
                      ComboBoxRepeatYear,
                      btn_StormTime,
                      EditStormTime,
                      btn_FlowArea,
                      EditFlowArea,
                      btn_RunoffCoefficient,
                      EditRunoffCoefficient,
                      btn_HengGuanPoDu,
                      EditHengGuanPoDu,
                      btn_CalcAreaNum,
                      EditPipeNum,
                      btn_Pipe,
                      cbb_Pipe,
                      chk_CalcByInner,
                      btn_FlowK,
                      EditFlowK,
                      btn_XuanDiaoGuanPoDu,
                      EditXuanDiaoGuanPoDu};
    for (QWidget* widget : all)
        parameterGrid_->removeWidget(widget);

    auto place = [this](QWidget* widget, int row, int column, int span = 1) {
        parameterGrid_->addWidget(widget, row, column, 1, span);
    };
    place(btn_RepeatYear, 0, 0);
    place(EditRepeatYear, 0, 1);
    place(ComboBoxRepeatYear, 0, 1);
    place(btn_StormTime, 0, 2);
    place(EditStormTime, 0, 3);
    if (mode == 4) {
        place(btn_Pipe, 1, 0);
        place(cbb_Pipe, 1, 1, 2);
        place(chk_CalcByInner, 1, 3);
        place(btn_HengGuanPoDu, 2, 0);
        place(EditHengGuanPoDu, 2, 1);
        // The hidden pairs keep a place so that their texts survive and the grid stays stable.
        place(btn_FlowArea, 3, 0);
        place(EditFlowArea, 3, 1);
        place(btn_RunoffCoefficient, 3, 2);
        place(EditRunoffCoefficient, 3, 3);
        place(btn_CalcAreaNum, 4, 2);
        place(EditPipeNum, 4, 3);
        place(btn_FlowK, 5, 0);
        place(EditFlowK, 5, 1);
        place(btn_XuanDiaoGuanPoDu, 5, 2);
        place(EditXuanDiaoGuanPoDu, 5, 3);
        return;
    }
    place(btn_FlowArea, 1, 0);
    place(EditFlowArea, 1, 1);
    place(btn_RunoffCoefficient, 1, 2);
    place(EditRunoffCoefficient, 1, 3);
    place(btn_HengGuanPoDu, 2, 0);
    place(EditHengGuanPoDu, 2, 1);
    place(btn_CalcAreaNum, 2, 2);
    place(EditPipeNum, 2, 3);
    place(btn_Pipe, 3, 0);
    place(cbb_Pipe, 3, 1, 2); // reaches the right edge of the duration's name button
    place(chk_CalcByInner, 3, 3);
    place(btn_FlowK, 4, 0);
    place(EditFlowK, 4, 1);
    place(btn_XuanDiaoGuanPoDu, 4, 2);
    place(EditXuanDiaoGuanPoDu, 4, 3);
}

void TFormStormCalc::RadioButton1Click(QRadioButton* sender)
{
    modeToggled_ = false;
    const int mode = sender ? sender->property("Tag").toInt() : 0;
    if (mode < 1 || mode > 4)
        return;

    PlaceParameterRows(mode);

    // What every mode shows, then the mode's own differences.
    for (QWidget* widget :
         {static_cast<QWidget*>(btn_RepeatYear), static_cast<QWidget*>(btn_FlowArea),
          static_cast<QWidget*>(EditFlowArea), static_cast<QWidget*>(btn_RunoffCoefficient),
          static_cast<QWidget*>(EditRunoffCoefficient), static_cast<QWidget*>(btn_HengGuanPoDu),
          static_cast<QWidget*>(EditHengGuanPoDu), static_cast<QWidget*>(btn_CalcAreaNum),
          static_cast<QWidget*>(EditPipeNum), static_cast<QWidget*>(btn_Pipe), static_cast<QWidget*>(cbb_Pipe),
          static_cast<QWidget*>(chk_CalcByInner), static_cast<QWidget*>(btn_FlowK), static_cast<QWidget*>(EditFlowK),
          static_cast<QWidget*>(btn_StormTime), static_cast<QWidget*>(EditStormTime),
          static_cast<QWidget*>(btn_XuanDiaoGuanPoDu), static_cast<QWidget*>(EditXuanDiaoGuanPoDu)})
        widget->show();
    if (!ComboBoxRepeatYear->isVisible())
        EditRepeatYear->show();
    btn_StormTime->setText(QStringLiteral("降雨历时t(分钟)："));
    btn_HengGuanPoDu->setText(QStringLiteral("排出管坡度(‰)："));
    btn_Pipe->setText(QStringLiteral("管道材质："));
    Panel_CalcDetail->hide();
    Memo_Result->show();

    auto selectPipe = [this](int index) {
        // Set without running the picker's change handler; a shorter list keeps its selection.
        if (index < cbb_Pipe->count()) {
            const QSignalBlocker blocker(cbb_Pipe);
            cbb_Pipe->setCurrentIndex(index);
        }
    };

    switch (mode) {
    case 1:
    case 2:
        if (mode != 2) {
            btn_XuanDiaoGuanPoDu->hide();
            EditXuanDiaoGuanPoDu->hide();
        }
        break;
    case 3:
        btn_HengGuanPoDu->setText(QStringLiteral("管道坡度(‰)"));
        btn_XuanDiaoGuanPoDu->hide();
        EditXuanDiaoGuanPoDu->hide();
        btn_FlowK->hide();
        EditFlowK->hide();
        break;
    case 4:
        for (QWidget* widget :
             {static_cast<QWidget*>(btn_FlowArea), static_cast<QWidget*>(EditFlowArea),
              static_cast<QWidget*>(btn_RunoffCoefficient), static_cast<QWidget*>(EditRunoffCoefficient),
              static_cast<QWidget*>(btn_CalcAreaNum), static_cast<QWidget*>(EditPipeNum),
              static_cast<QWidget*>(btn_XuanDiaoGuanPoDu), static_cast<QWidget*>(EditXuanDiaoGuanPoDu),
              static_cast<QWidget*>(btn_FlowK), static_cast<QWidget*>(EditFlowK)})
            widget->hide();
        btn_StormTime->setText(QStringLiteral("地面集水t1(分钟)"));
        btn_Pipe->setText(QStringLiteral("默认管道材质："));
        btn_HengGuanPoDu->setText(QStringLiteral("默认坡度(‰)："));
        Memo_Result->hide();
        Panel_CalcDetail->show();
        break;
    default:
        break;
    }
    // The mode's texts; a field it leaves out keeps its text.
    const ombrix::ModeDefaults& defaults = ombrix::DefaultsOfMode(mode);
    const auto setText = [](QLineEdit* edit, const char* text) {
        if (text)
            edit->setText(QString::fromUtf8(text));
    };
    setText(EditRepeatYear, defaults.P);
    setText(EditStormTime, defaults.t);
    setText(EditRunoffCoefficient, defaults.psi);
    setText(EditHengGuanPoDu, defaults.slope);
    setText(EditPipeNum, defaults.pipes);
    setText(EditFlowK, defaults.k);
    setText(EditXuanDiaoGuanPoDu, defaults.hangSlope);
    selectPipe(static_cast<int>(defaults.material));
    {
        // For a city that takes P from its list the list must show the P now in the edit, the one that
        // is computed, or nothing when it has no such entry.
        const QSignalBlocker blocker(ComboBoxRepeatYear);
        ComboBoxRepeatYear->setCurrentIndex(ComboBoxRepeatYear->findText(EditRepeatYear->text(), Qt::MatchExactly));
    }
    FormResize();
    MyCalcFuncMain();
}

void TFormStormCalc::FormResize()
{
    // The lower area fills the group box below the parameter rows through the layout; nothing to
    // compute by hand here. Kept as the one place a mode-dependent resize rule would go.
}

void TFormStormCalc::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}
