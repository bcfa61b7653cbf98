// The user manual built beside the program, read back by an independent PDF reader.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class ManualTest : public QObject
{
    Q_OBJECT

private slots:
    void manualHoldsEveryChapter()
    {
        const QString manual = QStringLiteral(OMBRIX_BUILD_DIR "/bin/软件说明书.pdf");
        QVERIFY2(QFile::exists(manual), "the build writes the manual beside the program");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"),
                     {QStringLiteral("-enc"), QStringLiteral("UTF-8"), manual, QStringLiteral("-")});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        // The CJK font maps some characters to their radical forms; compatibility normalisation undoes that.
        const QString text =
            QString::fromUtf8(reader.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        for (const char* expected : {"Ombrix 软件说明书", "文件与文件夹", "计算类型", "室外详算", "参数说明图",
                                     "暴雨强度", "Q = k·ψ·q·F / 10000", "曼宁公式", "矩形明沟计算",
                                     "自定义暴雨强度公式.txt", "检查更新", "ombrix-cli", "SERVICES"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
};

QTEST_MAIN(ManualTest)
#include "ManualTest.moc"
