// The main window's start-up and its catalogue: province and city pickers, the formula list.
#include "DropDownComboBox.h"
#include "GuiText.h"
#include "UnitStormCalc.h"
#include "services/FieldEdits.h"
#include "services/MessageService.h"

#include "catalogue/StormCatalogue.h"
#include "storage/AtomicFile.h"
#include "storage/TempDatabase.h"
#include "text/Utf8.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringListModel>

#include <filesystem>

namespace {

QString TrimmedItem(const QComboBox* picker)
{
    const int index = picker->currentIndex();
    return index >= 0 ? picker->itemText(index).trimmed() : QString();
}

QCompleter* MakeSearchPopup(QComboBox* picker)
{
    // Shows the narrowed list under the edit while the user keeps typing in it.
    auto* completer = new QCompleter(new QStringListModel(picker), picker);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setWidget(picker->lineEdit());
    return completer;
}

} // namespace

void TFormStormCalc::ConnectHandlers()
{
    provinceCompleter_ = MakeSearchPopup(cbb_Province);
    cityCompleter_ = MakeSearchPopup(cbb_City);

    connect(cbb_Province, &QComboBox::activated, this, [this] { cbb_ProvinceChange(true); });
    connect(cbb_Province->lineEdit(), &QLineEdit::textEdited, this, [this] { cbb_ProvinceChange(false); });
    connect(cbb_Province, &DropDownComboBox::droppingDown, this, &TFormStormCalc::cbb_ProvinceDropDown);
    connect(provinceCompleter_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        const QSignalBlocker blocker(cbb_Province);
        cbb_Province->setCurrentIndex(cbb_Province->findText(name, Qt::MatchExactly));
        cbb_ProvinceChange(true);
    });

    connect(cbb_City, &QComboBox::activated, this, [this] { cbb_CityChange(true); });
    connect(cbb_City->lineEdit(), &QLineEdit::textEdited, this, [this] { cbb_CityChange(false); });
    connect(cbb_City, &DropDownComboBox::droppingDown, this, &TFormStormCalc::cbb_CityDropDown);
    connect(cityCompleter_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        const QSignalBlocker blocker(cbb_City);
        cbb_City->setCurrentIndex(cbb_City->findText(name, Qt::MatchExactly));
        cbb_CityChange(true);
    });

    connect(ComboBoxFormulaInCity, &QComboBox::activated, this, &TFormStormCalc::ComboBoxFormulaInCityChange);
    // A click or the space bar changes the option and reloads the formula set; moving the focus across
    // it (Tab) changes nothing.
    connect(chk_ShowMainFOnly, &QCheckBox::clicked, this, &TFormStormCalc::chk_ShowMainFOnlyClick);
    connect(ComboBoxRepeatYear, &QComboBox::activated, this, &TFormStormCalc::ComboBoxRepeatYearChange);

    connect(cbb_Pipe, &QComboBox::activated, this, &TFormStormCalc::MyCalcFuncMain);
    connect(chk_CalcByInner, &QCheckBox::clicked, this, &TFormStormCalc::MyCalcFuncMain);
    for (QLineEdit* edit : {EditRepeatYear, EditStormTime, EditFlowArea, EditRunoffCoefficient, EditHengGuanPoDu,
                            EditPipeNum, EditFlowK, EditXuanDiaoGuanPoDu}) {
        RecalculateOnEdit(edit, this, [this, edit] { FieldEdited(edit); });
        edit->installEventFilter(this); // a mouse press hides the balloon
    }
    for (QComboBox* picker : {static_cast<QComboBox*>(cbb_Province), static_cast<QComboBox*>(cbb_City)}) {
        picker->installEventFilter(this);
        picker->lineEdit()->installEventFilter(this);
    }
    provinceCompleter_->popup()->installEventFilter(this);
    cityCompleter_->popup()->installEventFilter(this);
}

