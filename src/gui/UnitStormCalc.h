// The main window: province and city pickers, the formula, the calculation inputs and the result.
#pragma once

#include "catalogue/CityFormulaSet.h"
#include "catalogue/FormulaChoice.h"
#include "catalogue/FormulaObject.h"
#include "detailcalc/DetailSheet.h"
#include "formula/FormulaText.h"
#include "hydraulics/AllData.h"
#include "hydraulics/MainCalculation.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <string>

namespace ombrix {
class IniFile;
class StormCatalogue;
class TempDatabaseFile;
} // namespace ombrix

class DetailCalcHost;
class DetailCalcPanel;
class DropDownComboBox;
class TFormAbout;
class TFormAreaDefine;
class TFormMyHint;
class TFormPipeInfo;
struct UpdateEnvironment;
class QAction;
class QCompleter;
class QStringListModel;

class MessageService;
class TFormAddModifyFormula;
class TFormRainfallCharts;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

/// Where the program's files are. The executable passes the real folders; tests pass temporary ones.
/// The per-run database file is written to the system's temporary folder (TMPDIR where it is set).
struct StormCalcEnvironment
{
    QString appDir;     ///< folder of the executable, ending with a separator
    QString profileDir; ///< per-user settings folder, ending with a separator
    /// A catalogue database to use instead of the one built into the program (tests); empty: built-in.
    QString catalogueFile;
};

/// The settings of the whole application: its name, the windows' font ("微软雅黑" where it is
/// installed, else a Noto CJK face, at 9 points) and Qt's own texts in Chinese. Called once, after the
/// application object is made.
void SetUpApplication();

/// Installs Qt's Chinese translations (buttons of message boxes, file dialogs, edit menus); false when
/// they are not installed on this system. Installing twice keeps one translator.
bool LoadQtChineseTexts();

class TFormStormCalc : public QMainWindow
{
    Q_OBJECT

public:
    TFormStormCalc(const StormCalcEnvironment& environment, MessageService& messages, QWidget* parent = nullptr);
    ~TFormStormCalc() override;

    /// The calculation mode: the Tag (1–4) of the checked radio button, 0 when none is checked.
    int CurrentMode() const;

    /// The deferred start-up: catalogue, pipe materials, mode 1, first calculation, saved settings.
    /// Runs once, after the window's first paint.
    void StartupOnIdle();
    /// The one entry point of every calculation of the window.
    void MyCalcFuncMain();
    /// The user changed the text of a numeric field (typing, deleting, pasting): recalculate. An error
    /// of that calculation is shown in the balloon at the field, so that typing is never cut off by a
    /// message box; a key that changes nothing (the release of the Enter that closed a box) does nothing.
    void FieldEdited(QLineEdit* edit);

    // Pickers and the formula list. `itemChosen` false: the user is typing in the picker.
    void cbb_ProvinceChange(bool itemChosen = true);
    void cbb_ProvinceDropDown();
    void LoadCityList(const QString& province);
    void cbb_CityChange(bool itemChosen = true);
    void cbb_CityDropDown();
    void ComboBoxFormulaInCityChange();
    void chk_ShowMainFOnlyClick();
    /// The user left a picker without choosing from a search (Esc, or the focus went elsewhere): the
    /// picker shows its full list and the name chosen before again, the one whose data are loaded.
    void AbandonSearch(QComboBox* picker);
    void ComboBoxRepeatYearChange();
    void LoadPipeMaterials();

    void SaveOptions();
    void LoadOptions();
    QString OptionsFile() const;

    bool StartupFinished() const { return startupFinished_; }
    /// The program was ended by a start-up failure (missing or foreign database).
    bool Terminated() const { return terminated_; }
    /// The per-run database file; empty when it could not be written.
    QString DbFile() const;
    const ombrix::StormCatalogue* Catalogue() const { return catalogue_.get(); }
    QString CurrentProvince;
    QString CurrentCity;
    std::string CalcProcessText;
    ombrix::TFormulaObject WorkFormula;
    /// An entry of the city's formula set or WorkFormula; owns nothing.
    ombrix::TFormulaObject* CurrentFormula = nullptr;

