// The detailed calculation's panel in mode 4: buttons, the segment dialog, the calculation, the context
// menu with undo and redo, copying, the data file and the detached window.
#include "GuiTestSupport.h"

#include "DetailCalcPanel.h"
#include "UnitAddModifyData.h"
#include "UnitDetailCalc.h"

#include "detailcalc/DetailDataFile.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

using Col = ombrix::SegmentColumn;

std::unique_ptr<TFormStormCalc> StartInMode4(const StormCalcEnvironment& environment, MessageService& messages)
{
    auto window = std::make_unique<TFormStormCalc>(environment, messages);
    window->show();
    if (!QTest::qWaitFor([&] { return window->StartupFinished() || window->Terminated(); }, 5000))
        qWarning("start-up did not finish");
    QTest::mouseClick(window->RadioButton4, Qt::LeftButton);
    return window;
}

/// Shortcuts reach only the active window; a closed dialog may leave none active.
void Activate(QWidget* window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window did not become active");
}

QString CellText(const DetailCalcPanel* panel, int row, Col column)
{
    return QString::fromStdString(panel->Table().Cell(row, column));
}

/// Runs `fill` on the modal add dialog as soon as it is shown, then closes it.
void AddThroughDialog(DetailCalcPanel* panel, const std::function<void(TFormAddDetailData*)>& fill)
{
    QTimer::singleShot(0, panel, [panel, fill] {
        TFormAddDetailData* dialog = panel->FormAddDetailData;
        if (!dialog)
            return;
        fill(dialog);
        dialog->close();
    });
    panel->AddDetailRow();
}

/// A small segment the test catalogue's pipes carry: 100 m², ψ 0.65.
void AddSmallSegment(DetailCalcPanel* panel, const QString& length, int times = 1)
{
    AddThroughDialog(panel, [&](TFormAddDetailData* dialog) {
        dialog->edt_PipeLength->setText(length);
        dialog->edt_WaterArea->setText(QStringLiteral("100"));
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(dialog->btn_Add, Qt::LeftButton);
    });
}

} // namespace

class DetailCalcPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonsAndMenuAreThoseOfTheDetailedMode()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        auto* panel = window->findChild<DetailCalcPanel*>(QStringLiteral("Panel_CalcDetail"));
        QVERIFY(panel && panel->isVisible());
        const struct
        {
            const char* name;
            int tag;
            const char* caption;
            const char* hint;
        } buttons[] = {
            {"btn_XiangSuan1", 1, "输入数据", "输入原始数据"},
            {"btn_XiangSuan2", 2, "保存数据", "保存数据"},
            {"btn_XiangSuan3", 3, "载入数据", "载入保存的数据"},
            {"btn_XiangSuan4", 4, "初  算", "锁定坡度自动计算"},
            {"btn_XiangSuan6", 6, "复  算", "锁定管径、坡度自动计算"},
            {"btn_XiangSuan5", 5, "输出结果", "输入计算书到excel表格"},
        };
        int left = -1;
        for (const auto& spec : buttons) {
            auto* button = panel->findChild<QPushButton*>(QString::fromLatin1(spec.name));
            QVERIFY2(button, spec.name);
            QCOMPARE(button->property("Tag").toInt(), spec.tag);
            QCOMPARE(button->text(), QString::fromUtf8(spec.caption));
            QCOMPARE(button->toolTip(), QString::fromUtf8(spec.hint));
            QVERIFY2(button->x() > left, spec.name); // left to right in the order 1, 2, 3, 4, 6, 5
            left = button->x();
        }
        const struct
        {
            const char* name;
            const char* caption;
            QKeySequence shortcut;
        } items[] = {
            {"mni_Add", "添加 ...", {}},
            {"mni_Modify", "修改 ...", {}},
            {"mni_InsertRow", "插入一行", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
            {"mni_DeleteRow", "删除一行", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {"mni_moveUp", "向上移动", QKeySequence(Qt::CTRL | Qt::Key_U)},
            {"mni_MoveDown", "向下移动", QKeySequence(Qt::CTRL | Qt::Key_D)},
            {"mni_ClearAllData", "清空所有数据", {}},
            {"mni_MaxXiangSuanArea", "最大化计算区", QKeySequence(Qt::Key_F11)},
        };
        for (const auto& spec : items) {
            auto* action = panel->PopupMenu_StringGrid->findChild<QAction*>(QString::fromLatin1(spec.name));
            QVERIFY2(action, spec.name);
            QCOMPARE(action->text(), QString::fromUtf8(spec.caption));
            QCOMPARE(action->shortcut(), spec.shortcut);
        }
        QVERIFY(panel->mni_MaxXiangSuanArea->isCheckable());
        // The table: whole rows, no typing, the material column 120 wide, rows 22 high.
        QCOMPARE(panel->SG_DetailCalc->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(panel->SG_DetailCalc->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(panel->SG_DetailCalc->columnWidth(13), 120);
        QCOMPARE(panel->SG_DetailCalc->verticalHeader()->defaultSectionSize(), 22);
    }

    void dialogAddsRowsAndRefusesWhatIsNoNumber()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        window->EditHengGuanPoDu->setText(QStringLiteral("4.0"));

        AddThroughDialog(panel, [&](TFormAddDetailData* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("添加数据"));
            QCOMPARE(dialog->btn_Add->text(), QStringLiteral("添加"));
            QVERIFY(!dialog->cbb_Diameter->isVisible());
            QCOMPARE(dialog->edt_HengGuanPoDu->text(), QStringLiteral("4.0")); // the main window's default slope
            QCOMPARE(dialog->cbb_Pipe->currentText(), window->cbb_Pipe->currentText());
            // Letters never reach the length; the slope takes them and refuses them on apply.
            dialog->edt_PipeLength->clear();
            QTest::keyClicks(dialog->edt_PipeLength, QStringLiteral("0.5a"));
            QCOMPARE(dialog->edt_PipeLength->text(), QStringLiteral("0.5"));
            dialog->cbb_PipeLengthUnit->setCurrentText(QStringLiteral("km"));
            dialog->edt_HengGuanPoDu->setText(QStringLiteral("4x"));
            QTest::mouseClick(dialog->btn_Add, Qt::LeftButton);
            QCOMPARE(messages.balloons.value(0), QStringLiteral("出错：[管段坡度]数值有误，请检查！"));
            QVERIFY(panel->Table().IsEmpty());
            dialog->edt_HengGuanPoDu->setText(QStringLiteral("4"));
            QTest::mouseClick(dialog->btn_Add, Qt::LeftButton);
            QTest::mouseClick(dialog->btn_Add, Qt::LeftButton); // each press adds again
        });
        QCOMPARE(panel->Table().RowCount(), 2);
        QCOMPARE(CellText(panel, 0, Col::Length), QStringLiteral("500.00"));
        QCOMPARE(CellText(panel, 0, Col::OwnArea), QStringLiteral("0.1000"));
        QCOMPARE(CellText(panel, 1, Col::Number), QStringLiteral("2-3"));
        QCOMPARE(panel->SG_DetailCalc->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2-3"));
        QVERIFY(!panel->FormAddDetailData); // the add dialog is freed when it closes
    }

    void calculationFillsTheTableAndRecalculationKeepsAChangedDiameter()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        AddSmallSegment(panel, QStringLiteral("30"), 2);
        QTest::mouseClick(panel->btn_XiangSuan4, Qt::LeftButton);
        QVERIFY2(messages.messages.empty(), qPrintable(messages.messages.empty() ? "" : messages.messages[0].text));
        for (int column = 0; column < ombrix::SegmentColumnCount; ++column)
            if (column != static_cast<int>(Col::AdditionalFlow))
                QVERIFY2(!CellText(panel, 1, static_cast<Col>(column)).isEmpty(), qPrintable(QString::number(column)));
        QCOMPARE(panel->edt_TotalPipeLength->text(), QStringLiteral("60.00"));
        QCOMPARE(panel->edt_TotalAreaNum->text(), QStringLiteral("0.0200"));
        const QString chosen = CellText(panel, 0, Col::DesignDiameter);

        // Modify row 1 to the largest diameter of its material, then recalculate.
        panel->SelectRow(0);
        panel->ModifyDetailRow();
        TFormAddDetailData* dialog = panel->FormAddDetailData;
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改数据"));
        QCOMPARE(dialog->cbb_Diameter->currentText(), chosen);
        QCOMPARE(dialog->edt_WaterArea->text(), QStringLiteral("100"));
        dialog->cbb_Diameter->setCurrentIndex(dialog->cbb_Diameter->count() - 1);
        const QString largest = dialog->cbb_Diameter->currentText();
        QTest::mouseClick(dialog->btn_Add, Qt::LeftButton);
        QCOMPARE(CellText(panel, 0, Col::DesignDiameter), largest);
        QVERIFY(CellText(panel, 0, Col::Velocity).isEmpty());
        dialog->close();
        QTest::mouseClick(panel->btn_XiangSuan6, Qt::LeftButton);
        QVERIFY(messages.messages.empty());
        QCOMPARE(CellText(panel, 0, Col::DesignDiameter), largest);
        QVERIFY(!CellText(panel, 0, Col::Velocity).isEmpty());
    }

    void recalculationOfBlankDiametersNamesTheSegment()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        AddSmallSegment(panel, QStringLiteral("30"));
        QTest::mouseClick(panel->btn_XiangSuan6, Qt::LeftButton);
        QCOMPARE(messages.messages.size(), std::size_t(1));
        QCOMPARE(messages.messages[0].title, QStringLiteral("错误"));
        QCOMPARE(messages.messages[0].text, QStringLiteral("在管段\"1-2\"发现错误管径数据，请检查或先初算"));
        // An unreadable t1 gets the window's balloon and computes nothing.
        window->EditStormTime->setText(QStringLiteral(""));
        QTest::mouseClick(panel->btn_XiangSuan4, Qt::LeftButton);
        QCOMPARE(messages.balloons.last(), QStringLiteral("出错：[地面集水t1(分钟)]数值有误，请检查！"));
        QVERIFY(CellText(panel, 0, Col::Velocity).isEmpty());
    }

    void deletionIsUndoneAndRedoneFromTheKeyboard()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        AddSmallSegment(panel, QStringLiteral("10"));
        AddSmallSegment(panel, QStringLiteral("20"));
        AddSmallSegment(panel, QStringLiteral("30"));
        Activate(window.get());
        panel->SG_DetailCalc->setFocus();
        panel->SelectRow(1);

        messages.confirmAnswers = {false};
        QTest::keyClick(panel->SG_DetailCalc, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(!messages.messages.empty());
        QCOMPARE(messages.messages.back().text, QStringLiteral("确定要删除管段“2-3”吗？"));
        QCOMPARE(messages.messages.back().title, QStringLiteral("删除"));
        QCOMPARE(panel->Table().RowCount(), 3);

        messages.confirmAnswers = {true};
        QTest::keyClick(panel->SG_DetailCalc, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(panel->Table().RowCount(), 2);
        QCOMPARE(CellText(panel, 1, Col::Length), QStringLiteral("30.00"));

        QTest::keyClick(panel->SG_DetailCalc, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(panel->Table().RowCount(), 3);
        QCOMPARE(CellText(panel, 1, Col::Length), QStringLiteral("20.00"));
        QTest::keyClick(panel->SG_DetailCalc, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(panel->Table().RowCount(), 2);

        // Ctrl+Insert on a selected row opens the insert dialog beside the table; it stays open and
        // inserts before the selected row on each press.
        panel->SelectRow(1);
        QTest::keyClick(panel->SG_DetailCalc, Qt::Key_Insert, Qt::ControlModifier);
        TFormAddDetailData* insert = panel->FormAddDetailData;
        QVERIFY(insert && insert->isVisible());
        QCOMPARE(insert->windowTitle(), QStringLiteral("插入数据"));
        QCOMPARE(insert->btn_Add->text(), QStringLiteral("插入"));
        insert->edt_PipeLength->setText(QStringLiteral("15"));
        QTest::mouseClick(insert->btn_Add, Qt::LeftButton);
        QVERIFY(insert->isVisible());
        QCOMPARE(panel->Table().RowCount(), 3);
        QCOMPARE(CellText(panel, 1, Col::Length), QStringLiteral("15.00"));
        QCOMPARE(CellText(panel, 2, Col::Length), QStringLiteral("30.00"));
        QCOMPARE(CellText(panel, 2, Col::Number), QStringLiteral("3-4"));
        insert->close();
        panel->Undo();
        Activate(window.get());
        panel->SG_DetailCalc->setFocus();

        // Moves through the shortcuts keep the numbers in place.
        panel->SelectRow(1);
        QTest::keyClick(panel->SG_DetailCalc, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(CellText(panel, 0, Col::Length), QStringLiteral("30.00"));
        QCOMPARE(CellText(panel, 0, Col::Number), QStringLiteral("1-2"));
        QCOMPARE(panel->SelectedRow(), 0);

        messages.confirmAnswers = {true};
        panel->PopupMenu_StringGrid->findChild<QAction*>(QStringLiteral("mni_ClearAllData"))->trigger();
        QVERIFY(panel->Table().IsEmpty());
        panel->Undo();
        QCOMPARE(panel->Table().RowCount(), 2);
    }

    void copyPutsTheTitleRowAndTheSelectedRowsOnTheClipboard()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        AddSmallSegment(panel, QStringLiteral("10"));
        AddSmallSegment(panel, QStringLiteral("20"));
        Activate(window.get());
        panel->SG_DetailCalc->setFocus();
        panel->SelectRow(1);
        QTest::keyClick(panel->SG_DetailCalc, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("管段编号\t管段长度m\t本段面积ha")));
        QCOMPARE(lines[0].count(QLatin1Char('\t')), 19);
        QVERIFY(lines[1].startsWith(QStringLiteral("2-3\t20.00\t0.0100")));
        panel->SG_DetailCalc->clearSelection();
        QCOMPARE(panel->CopyText().count(QLatin1Char('\n')), 3); // nothing selected: all rows
    }

    void savedTableLoadsBackAndAForeignFileChangesNothing()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        QTest::mouseClick(panel->btn_XiangSuan2, Qt::LeftButton);
        QCOMPARE(messages.messages.back().text, QStringLiteral("没有数据可以保存！"));

        AddSmallSegment(panel, QStringLiteral("10"));
        QTest::mouseClick(panel->btn_XiangSuan4, Qt::LeftButton);
        const ombrix::SegmentTable computed = panel->Table();
        const QString chosen = folders.app.path() + QStringLiteral("/线路.dat");
        messages.fileAnswers = {chosen};
        QTest::mouseClick(panel->btn_XiangSuan2, Qt::LeftButton);
        QCOMPARE(messages.suggestedPaths.last(), QStringLiteral("室外详算数据.txt"));
        const QString saved = folders.app.path() + QStringLiteral("/线路.txt");
        QVERIFY(QFile::exists(saved));

        const QString foreign = folders.app.path() + QStringLiteral("/other.txt");
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[options]\r\n");
        file.close();
        messages.confirmAnswers = {true};
        messages.fileAnswers = {foreign};
        QTest::mouseClick(panel->btn_XiangSuan3, Qt::LeftButton);
        QCOMPARE(messages.messages.back().text, QStringLiteral("该文件不是室外详细计算数据文件！！"));
        QVERIFY(panel->Table() == computed);

        messages.confirmAnswers = {true};
        panel->mni_ClearAllDataClick();
        QVERIFY(panel->Table().IsEmpty());
        messages.fileAnswers = {saved};
        const std::size_t questions = messages.messages.size();
        QTest::mouseClick(panel->btn_XiangSuan3, Qt::LeftButton);
        QCOMPARE(messages.messages.size(), questions); // an empty table is replaced without asking
        QCOMPARE(panel->Table().Rows(), computed.Rows());
    }

    void tableSurvivesModeSwitchesAndShowsTenThousandRows()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;

        ombrix::SegmentTable big;
        big.SetRowCount(10000);
        big.Renumber();
        for (int row = 0; row < big.RowCount(); ++row)
            big.SetCell(row, Col::Length, "10.00");
        const QString path = folders.app.path() + QStringLiteral("/big.txt");
        ombrix::SaveDetailData(path.toStdString(), big);
        messages.fileAnswers = {path};
        QTest::mouseClick(panel->btn_XiangSuan3, Qt::LeftButton);
        QCOMPARE(panel->SG_DetailCalc->model()->rowCount(), 10000);
        panel->SelectRow(9999);
        QCOMPARE(panel->SG_DetailCalc->model()->headerData(9999, Qt::Vertical).toString(),
                 QStringLiteral("10000-10001"));

        QTest::mouseClick(window->RadioButton1, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(window->RadioButton4, Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->Table().RowCount(), 10000);
    }

    void maximiseMovesThePanelIntoItsOwnWindowAndBack()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartInMode4(folders.TestCatalogueEnvironment(), messages);
        DetailCalcPanel* panel = window->Panel_CalcDetail;
        QWidget* home = panel->parentWidget();
        bool detached = false;
        QTimer::singleShot(0, panel, [&] {
            TFormDetailCalc* form = panel->FormDetailCalc;
            detached = form && form->isVisible() && panel->window() == form &&
                       form->windowTitle() == QStringLiteral("室外详算") && form->height() == 518;
            panel->mni_MaxXiangSuanArea->trigger(); // unchecks and closes
        });
        panel->mni_MaxXiangSuanArea->trigger();
        QVERIFY(detached);
        QCOMPARE(panel->parentWidget(), home);
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->mni_MaxXiangSuanArea->isChecked());
        QVERIFY(!panel->FormDetailCalc);
    }
};

QTEST_MAIN(DetailCalcPanelTest)
#include "DetailCalcPanelTest.moc"
