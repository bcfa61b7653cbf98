// Window-test helpers: a message service that records instead of showing, and temporary folders.
#pragma once

#include "DetailCalcPanel.h"
#include "DropDownComboBox.h"
#include "UnitStormCalc.h"
#include "services/BalloonHint.h"
#include "services/MessageService.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

/// Records every message, balloon and dialog; answers questions and file dialogs from queues. Balloons
/// are also shown for real, so that a test sees whether one is up and where.
class RecordingMessageService : public MessageService
{
public:
    struct Message
    {
        QString title;
        QString text;
        Icon icon;
    };
    std::vector<Message> messages;
    QStringList balloons;
    std::deque<bool> confirmAnswers;
    std::deque<QString> fileAnswers;
    QStringList openedDocuments;
    QStringList suggestedPaths; ///< the names save dialogs were opened with
    BalloonHint balloon;
    /// Called as a message box would appear, so that a test can see what stands behind it.
    std::function<void(const Message&)> onMessage;

    void ShowMessage(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        messages.push_back({title, text, icon});
        if (onMessage)
            onMessage(messages.back());
    }
    bool Confirm(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        messages.push_back({title, text, icon});
        if (confirmAnswers.empty())
            return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    void ShowBalloon(QWidget* anchor, const QString& text, int msec) override
    {
        balloons.append(text);
        balloon.ShowAt(anchor, text, msec);
    }
    void HideBalloon() override { balloon.HideBalloon(); }
    bool BalloonShown() const { return balloon.isVisible(); }
    QString SaveFileName(QWidget*, const QString&, const QString& suggestedPath, const QString&, QString*) override
    {
        suggestedPaths.append(suggestedPath);
        return NextFile();
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return NextFile(); }
    void OpenDocument(const QString& path) override { openedDocuments.append(path); }

private:
    QString NextFile()
    {
        if (fileAnswers.empty())
            return {};
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};

/// Three fresh folders standing in for the program folder, the profile folder and the temporary folder.
struct TestFolders
{
    QTemporaryDir app;
    QTemporaryDir profile;
    QTemporaryDir temp;

    /// The folders with the small test catalogue in place of the built-in one.
    StormCalcEnvironment TestCatalogueEnvironment() const
    {
        StormCalcEnvironment environment = Environment();
        environment.catalogueFile = QStringLiteral(OMBRIX_TEST_CATALOGUE);
        return environment;
    }

    StormCalcEnvironment Environment() const
    {
        qputenv("TMPDIR", temp.path().toLocal8Bit()); // the per-run database file goes here
        return {app.path() + "/", profile.path() + "/"};
    }
};

/// Opens the main window and waits until its start-up has finished or ended the program.
inline std::unique_ptr<TFormStormCalc> StartWindow(const StormCalcEnvironment& environment, MessageService& messages)
{
    auto window = std::make_unique<TFormStormCalc>(environment, messages);
    window->show();
    if (!QTest::qWaitFor([&] { return window->StartupFinished() || window->Terminated(); }, 5000))
        qWarning("start-up did not finish");
    return window;
}