    /// Lays the parameter area out for the mode of `sender` (one of the four radio buttons), sets the
    /// mode's captions and default values, then recalculates.
    void RadioButton1Click(QRadioButton* sender);

    /// Places the typeset texts in the formula panel; the denominator and exponent are centred together
    /// under the bar, powers inside a text are raised, and long texts are drawn smaller so that they fit
    /// the panel's width.
    void ShowFormulaTexts(const ombrix::FormulaTexts& texts);
    /// Saves the typeset formula as a picture; `tag` 1 BMP, 2 JPG, 3 PNG chooses the preset type.
    void BMP1Click(int tag);
    /// 编辑 → 输出计算书PDF: the calculation text of modes 1–3 as a PDF calculation sheet, saved under a
    /// chosen name and opened.
    void mni_CalcSheetPdfClick();

    /// The font family of the window's texts and pictures.
    QString FormulaFontFamily() const;

    // The user's own formulas.
    /// Add (`tag` 1) or modify (`tag` 2) a formula in the dialog; saves, shares when asked, reloads the
    /// catalogue and selects the formula.
    void buttonAddClick(int tag);
    /// Deletes the formula of the list's selected entry (a shipped one is hidden), after asking.
    void Menu_DelCurrentFormulaClick();
    /// Imports a table of formulas (CSV or xlsx) after showing every row's check.
    void Menu_ImportFormulasClick();
    /// Exports the user's own formulas (`cityOnly` false) or the current city's formulas as CSV.
    void Menu_ExportFormulasClick(bool cityOnly);
    /// The share step after a saved formula: package, upload, the service's answer.
    void ShareFormula(const QString& memo, const QString& source, const QStringList& attachments);
    /// The dialog, created on first use.
    TFormAddModifyFormula* FormAddModifyFormula() const { return formAddModifyFormula_; }
    /// The tools menu: tag 1 the rain pipe tool, tag 2 the rectangular ditch tool, each created for one
    /// modal use and freed when it closes.
    void SmallToolClick(int tag);
    /// 文件 → 编辑管道参数: the pipe parameter editor, created on first use and kept, unsaved edits and
    /// all, until the main window closes.
    void menu_PipeInfoClick();
    /// The full path of the custom pipe file in the program folder.
    QString CustomPipeFile() const;
    /// The pipe parameter editor once it has been opened; null before.
    TFormPipeInfo* FormPipeInfo = nullptr;

    /// The calculation record: inputs and results of the last calculation.
    ombrix::TAllData AllData;

