// The main window: caption, controls by name, and the four calculation modes.
#include "GuiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void captionNamesTheProgramAndTheMaker()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Ombrix (")));
        QVERIFY(window.windowTitle().endsWith(QStringLiteral(")")));
        QCOMPARE(window.objectName(), QStringLiteral("TFormStormCalc"));
        for (const char* name : {"GroupBox1", "GroupBox2"})
            QVERIFY2(window.findChild<QGroupBox*>(name), name);
        for (const char* name : {"cbb_Province", "cbb_City", "ComboBoxFormulaInCity", "cbb_Pipe"})
            QVERIFY2(window.findChild<QComboBox*>(name), name);
        QVERIFY(!window.cbb_Province->isEnabled()); // disabled until the catalogue is loaded
    }

    void titlesAreShownAsTheProgramGivesThem()
    {
        // A display name of the application would be appended by Qt to the title of every window and
        // message box ("错误 — …"); the program sets none of its own.
        SetUpApplication();
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
        QCoreApplication::setApplicationName(name);
    }

    void windowStartsInTheCentreOfTheScreen()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The frame is not known before the window appears, so its centre may be off by its width.
        const QRect screen = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 4);
        if (frame.height() <= screen.height())
            QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 4);
        else
            QCOMPARE(frame.top(), screen.top()); // a screen lower than the window: the title bar stays on it
    }

    void modeSwitchSetsDefaultsAndKeepsKeptValues()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        window.show();
        auto* mode1 = window.findChild<QRadioButton*>("RadioButton1");
        auto* mode2 = window.findChild<QRadioButton*>("RadioButton2");
        auto* mode3 = window.findChild<QRadioButton*>("RadioButton3");
        auto* mode4 = window.findChild<QRadioButton*>("RadioButton4");
        auto* hanging = window.findChild<QLineEdit*>("EditXuanDiaoGuanPoDu");
        auto* area = window.findChild<QLineEdit*>("EditFlowArea");
        auto* k = window.findChild<QLineEdit*>("EditFlowK");

        mode1->setChecked(true);
        window.RadioButton1Click(mode1);
        QVERIFY(!hanging->isVisible());

        QTest::mouseClick(mode2, Qt::LeftButton);
        QVERIFY(hanging->isVisible());
        QCOMPARE(hanging->text(), QStringLiteral("10.0"));
        hanging->setText(QStringLiteral("12"));

        // Back to mode 1: the hanging pipe's pair is hidden but keeps its text; mode 2 resets it.
        QTest::mouseClick(mode1, Qt::LeftButton);
        QVERIFY(!hanging->isVisible());
        QCOMPARE(hanging->text(), QStringLiteral("12"));
        QTest::mouseClick(mode2, Qt::LeftButton);
        QCOMPARE(hanging->text(), QStringLiteral("10.0"));

        // Mode 3 hides k and keeps it; mode 4 hides the area and keeps it.
        k->setText(QStringLiteral("1.3"));
        area->setText(QStringLiteral("1200"));
        QTest::mouseClick(mode3, Qt::LeftButton);
        QVERIFY(!k->isVisible());
        QCOMPARE(k->text(), QStringLiteral("1.3"));
        QCOMPARE(window.EditRepeatYear->text(), QStringLiteral("3"));
        QCOMPARE(window.EditStormTime->text(), QStringLiteral("20"));
        QCOMPARE(window.btn_HengGuanPoDu->text(), QStringLiteral("管道坡度(‰)"));

        QTest::mouseClick(mode4, Qt::LeftButton);
        QVERIFY(!area->isVisible());
        QVERIFY(window.Panel_CalcDetail->isVisible());
        QVERIFY(!window.Memo_Result->isVisible());
        QCOMPARE(window.btn_StormTime->text(), QStringLiteral("地面集水t1(分钟)"));
        QCOMPARE(window.btn_Pipe->text(), QStringLiteral("默认管道材质："));
        QCOMPARE(window.btn_HengGuanPoDu->text(), QStringLiteral("默认坡度(‰)："));
        QCOMPARE(window.EditStormTime->text(), QStringLiteral("10"));

        QTest::mouseClick(mode1, Qt::LeftButton);
        QVERIFY(area->isVisible());
        QCOMPARE(area->text(), QStringLiteral("1200"));
        QCOMPARE(window.btn_Pipe->text(), QStringLiteral("管道材质："));
        QCOMPARE(window.btn_StormTime->text(), QStringLiteral("降雨历时t(分钟)："));
        QCOMPARE(window.btn_HengGuanPoDu->text(), QStringLiteral("排出管坡度(‰)："));
        QCOMPARE(window.EditRunoffCoefficient->text(), QStringLiteral("1.00"));
    }

    void clickingTheCheckedModeResetsNothing()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        window.show();
        window.RadioButton3->setChecked(true);
        window.RadioButton1Click(window.RadioButton3);
        window.EditRepeatYear->setText(QStringLiteral("7"));
        QTest::mouseClick(window.RadioButton3, Qt::LeftButton);
        QCOMPARE(window.EditRepeatYear->text(), QStringLiteral("7"));
    }

    void valueEditsTakeOnlyDigitsAndPoint()
    {
        TestFolders folders;
        RecordingMessageService messages;
        TFormStormCalc window(folders.Environment(), messages);
        window.show();
        window.EditFlowArea->clear();
        QTest::keyClicks(window.EditFlowArea, QStringLiteral("1a2.5-x"));
        QCOMPARE(window.EditFlowArea->text(), QStringLiteral("12.5"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
