// What the main window remembers between runs beyond its inputs (its place and size, 按内径计算), and
// settings files it cannot or must not write.
#include "GuiTestSupport.h"

#include "text/IniFile.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

QString OptionsPath(const TestFolders& folders)
{
    return folders.profile.filePath(QStringLiteral("options.ini"));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class WindowSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void placeSizeAndInnerDiameterComeBack()
    {
        TestFolders folders;
        RecordingMessageService messages;
        {
            auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
            window->resize(520, 560);
            window->move(40, 30);
            QTest::mouseClick(window->chk_CalcByInner, Qt::LeftButton);
            QVERIFY(window->chk_CalcByInner->isChecked());
            QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("按内径计算 = 是")));
        }
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QCOMPARE(window->size(), QSize(520, 560));
        QCOMPARE(window->pos(), QPoint(40, 30));
        QVERIFY(window->chk_CalcByInner->isChecked());
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("按内径计算 = 是")));
        QVERIFY(messages.messages.empty());
    }

    void olderOrUnreachablePlacesKeepTheFirstSizeInTheCentre()
    {
        const struct
        {
            const char* what;
            QByteArray ini;
        } cases[] = {
            {"a file of an older version", "\xEF\xBB\xBF[LASTDATA]\r\n重现期=7\r\n"},
            {"a place on a screen unplugged since",
             "\xEF\xBB\xBF[OPTIONS]\r\n主窗口左=-5000\r\n主窗口上=30\r\n主窗口宽=500\r\n主窗口高=560\r\n"},
            {"a size smaller than the window can be",
             "\xEF\xBB\xBF[OPTIONS]\r\n主窗口左=10\r\n主窗口上=10\r\n主窗口宽=50\r\n主窗口高=40\r\n"},
        };
        TestFolders reference;
        RecordingMessageService messages;
        QSize firstSize;
        QPoint firstPlace;
        {
            auto window = StartWindow(reference.TestCatalogueEnvironment(), messages);
            firstSize = window->size();
            firstPlace = window->pos();
        }
        for (const auto& c : cases) {
            TestFolders folders;
            WriteAll(OptionsPath(folders), c.ini);
            auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
            QVERIFY2(window->size() == firstSize, c.what);
            QVERIFY2(window->pos() == firstPlace, c.what);
            QVERIFY2(!window->chk_CalcByInner->isChecked(), c.what);
        }
    }

    void aReadOnlySettingsFileIsLeftAsItIs()
    {
        TestFolders folders;
        const QByteArray pinned = "\xEF\xBB\xBF[LASTDATA]\r\n重现期=7\r\n";
        WriteAll(OptionsPath(folders), pinned);
        QVERIFY(QFile::setPermissions(OptionsPath(folders), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        RecordingMessageService messages;
        {
            auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
            QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("7"));
            window->EditRepeatYear->setText(QStringLiteral("9"));
        }
        QCOMPARE(ReadAll(OptionsPath(folders)), pinned);
        QVERIFY(!(QFileInfo(OptionsPath(folders)).permissions() & QFileDevice::WriteOwner));
        QVERIFY(messages.messages.empty());
    }

    void anUnreadableSettingsFileMayBeSetAside()
    {
        // A file that says it is UTF-8 and is not: it cannot be read, now or at any later start.
        const QByteArray broken = "\xEF\xBB\xBF[LASTDATA]\r\n\xC3\x28=1\r\n";
        const QString aside = QStringLiteral("options.ini.%1.bak").arg(QDate::currentDate().toString(Qt::ISODate));

        // Declined: the file stays as it is, also at exit.
        {
            TestFolders folders;
            WriteAll(OptionsPath(folders), broken);
            RecordingMessageService messages;
            messages.confirmAnswers.push_back(false);
            {
                auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
                QCOMPARE(messages.messages.size(), std::size_t{1});
                QCOMPARE(messages.messages[0].title, QStringLiteral("询问"));
                QVERIFY(messages.messages[0].text.contains(aside));
            }
            QCOMPARE(ReadAll(OptionsPath(folders)), broken);
            QVERIFY(!QFile::exists(folders.profile.filePath(aside)));
        }

        // Accepted: the file is kept under the dated name, the run starts from the defaults and writes a
        // new settings file at exit.
        TestFolders folders;
        WriteAll(OptionsPath(folders), broken);
        WriteAll(folders.profile.filePath(aside), "an earlier one");
        RecordingMessageService messages;
        messages.confirmAnswers.push_back(true);
        {
            auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
            QCOMPARE(messages.messages.size(), std::size_t{1});
            QVERIFY(window->RadioButton1->isChecked());
            QVERIFY(window->Memo_Result->toPlainText().startsWith(QStringLiteral("计算过程：")));
        }
        const QString secondAside =
            QStringLiteral("options.ini.%1-2.bak").arg(QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(ReadAll(folders.profile.filePath(secondAside)), broken);
        QCOMPARE(ReadAll(folders.profile.filePath(aside)), QByteArray("an earlier one"));
        const ombrix::IniFile saved = ombrix::IniFile::Load(OptionsPath(folders).toStdString());
        QCOMPARE(saved.ReadInteger("LASTDATA", "计算类型序号", 0), 1);
    }
};

QTEST_MAIN(WindowSettingsTest)
#include "WindowSettingsTest.moc"
