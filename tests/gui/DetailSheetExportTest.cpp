// Saving the segment table's calculation sheets from the window: the name, the old file, the messages.
#include "GuiTestSupport.h"

#include "../core/DetailSheetFixtures.h"

#include "DetailSheetExport.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DetailSheetExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The recycle bin of this run: never the user's.
        QVERIFY(trashHome_.isValid());
        qputenv("XDG_DATA_HOME", trashHome_.path().toLocal8Bit());
    }

    void emptyTableSaysSoAndAsksForNoName()
    {
        RecordingMessageService messages;
        ombrix::DetailSheet sheet = ombrix::test::ThreeSegmentSheet();
        sheet.rows.clear();
        for (auto* exportSheet : {&ExportDetailSheetXlsx, &ExportDetailSheetPdf}) {
            messages.messages.clear();
            exportSheet(nullptr, messages, sheet);
            QCOMPARE(messages.messages.size(), std::size_t{1});
            QCOMPARE(messages.messages[0].title, QStringLiteral("提示"));
            QCOMPARE(messages.messages[0].text, QStringLiteral("没有计算结果可以输出！"));
            QCOMPARE(messages.messages[0].icon, MessageService::Icon::Information);
        }
        QVERIFY(messages.suggestedPaths.isEmpty());
    }

    void workbookReplacesTheOldOneWhichGoesToTheRecycleBin()
    {
        QTemporaryDir folder;
        RecordingMessageService messages;
        const QString target = folder.filePath(QStringLiteral("广东-广州中心城区 室外详算结果.xlsx"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old workbook");
        }
        // The user typed another extension: the workbook gets ".xlsx".
        messages.fileAnswers.push_back(folder.filePath(QStringLiteral("广东-广州中心城区 室外详算结果.txt")));
        ExportDetailSheetXlsx(nullptr, messages, ombrix::test::ThreeSegmentSheet());
        QCOMPARE(messages.suggestedPaths, QStringList{QStringLiteral("广东-广州中心城区 室外详算结果.xlsx")});
        QVERIFY2(messages.messages.empty(), messages.messages.empty() ? "" : qPrintable(messages.messages[0].text));
        QCOMPARE(messages.openedDocuments, QStringList{target});
        QVERIFY(FileBytes(target).startsWith("PK"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});

        bool inTrash = false;
        for (QDirIterator it(trashHome_.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            if (FileBytes(file) == "old workbook")
                inTrash = true;
        }
        QVERIFY(inTrash);

        // Cancelled: nothing more.
        ExportDetailSheetXlsx(nullptr, messages, ombrix::test::ThreeSegmentSheet());
        QCOMPARE(messages.openedDocuments.size(), 1);
    }

    void pdfIsSavedUnderTheChosenNameAndOpened()
    {
        QTemporaryDir folder;
        RecordingMessageService messages;
        messages.fileAnswers.push_back(folder.filePath(QStringLiteral("计算表 & 'A'")));
        ExportDetailSheetPdf(nullptr, messages, ombrix::test::ThreeSegmentSheet());
        const QString written = folder.filePath(QStringLiteral("计算表 & 'A'.pdf"));
        QCOMPARE(messages.suggestedPaths, QStringList{QStringLiteral("广东-广州中心城区 室外详算结果.pdf")});
        QCOMPARE(messages.openedDocuments, QStringList{written});
        QVERIFY(FileBytes(written).startsWith("%PDF-"));
    }

    void unwritableFolderGivesTheReasonAndLeavesNothing()
    {
        QTemporaryDir folder;
        RecordingMessageService messages;
        messages.fileAnswers.push_back(folder.filePath(QStringLiteral("没有的文件夹/结果.xlsx")));
        ExportDetailSheetXlsx(nullptr, messages, ombrix::test::ThreeSegmentSheet());
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].title, QStringLiteral("错误"));
        QVERIFY(messages.messages[0].text.startsWith(QStringLiteral("出错：")));
        QVERIFY(messages.messages[0].text.contains(QStringLiteral("结果.xlsx")));
        QVERIFY(messages.openedDocuments.isEmpty());
        QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

private:
    QTemporaryDir trashHome_;
};

QTEST_MAIN(DetailSheetExportTest)
#include "DetailSheetExportTest.moc"
