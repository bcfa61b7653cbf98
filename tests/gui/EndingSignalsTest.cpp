// A termination request ends the program as if its main window were closed: settings saved, the run's
// database file deleted.
#include "GuiTestSupport.h"

#include "services/EndingSignals.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>

class EndingSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void terminationClosesTheWindowAsTheUserWould()
    {
#ifndef _WIN32
        for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
            TestFolders folders;
            RecordingMessageService messages;
            auto window = std::make_unique<TFormStormCalc>(folders.TestCatalogueEnvironment(), messages);
            window->show();
            QVERIFY(QTest::qWaitFor([&] { return window->StartupFinished(); }, 5000));
            const QString dbFile = window->DbFile();
            {
                const EndingSignals endingSignals(window.get());
                // Without the handler the signal would end this test process on the spot.
                std::raise(signalNumber);
                QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
            }
            window.reset(); // what leaving the event loop does after the window closed
            QVERIFY(QFile::exists(folders.profile.filePath(QStringLiteral("options.ini"))));
            QVERIFY(!QFile::exists(dbFile));
        }
#endif
    }
};

QTEST_MAIN(EndingSignalsTest)
#include "EndingSignalsTest.moc"