    // Help, update and the information windows.
    void Menu_UpdateClick();
    void Menu_AboutClick();
    void Menu_help1Click();
    void Menu_AddQQClick();
    void menu_ShowAreaDefineClick();
    /// Finds and shows the area picture of the province and city, or hides the area window; true when found.
    bool ShowAreaDefine(const QString& province, const QString& city);
    /// Keeps a visible area window against the main window's right edge.
    void WMMOVE();
    /// Opens the explanation picture of a parameter-name button (its Tag) in the picture window.
    void btn_RepeatYearClick(QToolButton* sender);
    TFormAbout* FormAbout() const { return formAbout_; }
    TFormAreaDefine* FormAreaDefine() const;
    TFormMyHint* FormMyHint() const { return formMyHint_; }
    /// How the update is done; tests replace the hand-over to the new program.
    std::function<void(UpdateEnvironment&)> adjustUpdate;
    /// Opens the rainfall charts (IDF curves, design storm) for the city and formula in use; null when
    /// no city is loaded (the user is told so).
    TFormRainfallCharts* OpenRainfallCharts();

protected:
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    /// Ends the program after a start-up failure.
    void Terminate();
    void ConnectHandlers();
    void LoadOptionsCatalogue(const ombrix::IniFile& ini);
    /// The settings file could not be read: offers to set it aside under a dated name and go on with
    /// the defaults. True when it was set aside.
    bool OfferToSetAsideSettings(const QString& error);
    /// Places and sizes the window as the settings file remembers it, when that fits on a screen.
    void RestoreWindowGeometry();
    /// The edit of a numeric input, and the control that shows it (the return-period list stands in for
    /// its edit for cities with a list of return periods).
    QLineEdit* FieldEdit(ombrix::InputField field) const;
    QWidget* FieldAnchor(ombrix::InputField field) const;
    void RefillPicker(QComboBox* picker, const std::vector<std::string>& names);
    void SearchPicker(QComboBox* picker, QCompleter* completer, const std::vector<std::string>& names,
                      const QString& typed);
    void ApplyCityFormulaSet(const ombrix::CityFormulaSet& set);
    void ClearFormulaArea();
    void ApplyChoice(const ombrix::FormulaChoiceResult& result);
    void ShowError(const QString& message);
    /// Shows CalcProcessText in the result box (Memo_Result).
    void ShowCalcProcessText();
    /// The formula of the formula list's selected item, or null (automatic entry, nothing selected).
    ombrix::TFormulaObject* SelectedListFormula();
    bool ShowAreaDefineChecked() const { return showAreaDefine_; }
    void SetShowAreaDefineChecked(bool checked);
    void BuildInfoMenus();
    void ConnectNameButtons();
    void BuildMenus();
    void BuildGroupBox1();
    void BuildGroupBox2();
    void BuildCalcDetailPanel();
    void FormResize();
    void PanelFormulaResize();
    void BuildFormulaMenus();
    void BuildReportMenus();
    /// The segment table with the head of its calculation sheet, as 输出结果 and 输出PDF write it.
    ombrix::DetailSheet DetailReportSheet(const ombrix::SegmentTable& table) const;
    /// Where the formula of a calculation comes from: the city's set, its automatic choice unless the
    /// user asked for the main formula only, the list's selected formula, the tabulated intensities.
    ombrix::FormulaSource CurrentFormulaSource();
    void BuildMaintenanceMenus();
    /// Reads the custom formula file again and selects `province`, `city` and the formula numbered `id`
    /// as far as they are found.
    void ReloadAndSelect(const QString& province, const QString& city, const QString& id);
    /// The main window's custom formula file, read afresh.
    std::string CustomFormulaPath() const;
    /// The 工具 menu's rainfall charts item and the button beside the formula panel.
    void BuildRainfallTools();
    /// Puts the parameter rows into the grid for `mode`: which pair stands in which row and column.
    void PlaceParameterRows(int mode);

public:
    // Controls, named as the program's help and settings refer to them; tests find them by objectName.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    DropDownComboBox* cbb_Province = nullptr;
    QLabel* Label3 = nullptr;
    DropDownComboBox* cbb_City = nullptr;
    QLabel* LabelFormulaTitle = nullptr;
    QComboBox* ComboBoxFormulaInCity = nullptr;
    QFrame* PanelFormula = nullptr;
    QLabel* LabelFormulaLeft = nullptr;
    QWidget* PanelMid = nullptr;
    QLabel* LabelFormulaTop = nullptr;
    QFrame* Bevel1 = nullptr;
    QWidget* PanelBottom = nullptr;
    QLabel* LabelFormulaBottom1 = nullptr;
    QLabel* LabelFormulaBottom2 = nullptr;
    QLabel* LabelFormulaRight = nullptr;
    QLabel* PanelFormulaCaption = nullptr; ///< the panel's own caption, shown when no formula is typeset
    QCheckBox* chk_ShowMainFOnly = nullptr;
    QLabel* Label_Notice = nullptr;

    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QFrame* Bevel2 = nullptr;
    QToolButton* btn_RepeatYear = nullptr;
    QLineEdit* EditRepeatYear = nullptr;
    QComboBox* ComboBoxRepeatYear = nullptr;
    QToolButton* btn_StormTime = nullptr;
    QLineEdit* EditStormTime = nullptr;
    QToolButton* btn_FlowArea = nullptr;
    QLineEdit* EditFlowArea = nullptr;
    QToolButton* btn_RunoffCoefficient = nullptr;
    QLineEdit* EditRunoffCoefficient = nullptr;
    QToolButton* btn_HengGuanPoDu = nullptr;
    QLineEdit* EditHengGuanPoDu = nullptr;
    QToolButton* btn_CalcAreaNum = nullptr;
    QLineEdit* EditPipeNum = nullptr;
    QToolButton* btn_Pipe = nullptr;
    QComboBox* cbb_Pipe = nullptr;
    QCheckBox* chk_CalcByInner = nullptr;
    QToolButton* btn_FlowK = nullptr;
    QLineEdit* EditFlowK = nullptr;
    QToolButton* btn_XuanDiaoGuanPoDu = nullptr;
    QLineEdit* EditXuanDiaoGuanPoDu = nullptr;
    QPlainTextEdit* Memo_Result = nullptr;
    /// The detailed mode's area: buttons, segment table, totals (DetailCalcPanel.h).
    DetailCalcPanel* Panel_CalcDetail = nullptr;