void TFormStormCalc::StartupOnIdle()
{
    if (startupFinished_ || terminated_)
        return;
    try {
        // The catalogue: the database file of this run, its version, the custom formula file.
        if (!dbFile_ || !std::filesystem::exists(ombrix::PathFromUtf8(dbFile_->Path()))) {
            messages_.ShowMessage(this, QString::fromUtf8(ombrix::CatalogueTexts::DatabaseMissingTitle),
                                  QString::fromUtf8(ombrix::CatalogueTexts::DatabaseMissing),
                                  MessageService::Icon::Error);
            Terminate();
            return;
        }
        try {
            catalogue_ = std::make_unique<ombrix::StormCatalogue>(dbFile_->Path(), S(environment_.appDir));
        } catch (const std::exception& e) {
            ShowError(Q(e.what()));
            Terminate();
            return;
        }
        if (!catalogue_->VersionMatches()) {
            Terminate(); // a database of another program version: end without a word
            return;
        }
        catalogue_->LoadCatalogue();
        RefillPicker(cbb_Province, catalogue_->ProvinceIndex().Names());
        if (cbb_Province->count() > 0) {
            const QSignalBlocker blocker(cbb_Province);
            cbb_Province->setCurrentIndex(0);
        }
        cbb_ProvinceChange(true);
        LoadPipeMaterials();
        {
            const QSignalBlocker blocker(RadioButton1);
            RadioButton1->setChecked(true);
        }
        RadioButton1Click(RadioButton1);
        IsLoading = false;
        MyCalcFuncMain();
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
    }

    IsLoading = true;
    cbb_Province->setEnabled(true);
    cbb_City->setEnabled(true);
    bool settingsApplied = false;
    try {
        LoadOptions();
        settingsApplied = true;
    } catch (const std::exception& e) {
        // A file that cannot be read would be reported at every start: it may be set aside instead, and
        // the run goes on with the defaults (a new file is written at exit).
        if (OfferToSetAsideSettings(Q(e.what()))) {
            try {
                LoadOptions();
                settingsApplied = true;
            } catch (const std::exception& again) {
                messages_.ShowMessage(this, QStringLiteral("错误"), Q(again.what()), MessageService::Icon::Error);
            }
        }
    }
    IsLoading = false;
    startupFinished_ = true;
    if (settingsApplied)
        MyCalcFuncMain();
}

void TFormStormCalc::ShowError(const QString& message)
{
    messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + message,
                          MessageService::Icon::Error);
}

void TFormStormCalc::RefillPicker(QComboBox* picker, const std::vector<std::string>& names)
{
    const QSignalBlocker blocker(picker);
    picker->setUpdatesEnabled(false);
    picker->clear();
    for (const std::string& name : names)
        picker->addItem(Q(name));
    picker->setUpdatesEnabled(true);
}

void TFormStormCalc::SearchPicker(QComboBox* picker, QCompleter* completer, const std::vector<std::string>& names,
                                  const QString& typed)
{
    // The list holds the matches; the typed text stays in the edit with the caret after it.
    RefillPicker(picker, names);
    {
        const QSignalBlocker blocker(picker);
        picker->setCurrentIndex(-1);
        picker->setEditText(typed);
    }
    picker->lineEdit()->setCursorPosition(static_cast<int>(typed.size()));
    picker->lineEdit()->deselect();
    QStringList list;
    for (const std::string& name : names)
        list.append(Q(name));
    static_cast<QStringListModel*>(completer->model())->setStringList(list);
    if (picker->isVisible()) {
        completer->complete();
        if (list.isEmpty()) {
            // Nothing matches: the list drops down empty, so that the search visibly found nothing.
            QAbstractItemView* popup = completer->popup();
            const QFontMetrics metrics(popup->font());
            popup->setGeometry(QRect(picker->mapToGlobal(QPoint(0, picker->height())),
                                     QSize(picker->width(), metrics.height() + 2 * popup->frameWidth() + 4)));
            popup->show();
        }
    }
    QApplication::restoreOverrideCursor();
}

void TFormStormCalc::cbb_ProvinceChange(bool itemChosen)
{
    CurrentProvince.clear();
    CurrentCity.clear();
    if (!catalogue_)
        return;
    if (!itemChosen || cbb_Province->currentIndex() < 0) {
        const QString typed = cbb_Province->currentText();
        const std::string trimmed(ombrix::Trim(S(typed)));
        SearchPicker(
            cbb_Province, provinceCompleter_,
            trimmed.empty() ? catalogue_->ProvinceIndex().Names() : catalogue_->ProvinceIndex().Search(trimmed), typed);
        return;
    }
    const QString province = TrimmedItem(cbb_Province);
    if (catalogue_->ProvinceIndex().ContainsName(S(province)))
        CurrentProvince = province;
    loadedProvince_ = cbb_Province->itemText(cbb_Province->currentIndex());
    try {
        LoadCityList(province);
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
    }
}

