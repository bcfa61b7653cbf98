// Start-up and shutdown of the main window with a small test catalogue: the per-run database file, the
// pickers, the first calculation, the settings written at exit and read at the next start.
#include "GuiTestSupport.h"

#include "storage/Database.h"
#include "text/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->itemText(i));
    return items;
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void temporaryDatabaseLivesAsLongAsTheWindow()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(window->StartupFinished());
        const QString dbFile = window->DbFile();
        QVERIFY(dbFile.startsWith(folders.temp.path()));
        QVERIFY(QFileInfo(dbFile).fileName().startsWith(QStringLiteral("tmp")));
        QVERIFY(QFile::exists(dbFile));
        window.reset();
        QVERIFY(!QFile::exists(dbFile));
    }

    void firstStartShowsTheFirstProvinceCityAndResult()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(messages.messages.empty());
        QVERIFY(window->cbb_Province->isEnabled());
        QVERIFY(window->RadioButton1->isChecked());
        QCOMPARE(window->cbb_Province->currentText(), Items(window->cbb_Province).first());
        QVERIFY(window->cbb_City->currentIndex() == 0);
        QVERIFY(window->Label_Notice->text().startsWith(QStringLiteral("[") + window->cbb_Province->currentText()));
        QVERIFY(window->Memo_Result->toPlainText().startsWith(QStringLiteral("计算过程：")));
    }

    void junkDatabaseFileIsReportedAndEndsTheProgram()
    {
        // A database file whose bytes are not the catalogue: connecting fails with SQLite's message.
        TestFolders folders;
        QFile junk(folders.app.filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        StormCalcEnvironment environment = folders.Environment();
        environment.catalogueFile = junk.fileName();
        RecordingMessageService messages;
        auto window = StartWindow(environment, messages);
        QVERIFY(window->Terminated());
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].title, QStringLiteral("错误"));
        QVERIFY(messages.messages[0].text.startsWith(QStringLiteral("出错：")));
    }

    void databaseOfAnotherVersionEndsTheProgramSilently()
    {
        TestFolders folders;
        const QString copy = folders.app.filePath(QStringLiteral("old.db"));
        QVERIFY(QFile::copy(QStringLiteral(OMBRIX_TEST_CATALOGUE), copy));
        {
            ombrix::Database db = ombrix::Database::Open(copy.toStdString(), ombrix::CatalogueKeyHex());
            db.Execute("UPDATE options SET value = '2.09' WHERE value = '2.10'");
        }
        StormCalcEnvironment environment = folders.Environment();
        environment.catalogueFile = copy;
        RecordingMessageService messages;
        auto window = StartWindow(environment, messages);
        QVERIFY(window->Terminated());
        QVERIFY(messages.messages.empty());
    }

    void unreadableBuiltInDatabaseLeavesThePickersDisabled()
    {
        TestFolders folders;
        StormCalcEnvironment environment = folders.Environment();
        environment.catalogueFile = folders.app.filePath(QStringLiteral("missing.db"));
        RecordingMessageService messages;
        TFormStormCalc window(environment, messages);
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].title, QStringLiteral("错误"));
        window.show();
        QTest::qWait(50);
        QVERIFY(!window.StartupFinished());
        QVERIFY(!window.cbb_Province->isEnabled());
        QVERIFY(window.DbFile().isEmpty());
    }

    void deletedDatabaseFileIsReportedAsDamagedProgram()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = std::make_unique<TFormStormCalc>(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(QFile::remove(window->DbFile()));
        window->show();
        QVERIFY(QTest::qWaitFor([&] { return window->Terminated(); }, 5000));
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].title, QStringLiteral("信息"));
        QCOMPARE(messages.messages[0].text, QStringLiteral("程序文件损坏，请重新下载新程序文件！"));
    }

    void typingInitialsNarrowsTheProvinces()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->cbb_Province->lineEdit()->clear();
        QTest::keyClicks(window->cbb_Province->lineEdit(), QStringLiteral("sh"));
        QCOMPARE(Items(window->cbb_Province), QStringList{QStringLiteral("上海")});
        QCOMPARE(window->cbb_Province->currentText(), QStringLiteral("sh")); // the typed text stays
        // Choosing the match loads its cities; the drop-down then shows every province again.
        window->cbb_Province->setCurrentIndex(0);
        window->cbb_ProvinceChange(true);
        QCOMPARE(window->cbb_City->currentText(), QStringLiteral("上海"));
        window->cbb_ProvinceDropDown();
        QVERIFY(window->cbb_Province->count() > 1);
        QCOMPARE(window->cbb_Province->currentText(), QStringLiteral("上海"));
    }

    void automaticChoiceCityListsTheTemporaryEntry()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->cbb_Province->setCurrentIndex(window->cbb_Province->findText(QStringLiteral("北京")));
        window->cbb_ProvinceChange(true);
        window->cbb_City->setCurrentIndex(window->cbb_City->findText(QStringLiteral("北京Ⅰ区")));
        window->cbb_CityChange(true);
        QVERIFY(window->Label_Notice->text().endsWith(QStringLiteral(" [按P-t自动选择]")));
        QVERIFY(!window->ComboBoxFormulaInCity->isEnabled());
        const int last = window->ComboBoxFormulaInCity->count() - 1;
        QCOMPARE(window->ComboBoxFormulaInCity->itemText(last), QStringLiteral("临时"));
        // t = 5 chooses the t≤5 piece by its condition.
        window->EditStormTime->setText(QStringLiteral("5"));
        window->MyCalcFuncMain();
        QVERIFY(window->ComboBoxFormulaInCity->currentText().contains(QStringLiteral("t≤5min")));
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("1558(1+0.955lgP)")));
    }

    void mainFormulaOptionOnACityWithoutGeneralFormulaIsSwitchedOff()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        auto* province = window->findChild<QComboBox*>(QStringLiteral("cbb_Province"));
        province->setCurrentIndex(province->findText(QStringLiteral("重庆")));
        window->cbb_ProvinceChange(true);
        // A city whose formulas come per return period: the list replaces the return-period edit.
        auto* years = window->findChild<QComboBox*>(QStringLiteral("ComboBoxRepeatYear"));
        QVERIFY(years->isVisible());
        QCOMPARE(Items(years), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("2"));

        auto* option = window->findChild<QCheckBox*>(QStringLiteral("chk_ShowMainFOnly"));
        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(!option->isChecked());
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].title, QStringLiteral("注意"));
        QCOMPARE(messages.messages[0].text, QStringLiteral("重庆-测试区 不包含总公式!\n总公式优先选项已取消！"));
        // The full automatic list is back.
        auto* list = window->findChild<QComboBox*>(QStringLiteral("ComboBoxFormulaInCity"));
        QCOMPARE(list->itemText(list->count() - 1), QStringLiteral("临时"));

        // Choosing P = 5 from the list computes with the P = 5 formula.
        years->setCurrentIndex(1);
        window->ComboBoxRepeatYearChange();
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("5"));
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("2100(1+0.8lgP)")));
    }

    void modeSwitchOnAReturnPeriodListCityShowsThePeriodItComputes()
    {
        // 重庆-测试区 publishes formulas for P = 2 and P = 5 only; its P comes from the list. A mode
        // switch puts the mode's default P into the edit, and the list must show that P (or nothing
        // when it has no such entry), never the P chosen before.
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->cbb_Province->setCurrentIndex(window->cbb_Province->findText(QStringLiteral("重庆")));
        window->cbb_ProvinceChange(true);
        QCOMPARE(window->ComboBoxRepeatYear->currentText(), QStringLiteral("2"));

        QTest::mouseClick(window->RadioButton2, Qt::LeftButton); // default P = 5
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("5"));
        QCOMPARE(window->ComboBoxRepeatYear->currentText(), QStringLiteral("5"));
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("P = 5年")));

        QTest::mouseClick(window->RadioButton3, Qt::LeftButton); // default P = 3: not in the list
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("3"));
        QCOMPARE(window->ComboBoxRepeatYear->currentIndex(), -1);
    }

    void typingInTheCityPickerKeepsTheFocusThere()
    {
        // A search by initials takes several keys. The formula set of the city chosen last is loaded
        // again on each key; that must neither report a valid field as wrong nor move the focus, which
        // would send the next letter into a numeric field.
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->cbb_City->setFocus();
        window->cbb_City->lineEdit()->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->cbb_City));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_J);
        QCOMPARE(window->cbb_City->currentText(), QStringLiteral("bj"));
        QCOMPARE(Items(window->cbb_City), (QStringList{QStringLiteral("北京Ⅰ区"), QStringLiteral("北京Ⅱ区")}));
        QVERIFY(messages.balloons.isEmpty());
        // The result is that of the city whose formulas are loaded.
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("1558(1+0.955lgP)")));
    }

    void startWithoutCatalogueKeepsTheSavedChoiceOfCity()
    {
        // A custom formula line without a province stops the catalogue at start. The user mends the
        // file and starts again: the province, city and formula chosen before must still be there.
        TestFolders folders;
        {
            ombrix::IniFile ini = ombrix::IniFile::Load(folders.profile.filePath("options.ini").toStdString());
            ini.WriteString("LASTDATA", "省", "上海");
            ini.WriteString("LASTDATA", "市", "上海");
            ini.WriteInteger("LASTDATA", "公式编号", 1);
            ini.Save();
        }
        QFile custom(folders.app.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
        QVERIFY(custom.open(QIODevice::WriteOnly));
        custom.write("50001\r\n");
        custom.close();
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(!messages.messages.empty());
        QCOMPARE(window->cbb_Province->count(), 0);
        window.reset();

        const ombrix::IniFile saved = ombrix::IniFile::Load(folders.profile.filePath("options.ini").toStdString());
        QCOMPARE(saved.ReadString("LASTDATA", "省", ""), std::string("上海"));
        QCOMPARE(saved.ReadString("LASTDATA", "市", ""), std::string("上海"));
        QCOMPARE(saved.ReadInteger("LASTDATA", "公式编号", 0), 1);
    }

    void clearingTheReturnPeriodShowsTheBalloon()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->EditRepeatYear->setFocus();
        window->EditRepeatYear->selectAll();
        QTest::keyClick(window->EditRepeatYear, Qt::Key_Backspace);
        QCOMPARE(messages.balloons.last(), QStringLiteral("出错：[重现期P]数值有误，请检查！"));
        QVERIFY(window->Memo_Result->toPlainText().isEmpty());
        QTest::keyClicks(window->EditRepeatYear, QStringLiteral("3"));
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("P = 3年")));
    }

    void settingsOfAModeFourRunComeBack()
    {
        TestFolders folders;
        RecordingMessageService messages;
        {
            auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
            window->EditFlowArea->setText(QStringLiteral("1234"));
            QTest::mouseClick(window->RadioButton4, Qt::LeftButton);
            window->EditRepeatYear->setText(QStringLiteral("7"));
            window->cbb_Province->setCurrentIndex(window->cbb_Province->findText(QStringLiteral("上海")));
            window->cbb_ProvinceChange(true);
        }
        const ombrix::IniFile saved = ombrix::IniFile::Load(folders.profile.filePath("options.ini").toStdString());
        QCOMPARE(saved.ReadInteger("LASTDATA", "计算类型序号", 0), 4);
        QCOMPARE(saved.ReadString("LASTDATA", "省", ""), std::string("上海"));

        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(window->RadioButton4->isChecked());
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("7"));  // saved text over the mode default
        QCOMPARE(window->EditFlowArea->text(), QStringLiteral("1234")); // hidden in mode 4, still restored
        QCOMPARE(window->cbb_Province->currentText(), QStringLiteral("上海"));
    }

    void unwritableSettingsDoNotStopTheShutdown()
    {
        // A folder where the settings file should be: it can be neither read nor replaced.
        TestFolders folders;
        QVERIFY(QDir(folders.profile.path()).mkdir(QStringLiteral("options.ini")));
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(window->StartupFinished());
        QCOMPARE(messages.messages.size(), std::size_t{1}); // the settings could not be read: set aside?
        QCOMPARE(messages.messages[0].title, QStringLiteral("询问"));
        const QString dbFile = window->DbFile();
        window.reset(); // saving fails; the database file is still removed
        QVERIFY(!QFile::exists(dbFile));
        QVERIFY(QFileInfo(folders.profile.filePath(QStringLiteral("options.ini"))).isDir());
    }

    void unknownSavedProvinceFallsBackToTheFirst()
    {
        TestFolders folders;
        {
            ombrix::IniFile ini = ombrix::IniFile::Load(folders.profile.filePath("options.ini").toStdString());
            ini.WriteString("LASTDATA", "省", "火星");
            ini.WriteString("LASTDATA", "市", "上海");
            ini.WriteString("LASTDATA", "重现期", "abc");
            ini.Save();
        }
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QCOMPARE(window->cbb_Province->currentIndex(), 0);
        // A saved text that is no number is restored as it is and reported by the calculation.
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("abc"));
        QCOMPARE(messages.balloons.last(), QStringLiteral("出错：[重现期P]数值有误，请检查！"));
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
