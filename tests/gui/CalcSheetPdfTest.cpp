// PDF calculation sheets read back by pdftotext: the segment table over several pages, and the
// calculation text of the main window with its columns lined up.
#include "GuiTestSupport.h"

#include "../core/DetailSheetFixtures.h"

#include "CalcSheetPdf.h"
#include "Error.h"
#include "text/NumberFormat.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

/// The text of the PDF as pdftotext gives it (with -layout: lines kept as placed), pages split at form
/// feeds.
QStringList PdfPages(const QString& path, bool layout)
{
    QProcess process;
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << path << QStringLiteral("-");
    process.start(QStringLiteral(OMBRIX_PDFTOTEXT), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

/// The left edges (in points) of the words equal to `word`, from pdftotext's word boxes.
QList<double> WordPositions(const QString& path, const QString& word)
{
    QProcess process;
    process.start(QStringLiteral(OMBRIX_PDFTOTEXT), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression words(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<double> positions;
    for (auto match = words.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(2) == word)
            positions.append(found.captured(1).toDouble());
    }
    return positions;
}

QString WithoutBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

} // namespace

class CalcSheetPdfTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QString(OMBRIX_PDFTOTEXT) != "", "pdftotext (poppler-utils) is needed"); }

    void segmentTableOverThreePagesKeepsEveryNumber()
    {
        QTemporaryDir folder;
        const ombrix::DetailSheet sheet = ombrix::test::GeneratedSheet(70);
        const QString path = folder.filePath(QStringLiteral("广东-广州 室外详算结果 & 'x'.pdf"));
        ombrix::WriteDetailSheetPdf(sheet, path.toStdString());
        const QStringList pages = PdfPages(path, false);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains(QStringLiteral("排水管道计算表")));
        QVERIFY(pages[0].contains(QStringLiteral("地区：北京-北京")));
        QVERIFY(pages[0].contains(QString::fromStdString(sheet.formula)));
        for (int page = 0; page < pages.size(); ++page) {
            // The heading row on every page: each line of each heading (the unit in brackets on a line
            // of its own).
            const QString flat = WithoutBlanks(pages[page]);
            for (const ombrix::DetailSheetColumn& column : ombrix::DetailSheetColumns()) {
                QString heading = QString::fromUtf8(column.heading);
                heading.replace(QStringLiteral("（"), QStringLiteral("\n（"))
                    .replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
                for (const QString& line : heading.split(QLatin1Char('\n')))
                    QVERIFY2(flat.contains(line), qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(line)));
            }
            QVERIFY(flat.contains(QStringLiteral("第%1页共3页").arg(page + 1)));
        }
        // Every segment number and design flow.
        const QStringList words =
            pages.join(QLatin1Char('\n')).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const ombrix::DetailSheetRow& row : sheet.rows) {
            QVERIFY2(words.contains(QString::fromStdString(row[0])), row[0].c_str());
            QVERIFY2(words.contains(QString::fromStdString(row[12])), row[12].c_str());
        }
    }

    void negativeAndTextCellsAreShownAsTheWorkbookShowsThem()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("three.pdf"));
        ombrix::WriteDetailSheetPdf(ombrix::test::ThreeSegmentSheet(), path.toStdString());
        const QStringList pages = PdfPages(path, false);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("(2.50)"))); // additional flow −2.50
        QVERIFY(pages[0].contains(QStringLiteral("0.500")));  // transferred area 0.5000 with three decimals
        QVERIFY(pages[0].contains(QStringLiteral("441.4")));
        QVERIFY(WithoutBlanks(pages[0]).contains(QStringLiteral("钢筋混凝土管&<企标>\"A\"'B'")));
        QVERIFY(pages[0].contains(QStringLiteral("管段总长度：125.50 m")));
    }

    void emptyTableAndUnwritableTargetLeaveNoFile()
    {
        QTemporaryDir folder;
        ombrix::DetailSheet sheet = ombrix::test::ThreeSegmentSheet();
        sheet.rows.clear();
        const QString path = folder.filePath(QStringLiteral("empty.pdf"));
        try {
            ombrix::WriteDetailSheetPdf(sheet, path.toStdString());
            QFAIL("no error");
        } catch (const ombrix::Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("没有计算结果可以输出！"));
        }
        QVERIFY_THROWS_EXCEPTION(
            ombrix::Error, ombrix::WriteDetailSheetPdf(ombrix::test::ThreeSegmentSheet(),
                                                       folder.filePath(QStringLiteral("无/x.pdf")).toStdString()));
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    }

    void menuItemWritesTheCalculationTextWithItsColumnsLinedUp()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(window->StartupFinished());
        window->RadioButton2->click(); // roof with several buckets: three pipe blocks
        QVERIFY(!window->Memo_Result->toPlainText().isEmpty());
        auto* item = window->findChild<QAction*>(QStringLiteral("mni_CalcSheetPdf"));
        QVERIFY(item);

        // The name chosen without the extension gets ".pdf".
        messages.fileAnswers.push_back(folders.temp.filePath(QStringLiteral("计算书 & 1")));
        item->trigger();
        const QString written = folders.temp.filePath(QStringLiteral("计算书 & 1.pdf"));
        QCOMPARE(messages.openedDocuments, QStringList{written});
        QVERIFY(messages.suggestedPaths.last().endsWith(QStringLiteral(" 雨水计算书.pdf")));

        const QStringList pages = PdfPages(written, true);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("雨水计算书")));
        QVERIFY(pages[0].contains(QStringLiteral("计算类型：屋面多斗重力流")));
        QVERIFY(pages[0].contains(QStringLiteral("[流量计算]")));
        // The second column of the pipe blocks starts in one place, whatever the first column holds
        // ("dn160×4.7" or "dn200"): the words' positions on the page.
        const QList<double> columns = WordPositions(written, QStringLiteral("排水能力"));
        QVERIFY2(columns.size() >= 3, qPrintable(pages[0]));
        for (const double column : columns)
            QVERIFY2(qAbs(column - columns.first()) < 0.5, qPrintable(QString::number(column)));

        // Cancelled: nothing written, nothing opened.
        item->trigger();
        QCOMPARE(messages.openedDocuments.size(), 1);
    }

    void menuItemInTheDetailedModePointsToTheTable()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->findChild<QRadioButton*>(QStringLiteral("RadioButton4"))->click();
        window->mni_CalcSheetPdfClick();
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages.back().title, QStringLiteral("提示"));
        QVERIFY(messages.suggestedPaths.isEmpty());
    }
};

QTEST_MAIN(CalcSheetPdfTest)
#include "CalcSheetPdfTest.moc"