void TFormStormCalc::cbb_ProvinceDropDown()
{
    if (catalogue_ && cbb_Province->currentIndex() >= 0) {
        const QString chosen = cbb_Province->itemText(cbb_Province->currentIndex());
        RefillPicker(cbb_Province, catalogue_->ProvinceIndex().Names());
        const QSignalBlocker blocker(cbb_Province);
        cbb_Province->setCurrentIndex(cbb_Province->findText(chosen, Qt::MatchExactly));
    }
}

void TFormStormCalc::LoadCityList(const QString& province)
{
    if (cbb_Province->count() == 0 || !catalogue_)
        return;
    const ombrix::NameIndex& cities = catalogue_->LoadCityList(S(province));
    RefillPicker(cbb_City, cities.Names());
    if (cbb_City->count() > 0) {
        {
            const QSignalBlocker blocker(cbb_City);
            cbb_City->setCurrentIndex(0);
        }
        cbb_CityChange(true);
    }
}

void TFormStormCalc::cbb_CityDropDown()
{
    if (catalogue_ && cbb_City->currentIndex() >= 0) {
        const QString chosen = cbb_City->itemText(cbb_City->currentIndex());
        RefillPicker(cbb_City, catalogue_->CityIndex().Names());
        const QSignalBlocker blocker(cbb_City);
        cbb_City->setCurrentIndex(cbb_City->findText(chosen, Qt::MatchExactly));
    }
}

void TFormStormCalc::cbb_CityChange(bool itemChosen)
{
    if (!catalogue_)
        return;
    const bool typing = !itemChosen || cbb_City->currentIndex() < 0;
    if (typing) {
        const QString typed = cbb_City->currentText();
        const std::string trimmed(ombrix::Trim(S(typed)));
        if (trimmed.empty()) {
            SearchPicker(cbb_City, cityCompleter_, catalogue_->CityIndex().Names(), typed);
            return;
        }
        SearchPicker(cbb_City, cityCompleter_, catalogue_->CityIndex().Search(trimmed), typed);
        // Go on with the city chosen last: its set is loaded again.
    } else {
        CurrentCity = TrimmedItem(cbb_City);
        CurrentProvince = TrimmedItem(cbb_Province);
        if (!catalogue_->CityIndex().ContainsName(S(CurrentCity)))
            CurrentCity.clear();
    }

    citySet_ = {};
    cityAutoChoice_.reset();
    CurrentFormula = nullptr;
    if (CurrentCity.isEmpty() || CurrentProvince.isEmpty()) {
        ClearFormulaArea();
        return;
    }
    PanelFormula->show();
    try {
        citySet_ = catalogue_->LoadCityFormulaSet(S(CurrentProvince), S(CurrentCity), chk_ShowMainFOnly->isChecked());
        cityAutoChoice_ = catalogue_->AutomaticChoice({S(CurrentProvince), S(CurrentCity)});
    } catch (const std::exception& e) {
        citySet_ = {};
        ComboBoxFormulaInCity->clear();
        ShowError(Q(e.what()));
        return;
    }
    if (citySet_.mainFormulaOnlySwitchedOff) {
        const QSignalBlocker blocker(chk_ShowMainFOnly);
        chk_ShowMainFOnly->setFocus();
        chk_ShowMainFOnly->setChecked(false);
    }
    ApplyCityFormulaSet(citySet_);
    if (ShowAreaDefineChecked())
        ShowAreaDefine(CurrentProvince, CurrentCity);
    if (citySet_.narrowedToEmpty) {
        messages_.ShowMessage(this, QString(), Q(citySet_.notice), MessageService::Icon::None);
        return;
    }
    ComboBoxFormulaInCityChange();
    // The warning comes after the formula set was reloaded and computed: what stands behind it is
    // already the result without the option.
    if (citySet_.mainFormulaOnlySwitchedOff)
        messages_.ShowMessage(this, QString::fromUtf8(ombrix::CityFormulaTexts::WarningTitle), Q(citySet_.warningText),
                              MessageService::Icon::Warning);
}

