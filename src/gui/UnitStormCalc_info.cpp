// The main window's help menu, the update check, the area picture beside the window and the parameter pictures.
#include "GuiText.h"
#include "UnitStormCalc.h"

#include "DropDownComboBox.h"
#include "UnitAbout.h"
#include "UnitAreaDefine.h"
#include "UnitMyHint.h"
#include "UnitUpdate.h"
#include "Version.h"
#include "catalogue/StormCatalogue.h"
#include "services/MessageService.h"
#include "settings/ServiceHosts.h"
#include "storage/AreaPicture.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateKey.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

QAction* Item(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

void TFormStormCalc::BuildInfoMenus()
{
    // "显示适用范围图示" stands first in the file menu; it toggles its own mark.
    menu_ShowAreaDefine = new QAction(QStringLiteral("显示适用范围图示"), menu_File);
    menu_ShowAreaDefine->setObjectName(QStringLiteral("menu_ShowAreaDefine"));
    menu_ShowAreaDefine->setCheckable(true);
    menu_ShowAreaDefine->setChecked(showAreaDefine_);
    menu_File->insertAction(menu_File->actions().value(0), menu_ShowAreaDefine);
    menu_File->insertSeparator(menu_File->actions().value(1));
    connect(menu_ShowAreaDefine, &QAction::triggered, this, [this](bool checked) {
        showAreaDefine_ = checked;
        menu_ShowAreaDefineClick();
    });

    menu_Help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    menu_Help->setObjectName(QStringLiteral("menu_Help"));
    Menu_help1 = Item(menu_Help, "Menu_help1", QStringLiteral("帮助"));
    Menu_Update = Item(menu_Help, "Menu_Update", QStringLiteral("检查更新..."));
    menu_Help->addSeparator();
    Menu_AddQQ = Item(menu_Help, "Menu_AddQQ", QStringLiteral("加QQ讨论群"));
    menu_Help->addSeparator();
    Menu_About = Item(menu_Help, "Menu_About", QStringLiteral("关于"));
    connect(Menu_help1, &QAction::triggered, this, &TFormStormCalc::Menu_help1Click);
    connect(Menu_Update, &QAction::triggered, this, &TFormStormCalc::Menu_UpdateClick);
    connect(Menu_AddQQ, &QAction::triggered, this, &TFormStormCalc::Menu_AddQQClick);
    connect(Menu_About, &QAction::triggered, this, &TFormStormCalc::Menu_AboutClick);
}

void TFormStormCalc::SetShowAreaDefineChecked(bool checked)
{
    showAreaDefine_ = checked;
    if (menu_ShowAreaDefine) {
        const QSignalBlocker blocker(menu_ShowAreaDefine);
        menu_ShowAreaDefine->setChecked(checked);
    }
}

void TFormStormCalc::ConnectNameButtons()
{
    for (QToolButton* button : {btn_RepeatYear, btn_StormTime, btn_FlowArea, btn_RunoffCoefficient, btn_HengGuanPoDu,
                                btn_CalcAreaNum, btn_Pipe, btn_FlowK, btn_XuanDiaoGuanPoDu})
        connect(button, &QToolButton::clicked, this, [this, button] { btn_RepeatYearClick(button); });
}

void TFormStormCalc::Menu_UpdateClick()
{
    const ombrix::ServiceHosts hosts = ombrix::ReadServiceHostsFile(OptionsFile().toStdString());
    UpdateEnvironment environment;
    environment.appDir = environment_.appDir;
    environment.runningExecutable = QCoreApplication::applicationFilePath();
    try {
        environment.manifestUrl = Q(ombrix::UpdateManifestUrl(hosts));
        environment.publicKey = ombrix::ShippedUpdatePublicKey();
        environment.previousFiles = ombrix::PreviousVersionFiles();
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    SetPlatformHandOver(environment);
    if (adjustUpdate)
        adjustUpdate(environment);
    CheckUpdate(environment, messages_, this);
}

void TFormStormCalc::Menu_AboutClick()
{
    if (!formAbout_)
        formAbout_ =
            new TFormAbout(Q(ombrix::ReadServiceHostsFile(OptionsFile().toStdString()).webSite), messages_, this);
    formAbout_->SetTexts(QString::fromLatin1(ombrix::ProgramVersion),
                         catalogue_ ? Q(catalogue_->FormulaCount()) : QString(),
                         catalogue_ ? Q(catalogue_->DbUpdateDate()) : QString());
    formAbout_->move(frameGeometry().center() - QPoint(formAbout_->width() / 2, formAbout_->height() / 2));
    formAbout_->exec();
}

void TFormStormCalc::Menu_help1Click()
{
    // The first manual beside the program; none, nothing happens.
    const QStringList manuals =
        QDir(environment_.appDir).entryList({QStringLiteral("软件说明书*.pdf")}, QDir::Files, QDir::Name);
    if (!manuals.isEmpty())
        messages_.OpenDocument(QDir(environment_.appDir).filePath(manuals.first()));
}

void TFormStormCalc::Menu_AddQQClick()
{
    messages_.OpenDocument(Q(ombrix::ReadServiceHostsFile(OptionsFile().toStdString()).groupLink));
}

TFormAreaDefine* TFormStormCalc::FormAreaDefine() const
{
    return static_cast<TFormAreaDefine*>(formAreaDefine_);
}

void TFormStormCalc::menu_ShowAreaDefineClick()
{
    if (!isVisible())
        return;
    if (ShowAreaDefineChecked()) {
        ShowAreaDefine(cbb_Province->currentIndex() >= 0 ? cbb_Province->itemText(cbb_Province->currentIndex())
                                                         : QString(),
                       cbb_City->currentIndex() >= 0 ? cbb_City->itemText(cbb_City->currentIndex()) : QString());
    } else if (formAreaDefine_) {
        delete formAreaDefine_;
        formAreaDefine_ = nullptr;
    }
}

bool TFormStormCalc::ShowAreaDefine(const QString& province, const QString& city)
{
    if (!formAreaDefine_)
        formAreaDefine_ = new TFormAreaDefine(this);
    TFormAreaDefine* window = FormAreaDefine();
    const auto picture =
        ombrix::FindAreaPicture(environment_.appDir.toStdString(), province.toStdString(), city.toStdString());
    if (!picture) {
        window->hide();
        return false;
    }
    if (!window->LoadPicture(Q(*picture)))
        return false; // a file that cannot be read leaves the window as it was
    window->move(frameGeometry().left() + frameGeometry().width(), frameGeometry().top());
    window->show();
    return true;
}

void TFormStormCalc::WMMOVE()
{
    if (formAreaDefine_ && formAreaDefine_->isVisible())
        formAreaDefine_->move(frameGeometry().left() + frameGeometry().width(), frameGeometry().top());
}

void TFormStormCalc::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    WMMOVE();
}

void TFormStormCalc::btn_RepeatYearClick(QToolButton* sender)
{
    if (!sender)
        return;
    if (!formMyHint_)
        formMyHint_ = new TFormMyHint(this);
    formMyHint_->Prepare(sender->property("Tag").toInt(), sender->text());
    const QRect main = frameGeometry();
    formMyHint_->move(main.left() + (main.width() - formMyHint_->width()) / 2,
                      main.top() + (main.height() - formMyHint_->height()) / 2);
    formMyHint_->exec();
}
