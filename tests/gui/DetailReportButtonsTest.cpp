// The calculation sheets from the detailed-calculation panel: 输出结果 and 输出PDF, buttons and context menu.
#include "GuiTestSupport.h"

#include "DetailCalcPanel.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

class DetailReportButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(trashHome_.isValid());
        qputenv("XDG_DATA_HOME", trashHome_.path().toLocal8Bit()); // this run's recycle bin
    }

    void buttonsAndMenuWriteTheLoadedTable()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = std::make_unique<TFormStormCalc>(folders.TestCatalogueEnvironment(), messages);
        window->show();
        QVERIFY(QTest::qWaitFor([&] { return window->StartupFinished() || window->Terminated(); }, 5000));
        QTest::mouseClick(window->RadioButton4, Qt::LeftButton);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        QVERIFY(panel->btn_XiangSuan7);
        QCOMPARE(panel->btn_XiangSuan7->text(), QStringLiteral("输出PDF"));

        // An empty table: the message, no dialog.
        QTest::mouseClick(panel->btn_XiangSuan5, Qt::LeftButton);
        QCOMPARE(messages.messages.back().text, QStringLiteral("没有计算结果可以输出！"));
        QVERIFY(messages.suggestedPaths.isEmpty());

        // A loaded table is exported with whatever it holds.
        messages.fileAnswers = {QStringLiteral(OMBRIX_TEST_DATA_DIR "/detail/line.txt")};
        QTest::mouseClick(panel->btn_XiangSuan3, Qt::LeftButton);
        QVERIFY(!panel->Table().IsEmpty());

        const QString xlsx = folders.temp.filePath(QStringLiteral("线路 & 1.xlsx"));
        messages.fileAnswers = {xlsx};
        QTest::mouseClick(panel->btn_XiangSuan5, Qt::LeftButton);
        QVERIFY(messages.suggestedPaths.last().endsWith(QStringLiteral(" 室外详算结果.xlsx")));
        QCOMPARE(messages.openedDocuments.last(), xlsx);
        QFile workbook(xlsx);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        QVERIFY(workbook.read(2) == "PK");

        const QString pdf = folders.temp.filePath(QStringLiteral("线路.pdf"));
        messages.fileAnswers = {pdf};
        window->findChild<QAction*>(QStringLiteral("mni_ExportPdf"))->trigger();
        QCOMPARE(messages.openedDocuments.last(), pdf);
        QVERIFY(QFile::exists(pdf));
        QVERIFY(window->findChild<QAction*>(QStringLiteral("mni_ExportXlsx")));
    }

private:
    QTemporaryDir trashHome_;
};

QTEST_MAIN(DetailReportButtonsTest)
#include "DetailReportButtonsTest.moc"