void TFormStormCalc::AbandonSearch(QComboBox* picker)
{
    if (!catalogue_ || picker->currentIndex() >= 0)
        return; // nothing typed since a name was chosen
    if (picker == cbb_Province) {
        RefillPicker(cbb_Province, catalogue_->ProvinceIndex().Names());
        const QSignalBlocker blocker(cbb_Province);
        cbb_Province->setCurrentIndex(cbb_Province->findText(loadedProvince_, Qt::MatchExactly));
        // The names the search cleared belong to the cities still loaded.
        if (cbb_Province->currentIndex() >= 0) {
            const QString province = TrimmedItem(cbb_Province);
            if (catalogue_->ProvinceIndex().ContainsName(S(province)))
                CurrentProvince = province;
            const QString city = TrimmedItem(cbb_City);
            if (!city.isEmpty() && catalogue_->CityIndex().ContainsName(S(city)))
                CurrentCity = city;
        }
        provinceCompleter_->popup()->hide();
    } else if (picker == cbb_City) {
        RefillPicker(cbb_City, catalogue_->CityIndex().Names());
        const QSignalBlocker blocker(cbb_City);
        cbb_City->setCurrentIndex(cbb_City->findText(CurrentCity, Qt::MatchExactly));
        cityCompleter_->popup()->hide();
    }
}

void TFormStormCalc::ClearFormulaArea()
{
    Memo_Result->clear();
    Label_Notice->clear();
    Label_Notice->setToolTip(QString());
    PanelFormula->hide();
    const QSignalBlocker blocker(ComboBoxFormulaInCity);
    ComboBoxFormulaInCity->clear();
}

void TFormStormCalc::ApplyCityFormulaSet(const ombrix::CityFormulaSet& set)
{
    {
        const QSignalBlocker blocker(ComboBoxFormulaInCity);
        ComboBoxFormulaInCity->clear();
        for (const ombrix::FormulaListItem& item : set.items)
            ComboBoxFormulaInCity->addItem(Q(item.text), item.formulaIndex);
        ComboBoxFormulaInCity->setCurrentIndex(set.selectedItem);
    }
    ComboBoxFormulaInCity->setEnabled(set.listEnabled);
    Label_Notice->setText(Q(set.notice));
    Label_Notice->setToolTip(Q(set.notice));
    // A formula chosen by P and t has no entry of its own to modify or delete.
    ButtonModify->setEnabled(set.modifyEnabled);
    menu_modify->setEnabled(set.modifyEnabled);
    menu_Del->setEnabled(set.modifyEnabled);
    Menu_DelCurrentFormula->setEnabled(set.modifyEnabled);

    const QSignalBlocker blocker(ComboBoxRepeatYear);
    ComboBoxRepeatYear->clear();
    if (set.showRepeatYearList) {
        for (const std::string& year : set.repeatYears)
            ComboBoxRepeatYear->addItem(Q(year));
        if (!set.repeatYearText.empty()) {
            ComboBoxRepeatYear->setCurrentIndex(0);
            EditRepeatYear->setText(Q(set.repeatYearText));
        }
        EditRepeatYear->hide();
        ComboBoxRepeatYear->show();
    } else {
        ComboBoxRepeatYear->hide();
        EditRepeatYear->show();
    }
}

ombrix::TFormulaObject* TFormStormCalc::SelectedListFormula()
{
    const int item = ComboBoxFormulaInCity->currentIndex();
    if (item < 0)
        return nullptr;
    const int index = ComboBoxFormulaInCity->itemData(item).toInt();
    if (index < 0 || index >= static_cast<int>(citySet_.CityFormulas.size()))
        return nullptr;
    return &citySet_.CityFormulas[static_cast<std::size_t>(index)];
}

void TFormStormCalc::ComboBoxFormulaInCityChange()
{
    if (ComboBoxFormulaInCity->count() == 0)
        return;
    ComboBoxFormulaInCity->setToolTip(ComboBoxFormulaInCity->currentText());
    MyCalcFuncMain();
}

void TFormStormCalc::chk_ShowMainFOnlyClick()
{
    cbb_CityChange(cbb_City->currentIndex() >= 0);
}

void TFormStormCalc::ComboBoxRepeatYearChange()
{
    EditRepeatYear->setText(ComboBoxRepeatYear->currentText());
    MyCalcFuncMain();
}

void TFormStormCalc::LoadPipeMaterials()
{
    if (!catalogue_)
        return;
    std::vector<std::string> names;
    try {
        names = catalogue_->Pipes().MaterialNames();
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
    }
    RefillPicker(cbb_Pipe, names);
    const QSignalBlocker blocker(cbb_Pipe);
    cbb_Pipe->setCurrentIndex(names.empty() ? -1 : 0);
}
