// The main window as a new user meets it: typing into the fields, the error balloon, the option, the
// pickers' search, the formula panel and the result text.
#include "GuiTestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

/// Writes the custom formula file beside the program (UTF-8 with its byte-order mark).
void WriteCustomFormulas(const TestFolders& folders, const QStringList& lines)
{
    QFile file(folders.app.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the custom formula file");
    file.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

// Whole formulas of the forms the catalogue publishes: one whose P = 1 divides by zero (lg(P−1)),
// one whose b depends on P, and one longer than the panel.
const QString DividesAtP1 =
    QStringLiteral("50001|广东|对数测试|4386|@|16.742(1-0.49*10g(2.302585(lg(P)-lg(P-1))))|(t+19.757)^0.642||");
const QString PowerInB = QStringLiteral("50002|广东|幂测试|4369|@|1887(1+0.707*lgP)|(t+9.35P^0.031)^0.695||");
const QString LongFormula = QStringLiteral("50003|广东|长公式|4386|@|16.742(1-0.49*10g(2.302585(lg(P)-lg(P-1))))*(1+0."
                                           "0123*lgP+0.00456*lgP*lgP+0.000789*lgP*lgP*lgP)|"
                                           "(t+19.757+0.123*lgP+0.0456*lgP*lgP)^(0.642+0.0123*lgP)||");
// A typing slip that makes the intensity negative.
const QString NegativeIntensity = QStringLiteral("50004|广东|负强度测试|4386|@|0-2011|(t+10)^0.7||");

void ChooseCity(TFormStormCalc& window, const QString& province, const QString& city)
{
    window.cbb_Province->setCurrentIndex(window.cbb_Province->findText(province));
    window.cbb_ProvinceChange(true);
    const int index = window.cbb_City->findText(city);
    QVERIFY2(index >= 0, qPrintable(city));
    window.cbb_City->setCurrentIndex(index);
    window.cbb_CityChange(true);
}

/// Replaces the text of a field as a user does: select all, then type.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

class MainWindowInputTest : public QObject
{
    Q_OBJECT

private slots:
    void aKeyThatChangesNoTextNeverBringsTheErrorBoxBack()
    {
        // An error box closed with Enter or Esc used to leave the key's release in the field, which
        // recalculated and opened the box again, for ever.
        TestFolders folders;
        WriteCustomFormulas(folders, {DividesAtP1});
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("广东"), QStringLiteral("对数测试"));
        QVERIFY(messages.messages.empty());
        window->EditRepeatYear->setText(QStringLiteral("1"));
        window->cbb_CityChange(true); // the box, as after choosing the city with P = 1
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QCOMPARE(messages.messages[0].text, QStringLiteral("出错：Floating point division by zero"));

        window->EditRepeatYear->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Left}) {
            QTest::keyRelease(window->EditRepeatYear, key);
            QTest::keyClick(window->EditRepeatYear, key);
            window->EditRepeatYear->setFocus();
        }
        QCOMPARE(messages.messages.size(), std::size_t{1});
    }

    void typingThroughAValueTheFormulaCannotTakeIsNotCutOff()
    {
        // P = 1 divides by zero in this formula; on the way to 1.5 the user is told at the field and
        // goes on typing.
        TestFolders folders;
        WriteCustomFormulas(folders, {DividesAtP1});
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("广东"), QStringLiteral("对数测试"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        TypeInto(window->EditRepeatYear, QStringLiteral("1"));
        QVERIFY(messages.BalloonShown());
        QCOMPARE(messages.balloon.Text(), QStringLiteral("出错：Floating point division by zero"));
        QCOMPARE(messages.balloon.Anchor(), static_cast<QWidget*>(window->EditRepeatYear));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".5"));
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("1.5"));
        QVERIFY(!messages.BalloonShown());
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("P = 1.5年")));
        QVERIFY(messages.messages.empty());
    }

    void anIntensityThatIsNoPositiveNumberIsNeverSized()
    {
        TestFolders folders;
        WriteCustomFormulas(folders, {NegativeIntensity});
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("广东"), QStringLiteral("负强度测试"));
        QVERIFY(!messages.messages.empty());
        for (const auto& message : messages.messages) {
            QVERIFY2(message.text.contains(QStringLiteral("在重现期P=5年、降雨历时t=5分钟时算出的暴雨强度为-302.09")),
                     qPrintable(message.text));
            QVERIFY2(message.text.contains(QStringLiteral("0-2011")), qPrintable(message.text)); // the formula
        }
        // Typed into a field, the same stop is told at the field.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        TypeInto(window->EditRepeatYear, QStringLiteral("3"));
        QVERIFY(messages.BalloonShown());
        QVERIFY2(messages.balloon.Text().contains(QStringLiteral("P=3年")), qPrintable(messages.balloon.Text()));
        QVERIFY(messages.balloon.Text().contains(QStringLiteral("不是正数，无法计算")));
        // No flow and no pipe computed from it.
        QVERIFY(!window->Memo_Result->toPlainText().contains(QStringLiteral("L/s")));
    }

    void aPipeCountThatIsNoWholeNumberIsShownAtTheField()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        const struct
        {
            const char* typed;
            bool wrong;
        } cases[] = {{"0", true}, {"2", false}, {"1.5", true}, {"", true}, {"3", false}};
        for (const auto& c : cases) {
            TypeInto(window->EditPipeNum, QString::fromLatin1(c.typed));
            QCOMPARE(messages.BalloonShown(), c.wrong);
            if (c.wrong)
                QCOMPARE(messages.balloon.Text(), QStringLiteral("出错：[管道数量]数值有误，请检查！"));
            QCOMPARE(window->Memo_Result->toPlainText().isEmpty(), c.wrong);
        }
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("管道数量 n = 3")));
        QVERIFY(messages.messages.empty());
    }

    void balloonIsUpExactlyWhileTheValueIsWrong()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        TypeInto(window->EditRepeatYear, QString());
        QVERIFY(messages.BalloonShown());
        // Five keys: "1" and "1." and "1.2" read as numbers, "1.2." and "1.2.3" do not.
        const bool wrongAfter[] = {false, false, false, true, true};
        const QString typed = QStringLiteral("1.2.3");
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), typed.at(i).toLatin1());
            QCOMPARE(messages.BalloonShown(), wrongAfter[i]);
        }
        QCOMPARE(window->EditRepeatYear->text(), typed);
        QCOMPARE(messages.balloon.Text(), QStringLiteral("出错：[重现期P]数值有误，请检查！"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->EditRepeatYear));

        // The balloon points at the field and covers none of the other inputs.
        QVERIFY(messages.balloon.windowFlags() & Qt::FramelessWindowHint);
        const QRect field(window->EditRepeatYear->mapToGlobal(QPoint(0, 0)), window->EditRepeatYear->size());
        QVERIFY(field.adjusted(-1, -1, 1, 1).contains(messages.balloon.TipPoint()));
        for (const QRect& input : BalloonHint::InputsAround(window->EditRepeatYear))
            QVERIFY(!input.intersects(messages.balloon.BodyGeometry()));

        // Another field's change leaves it up while P stays wrong, and the typing stays in that field.
        window->EditFlowArea->setFocus();
        QTest::keyClick(window->EditFlowArea, Qt::Key_0);
        QVERIFY(messages.BalloonShown());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->EditFlowArea));
        QTest::keyClick(window->EditRepeatYear, Qt::Key_Backspace);
        QTest::keyClick(window->EditRepeatYear, Qt::Key_Backspace);
        QCOMPARE(window->EditRepeatYear->text(), QStringLiteral("1.2"));
        QVERIFY(!messages.BalloonShown());
    }

    void tabbingAcrossTheOptionChangesNothing()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("广东"), QStringLiteral("同名区"));
        QVERIFY(window->ComboBoxFormulaInCity->count() >= 3);
        window->ComboBoxFormulaInCity->setCurrentIndex(2);
        window->ComboBoxFormulaInCityChange();
        const QString chosen = window->ComboBoxFormulaInCity->currentText();
        const QString result = window->Memo_Result->toPlainText();

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->chk_ShowMainFOnly->setFocus();
        QTest::keyClick(window->chk_ShowMainFOnly, Qt::Key_Tab);
        window->chk_ShowMainFOnly->setFocus();
        QTest::keyClick(window->chk_ShowMainFOnly, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(window->ComboBoxFormulaInCity->currentText(), chosen);
        QCOMPARE(window->Memo_Result->toPlainText(), result);
        QVERIFY(!window->chk_ShowMainFOnly->isChecked());

        // The space bar is a change of the option: the formula set is loaded again.
        window->chk_ShowMainFOnly->setFocus();
        QTest::keyClick(window->chk_ShowMainFOnly, Qt::Key_Space);
        QVERIFY(window->chk_ShowMainFOnly->isChecked());
        QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 0);
    }

    void theWarningComesAfterTheReloadedResult()
    {
        // 重庆-测试区 has no general formula: checking the option is undone, and the warning must stand
        // in front of the result computed without the option.
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("重庆"), QStringLiteral("测试区"));
        QString behindTheWarning;
        messages.onMessage = [&](const RecordingMessageService::Message& message) {
            if (message.title == QStringLiteral("注意"))
                behindTheWarning = window->Memo_Result->toPlainText();
        };
        window->Memo_Result->clear();
        QTest::mouseClick(window->chk_ShowMainFOnly, Qt::LeftButton);
        QCOMPARE(messages.messages.size(), std::size_t{1});
        QVERIFY(behindTheWarning.startsWith(QStringLiteral("计算过程：")));
        QCOMPARE(behindTheWarning, window->Memo_Result->toPlainText());
    }

    void anAbandonedSearchShowsTheChosenProvinceAgain()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QString chosen = window->cbb_Province->currentText();
        const QString city = window->cbb_City->currentText();
        const int provinces = window->cbb_Province->count();

        window->cbb_Province->setFocus();
        window->cbb_Province->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hb"));
        QCOMPARE(window->cbb_Province->currentText(), QStringLiteral("hb"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(window->cbb_Province->currentText(), chosen);
        QCOMPARE(window->cbb_Province->count(), provinces);
        QCOMPARE(window->cbb_City->currentText(), city);
        QCOMPARE(window->CurrentProvince, chosen);

        // Leaving the picker abandons a search too, in the city picker as well.
        window->cbb_City->setFocus();
        window->cbb_City->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        window->EditFlowArea->setFocus();
        QCOMPARE(window->cbb_City->currentText(), city);
        QVERIFY(window->cbb_City->currentIndex() >= 0);
    }

    void aSearchWithoutMatchDropsDownAnEmptyList()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->cbb_Province->setFocus();
        window->cbb_Province->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("qq"));
        QCOMPARE(window->cbb_Province->count(), 0);
        QAbstractItemView* list = window->cbb_Province->findChild<QCompleter*>()->popup();
        QVERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(window->cbb_Province->currentText(), QStringLiteral("qq"));
    }

    void wholeFormulasReadAsAnEngineerWritesThem()
    {
        TestFolders folders;
        WriteCustomFormulas(folders, {PowerInB, DividesAtP1});
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("广东"), QStringLiteral("幂测试"));
        QCOMPARE(window->LabelFormulaTop->text(), QStringLiteral("1887(1+0.707lgP)"));
        QCOMPARE(window->LabelFormulaBottom1->text(), QStringLiteral("(t+9.35P<sup>0.031</sup>)"));
        QCOMPARE(window->LabelFormulaBottom2->text(), QStringLiteral("0.695"));
        QVERIFY(
            window->Memo_Result->toPlainText().contains(QStringLiteral("q=1887(1+0.707lgP)/(t+9.35P^0.031)^0.695")));

        ChooseCity(*window, QStringLiteral("广东"), QStringLiteral("对数测试"));
        QCOMPARE(window->LabelFormulaTop->text(), QStringLiteral("16.742(1-0.49lg(2.302585(lg(P)-lg(P-1))))"));
        QVERIFY(window->Memo_Result->toPlainText().contains(QStringLiteral("i=16.742(1-0.49lg(")));
        QVERIFY(!window->Memo_Result->toPlainText().contains(QStringLiteral("10g")));
    }

    void aLongFormulaFitsThePanelAndTheWindowKeepsItsSize()
    {
        TestFolders folders;
        WriteCustomFormulas(folders, {LongFormula});
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        const QSize before = window->size();
        ChooseCity(*window, QStringLiteral("广东"), QStringLiteral("长公式"));
        QTest::qWait(20); // let the layout settle
        QCOMPARE(window->size(), before);
        QVERIFY(window->minimumSizeHint().width() <= before.width());
        // Drawn smaller than usual, wrapped in its row, and within the panel.
        QLabel* numerator = window->LabelFormulaTop;
        QVERIFY(numerator->font().pixelSize() < 14);
        QVERIFY(numerator->geometry().right() < window->PanelMid->width());
        if (numerator->wordWrap())
            QVERIFY(numerator->heightForWidth(numerator->width()) <= numerator->height());
        else
            QVERIFY(numerator->sizeHint().width() <= numerator->width());
        QVERIFY(!numerator->text().contains(QStringLiteral("*")));

        // Back to an ordinary formula: the usual size again.
        ChooseCity(*window, QStringLiteral("上海"), QStringLiteral("上海"));
        QCOMPARE(window->LabelFormulaTop->font().pixelSize(), 14);
        QCOMPARE(window->size(), before);
    }

    void resultTextWrapsAndKeepsItsColumns()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        const auto lines = [&window](const QString& containing) {
            for (QTextBlock block = window->Memo_Result->document()->begin(); block.isValid(); block = block.next())
                if (block.text().contains(containing))
                    return block.layout()->lineCount();
            return 0;
        };
        // At the window's size the two-column lines stand on one line each, their columns lined up.
        for (QRadioButton* mode : {window->RadioButton1, window->RadioButton2, window->RadioButton3}) {
            QTest::mouseClick(mode, Qt::LeftButton);
            QTest::qWait(10);
            for (const char* piece : {"重现期 P =", "汇水面积 F =", "管道数量 n =", "按内径计算 =", "最小管径 ="})
                QVERIFY2(lines(QString::fromUtf8(piece)) == 1, piece);
        }
        // A line longer than the memo wraps at its width: there is nothing to scroll sideways.
        window->EditFlowArea->setText(QStringLiteral("123456789012.123"));
        window->MyCalcFuncMain();
        window->resize(window->minimumSizeHint().width(), window->height());
        QTest::qWait(20);
        QCOMPARE(window->Memo_Result->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(window->Memo_Result->horizontalScrollBar()->maximum(), 0);
        QVERIFY(lines(QStringLiteral("/10000 =")) > 1);
    }

    void qtTextsAreChinese()
    {
        QVERIFY(LoadQtChineseTexts());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
};

QTEST_MAIN(MainWindowInputTest)
#include "MainWindowInputTest.moc"