    QMenu* menu_File = nullptr;
    QMenu* menu_Edit = nullptr;
    QMenu* menu_Tools = nullptr;
    QMenu* menu_Help = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* menu_ShowAreaDefine = nullptr;
    QAction* Menu_help1 = nullptr;
    QAction* Menu_Update = nullptr;
    QAction* Menu_AddQQ = nullptr;
    QAction* Menu_About = nullptr;
    QPushButton* buttonAdd = nullptr;
    QPushButton* ButtonModify = nullptr;
    QAction* Menu_AddNew = nullptr;
    QAction* menu_modify = nullptr;
    QAction* menu_Del = nullptr;
    QAction* N5 = nullptr;
    QAction* Menu_DelCurrentFormula = nullptr;
    QAction* Menu_ImportFormulas = nullptr;
    QAction* Menu_ExportOwnFormulas = nullptr;
    QAction* Menu_ExportCityFormulas = nullptr;
    QAction* Menu_RainfallCharts = nullptr;
    QToolButton* btn_RainfallCharts = nullptr;

private:
    StormCalcEnvironment environment_;
    MessageService& messages_;
    QGridLayout* parameterGrid_ = nullptr;
    bool modeToggled_ = false; ///< a radio button was checked since the last mode switch
    bool startupScheduled_ = false;
    bool startupFinished_ = false;
    bool terminated_ = false;
    bool showAreaDefine_ = true;       ///< the mark of "显示适用范围图示", kept for the settings file
    QLineEdit* editedField_ = nullptr; ///< the field whose change runs the current calculation
    QString loadedProvince_;           ///< the province whose cities the city picker lists
    ombrix::FormulaTexts shownTexts_;  ///< what the formula panel shows, for the picture
    std::unique_ptr<ombrix::TempDatabaseFile> dbFile_;
    std::unique_ptr<ombrix::StormCatalogue> catalogue_;
    ombrix::CityFormulaSet citySet_;
    std::optional<ombrix::AutoChoiceRow> cityAutoChoice_;
    QCompleter* provinceCompleter_ = nullptr;
    QCompleter* cityCompleter_ = nullptr;
    TFormAbout* formAbout_ = nullptr;
    TFormMyHint* formMyHint_ = nullptr;
    QWidget* formAreaDefine_ = nullptr; ///< a TFormAreaDefine, destroyed when the menu mark is taken off
    TFormAddModifyFormula* formAddModifyFormula_ = nullptr;
    QPointer<TFormRainfallCharts> rainfallCharts_;

    /// The detailed calculation's view of this window (UnitStormCalc_detail.cpp).
    friend class StormCalcDetailHost;
    std::shared_ptr<DetailCalcHost> detailHost_;

    /// True from creation until the start-up has filled the window; calculations do nothing meanwhile.
    bool IsLoading = true;
};
