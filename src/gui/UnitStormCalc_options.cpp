// The main window's settings file: the state of its controls from one run to the next.
#include "DropDownComboBox.h"
#include "GuiText.h"
#include "UnitStormCalc.h"
#include "services/MessageService.h"

#include "Error.h"
#include "text/IniFile.h"
#include "text/Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>

#include <limits>
#include <optional>

namespace {

constexpr const char* Options = "OPTIONS";
constexpr const char* LastData = "LASTDATA";

/// The item equal to `text` ignoring the case of Latin letters, or -1.
int FindItem(const QComboBox* list, const QString& text)
{
    return list->findText(text, Qt::MatchFixedString);
}

} // namespace

QString TFormStormCalc::OptionsFile() const
{
    return environment_.profileDir + QStringLiteral("options.ini");
}

namespace {

bool SettingsFileIsReadOnly(const QString& path)
{
    // A settings file the user made read-only pins the settings: it is left as it is. (Checked by its
    // mode too: a process of the administrator may write anything, yet the user's intent stands.)
    const QFileInfo info(path);
    return info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

} // namespace

void TFormStormCalc::SaveOptions()
{
    if (SettingsFileIsReadOnly(OptionsFile()))
        return;
    ombrix::IniFile ini = ombrix::IniFile::Load(S(OptionsFile()));
    ini.WriteBool(LastData, "只显示总公式", chk_ShowMainFOnly->isChecked());
    // Without any province listed the catalogue did not load (a broken custom formula file, say): the
    // choice saved by an earlier run stays for the run after the repair.
    if (cbb_Province->count() > 0) {
        ini.WriteString(
            LastData, "省",
            S(cbb_Province->currentIndex() >= 0 ? cbb_Province->itemText(cbb_Province->currentIndex()) : QString()));
        ini.WriteString(LastData, "市",
                        S(cbb_City->currentIndex() >= 0 ? cbb_City->itemText(cbb_City->currentIndex()) : QString()));
        ini.WriteInteger(LastData, "公式编号", ComboBoxFormulaInCity->currentIndex());
    }
    ini.WriteString(LastData, "重现期", S(EditRepeatYear->text()));
    ini.WriteString(LastData, "降雨历时", S(EditStormTime->text()));
    ini.WriteString(LastData, "流量校正系数", S(EditFlowK->text()));
    ini.WriteString(LastData, "汇水面积", S(EditFlowArea->text()));
    ini.WriteString(LastData, "综合径流系数", S(EditRunoffCoefficient->text()));
    ini.WriteBool(Options, "显示适用范围图示", ShowAreaDefineChecked());
    ini.WriteString(LastData, "横管坡度", S(EditHengGuanPoDu->text()));
    ini.WriteString(LastData, "悬吊管坡度", S(EditXuanDiaoGuanPoDu->text()));
    ini.WriteString(LastData, "管道数量", S(EditPipeNum->text()));
    ini.WriteInteger(LastData, "管材序号", cbb_Pipe->currentIndex());
    if (const int mode = CurrentMode())
        ini.WriteInteger(LastData, "计算类型序号", mode);
    ini.WriteBool(LastData, "按内径计算", chk_CalcByInner->isChecked());
    // Where the window stood and how large it was, in its normal state.
    QRect placed(pos(), size());
    if (isMinimized() || isMaximized()) {
        const QPoint frame = geometry().topLeft() - pos(); // the title bar and border above and left
        placed = QRect(normalGeometry().topLeft() - frame, normalGeometry().size());
    }
    ini.WriteInteger(Options, "主窗口左", placed.x());
    ini.WriteInteger(Options, "主窗口上", placed.y());
    ini.WriteInteger(Options, "主窗口宽", placed.width());
    ini.WriteInteger(Options, "主窗口高", placed.height());
    ini.Save();
}

void TFormStormCalc::LoadOptions()
{
    const ombrix::IniFile ini = ombrix::IniFile::Load(S(OptionsFile()));

    SetShowAreaDefineChecked(ini.ReadBool(Options, "显示适用范围图示", true));

    QRadioButton* const modeButtons[4] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    const int mode = ini.ReadInteger(LastData, "计算类型序号", 1);
    if (mode >= 1 && mode <= 4) {
        modeButtons[mode - 1]->setChecked(true);
        RadioButton1Click(modeButtons[mode - 1]);
    }

    {
        const QSignalBlocker blocker(chk_ShowMainFOnly);
        chk_ShowMainFOnly->setChecked(ini.ReadBool(LastData, "只显示总公式", false));
    }

    // Saved texts go over the mode's defaults as they were written, spaces and all; a text of spaces
    // only counts as missing.
    auto restore = [&ini](QLineEdit* edit, const char* key) {
        const std::string text = ini.ReadString(LastData, key, "");
        if (!ombrix::Trim(text).empty())
            edit->setText(Q(text));
        return !ombrix::Trim(text).empty();
    };
    if (restore(EditRepeatYear, "重现期")) {
        const QSignalBlocker blocker(ComboBoxRepeatYear);
        ComboBoxRepeatYear->setCurrentIndex(ComboBoxRepeatYear->findText(EditRepeatYear->text(), Qt::MatchExactly));
    }
    restore(EditStormTime, "降雨历时");
    restore(EditFlowK, "流量校正系数");
    restore(EditFlowArea, "汇水面积");
    restore(EditRunoffCoefficient, "综合径流系数");
    restore(EditHengGuanPoDu, "横管坡度");
    restore(EditXuanDiaoGuanPoDu, "悬吊管坡度");
    restore(EditPipeNum, "管道数量");

    const int pipe = ini.ReadInteger(LastData, "管材序号", -1);
    if (pipe != -1) {
        const QSignalBlocker blocker(cbb_Pipe);
        cbb_Pipe->setCurrentIndex(pipe < cbb_Pipe->count() ? pipe : -1);
    }
    {
        const QSignalBlocker blocker(chk_CalcByInner);
        chk_CalcByInner->setChecked(ini.ReadBool(LastData, "按内径计算", false));
    }

    LoadOptionsCatalogue(ini);
}

void TFormStormCalc::LoadOptionsCatalogue(const ombrix::IniFile& ini)
{
    const QString province = Q(std::string(ombrix::Trim(ini.ReadString(LastData, "省", ""))));
    if (!province.isEmpty()) {
        const QSignalBlocker blocker(cbb_Province);
        cbb_Province->setCurrentIndex(FindItem(cbb_Province, province));
    }
    if (cbb_Province->currentIndex() < 0) {
        if (cbb_Province->count() > 0) {
            const QSignalBlocker blocker(cbb_Province);
            cbb_Province->setCurrentIndex(0);
        }
        cbb_ProvinceChange();
        return;
    }
    cbb_ProvinceChange();

    const QString city = Q(std::string(ombrix::Trim(ini.ReadString(LastData, "市", ""))));
    if (!city.isEmpty()) {
        const QSignalBlocker blocker(cbb_City);
        cbb_City->setCurrentIndex(FindItem(cbb_City, city));
    }
    if (cbb_City->currentIndex() < 0) {
        if (cbb_City->count() > 0) {
            const QSignalBlocker blocker(cbb_City);
            cbb_City->setCurrentIndex(0);
        }
        cbb_CityChange();
        return;
    }
    cbb_CityChange();

    const int formula = ini.ReadInteger(LastData, "公式编号", 0);
    const QSignalBlocker blocker(ComboBoxFormulaInCity);
    ComboBoxFormulaInCity->setCurrentIndex(formula >= 0 && formula < ComboBoxFormulaInCity->count() ? formula : -1);
}

void TFormStormCalc::RestoreWindowGeometry()
{
    std::optional<ombrix::IniFile> ini;
    try {
        ini = ombrix::IniFile::Load(S(OptionsFile()));
    } catch (const std::exception&) {
        return; // the start-up reports the file
    }
    constexpr int Missing = std::numeric_limits<int>::min();
    const int left = ini->ReadInteger(Options, "主窗口左", Missing);
    const int top = ini->ReadInteger(Options, "主窗口上", Missing);
    const int width = ini->ReadInteger(Options, "主窗口宽", Missing);
    const int height = ini->ReadInteger(Options, "主窗口高", Missing);
    if (left == Missing || top == Missing || width == Missing || height == Missing)
        return; // written by an older version: the window keeps its first size, in the centre
    const QSize minimum = minimumSizeHint();
    if (width < minimum.width() || height < minimum.height())
        return;
    // Only a place where the title bar can be reached: a screen unplugged since, or a smaller
    // resolution, would leave the window out of sight.
    const QRect titleBar(left, top, width, 30);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect reachable = screen->availableGeometry().intersected(titleBar);
        if (reachable.width() >= std::min(width, 100) && reachable.height() >= 10) {
            resize(width, height);
            move(left, top);
            return;
        }
    }
}

bool TFormStormCalc::OfferToSetAsideSettings(const QString& error)
{
    const QString file = OptionsFile();
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString aside = file + QStringLiteral(".") + date + QStringLiteral(".bak");
    for (int copy = 2; QFileInfo::exists(aside); ++copy)
        aside = file + QStringLiteral(".") + date + QStringLiteral("-%1.bak").arg(copy);
    const QString question = QStringLiteral("无法读取设置文件：\n%1\n\n是否把它改名为“%2”留存，并以默认设置启动？\n"
                                            "选“取消”则保留原文件，本次不使用保存的设置。")
                                 .arg(error, QFileInfo(aside).fileName());
    if (!messages_.Confirm(this, QStringLiteral("询问"), question, MessageService::Icon::Question))
        return false;
    if (!QDir().rename(file, aside)) {
        messages_.ShowMessage(this, QStringLiteral("错误"),
                              QStringLiteral("出错：无法把设置文件 %1 改名为 %2").arg(file, aside),
                              MessageService::Icon::Error);
        return false;
    }
    return true;
}
