// The main window as a user first sees it.
#include "UnitStormCalc.h"

#include <QGroupBox>
#include <QtTest>

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void captionNamesTheProgramAndTheMaker()
    {
        TFormStormCalc window;
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Ombrix (")));
        QVERIFY(window.windowTitle().endsWith(QStringLiteral(")")));
        QCOMPARE(window.objectName(), QStringLiteral("TFormStormCalc"));
        QVERIFY(window.findChild<QGroupBox*>("GroupBox1") != nullptr);
        QVERIFY(window.findChild<QGroupBox*>("GroupBox2") != nullptr);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
