// The hydraulic tools' windows and the pipe parameter editor, driven by object name, and the main
// window's menus that open them.
#include "GuiTestSupport.h"

#include "UnitPipeCalc.h"
#include "UnitPipeInfo.h"
#include "UnitRectDitchCalc.h"

#include "hydraulics/MemoryPipeCatalogue.h"
#include "storage/AtomicFile.h"
#include "text/NumberFormat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

ombrix::MemoryPipeCatalogue TestPipes()
{
    ombrix::MemoryPipeCatalogue pipes;
    pipes.AddDatabaseMaterial({"PVC-U管", {"75", "110", "160"}, {"70.4", "103.6", "152"}, "dn", 0.009, "塑料管"});
    pipes.AddDatabaseMaterial({"焊接钢管", {"80", "100"}, {"80.9", "106.3"}, "DN", 0.012, "钢管"});
    pipes.AddCustomMaterial({"供应商PE管", {"50", "75"}, {"44", "66"}, "de", 0.009, ""});
    return pipes;
}

const QStringList TestMaterials{"PVC-U管", "焊接钢管", "供应商PE管"};

QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->itemText(i));
    return items;
}

void Retype(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

/// Runs `inspect` on the modal window that `open` shows, then closes that window.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inspect)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = modal != nullptr;
        if (modal) {
            inspect(modal);
            modal->close();
        }
    });
    open();
    QVERIFY2(seen, "no modal window opened");
}

} // namespace

class ToolWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void ditchToolShowsTheDefaultsFlowAtOnce()
    {
        RecordingMessageService messages;
        TFormRectDitchCalc tool(nullptr, messages);
        QCOMPARE(tool.windowTitle(), QStringLiteral("矩形明沟计算"));
        QCOMPARE(tool.findChild<QLabel*>("lbl_Result")->text(),
                 QStringLiteral("矩形明沟的最大流量：109.56 L/s (394.43 m3/h)"));
        QCOMPARE(tool.findChild<QLabel*>("lbl_FlowRegime")->text(),
                 QStringLiteral("流速：1.22 m/s  弗劳德数：0.87（缓流）"));
        QVERIFY(!tool.findChild<QLineEdit*>("edt_LiuLiang")->isEnabled());
        QVERIFY(!tool.findChild<QComboBox*>("cbb_LiuLiang")->isEnabled());
        QVERIFY(tool.findChild<QLineEdit*>("edt_ShuiShen")->isEnabled());
    }

    void ditchToolFindsDepthsForFlows()
    {
        RecordingMessageService messages;
        TFormRectDitchCalc tool(nullptr, messages);
        tool.show();
        tool.findChild<QRadioButton*>("rb_ByLiuLiang")->click();
        auto* flow = tool.findChild<QLineEdit*>("edt_LiuLiang");
        auto* unit = tool.findChild<QComboBox*>("cbb_LiuLiang");
        auto* result = tool.findChild<QLabel*>("lbl_Result");
        QVERIFY(flow->isEnabled());
        QVERIFY(!tool.findChild<QLineEdit*>("edt_ShuiShen")->isEnabled());
        // Switching the mode does not calculate.
        QCOMPARE(result->text(), QStringLiteral("矩形明沟的最大流量：109.56 L/s (394.43 m3/h)"));

        const struct
        {
            const char* flow;
            int unit;
            const char* line;
        } cases[] = {
            {"10", 0, "矩形明沟的水深：0.040 m"},
            {"100", 0, "矩形明沟的水深：0.187 m"},
            {"50", 0, "矩形明沟的水深：0.115 m"},
            {"36", 2, "矩形明沟的水深：0.040 m"},
        };
        for (const auto& c : cases) {
            Retype(flow, QString::fromUtf8(c.flow));
            unit->setCurrentIndex(c.unit);
            QTest::mouseClick(tool.findChild<QPushButton*>("btn_Calc"), Qt::LeftButton);
            QCOMPARE(result->text(), QString::fromUtf8(c.line));
        }
        QVERIFY(messages.balloons.isEmpty());
    }

    void ditchToolRefusesBadFieldsWithTheirBalloon()
    {
        RecordingMessageService messages;
        TFormRectDitchCalc tool(nullptr, messages);
        tool.show();
        auto* result = tool.findChild<QLabel*>("lbl_Result");
        const QString before = result->text();

        Retype(tool.findChild<QLineEdit*>("edt_ShuiLiPoJiang"), QStringLiteral("0"));
        QTest::mouseClick(tool.findChild<QPushButton*>("btn_Calc"), Qt::LeftButton);
        QCOMPARE(messages.balloons.value(0), QStringLiteral("出错：[水力坡降]数值有误，请检查！"));

        tool.findChild<QLineEdit*>("edt_GouKuan")->clear();
        QTest::mouseClick(tool.findChild<QPushButton*>("btn_Calc"), Qt::LeftButton);
        QCOMPARE(messages.balloons.value(1), QStringLiteral("出错：[沟宽]数值有误，请检查！"));
        QCOMPARE(result->text(), before);

        // The key filter lets only digits and the point through.
        auto* depth = tool.findChild<QLineEdit*>("edt_ShuiShen");
        Retype(depth, QStringLiteral("0a.-3e"));
        QCOMPARE(depth->text(), QStringLiteral("0.3"));
    }

    void ditchToolSaysWhenNoDepthCarriesTheFlow()
    {
        RecordingMessageService messages;
        TFormRectDitchCalc tool(nullptr, messages);
        tool.show();
        tool.findChild<QRadioButton*>("rb_ByLiuLiang")->click();
        Retype(tool.findChild<QLineEdit*>("edt_LiuLiang"), QStringLiteral("1000000000"));
        tool.findChild<QComboBox*>("cbb_LiuLiang")->setCurrentIndex(1); // m3/s
        QTest::mouseClick(tool.findChild<QPushButton*>("btn_Calc"), Qt::LeftButton);
        QCOMPARE(messages.messages.size(), std::size_t(1));
        QCOMPARE(messages.messages[0].title, QStringLiteral("出错"));
        QVERIFY(messages.messages[0].text.contains(QStringLiteral("100 m")));
    }

    void pipeToolOpensWithTheMainWindowsValuesAndFindsThePipe()
    {
        RecordingMessageService messages;
        const ombrix::MemoryPipeCatalogue pipes = TestPipes();
        TFormPipeCalc tool(nullptr, messages, &pipes, QString());
        tool.Prepare(TestMaterials, QStringLiteral("PVC-U管"), QStringLiteral("10"), 9.996);
        QCOMPARE(tool.windowTitle(), QStringLiteral("雨水管优化计算"));
        QCOMPARE(Items(tool.cbb_Pipe), TestMaterials);
        QCOMPARE(tool.cbb_Pipe->currentText(), QStringLiteral("PVC-U管"));
        QCOMPARE(tool.edt_Flow->text(), QStringLiteral("10")); // 9.996 at two decimals
        QCOMPARE(tool.cbb_Flow->currentText(), QStringLiteral("L/s"));
        QVERIFY(tool.chk_CalcByInner->isChecked());
        QVERIFY(tool.rb_ByPoDu->isChecked());
        QVERIFY(!tool.cbb_Diameter->isEnabled());
        QCOMPARE(Items(tool.cbb_Diameter), (QStringList{"dn75", "dn110", "dn160"}));
        // 10 L/s at 10 ‰: inner 103.6 carries 8.20 L/s, inner 152 22.79 L/s.
        QCOMPARE(tool.cbb_Diameter->currentText(), QStringLiteral("dn160"));
        QCOMPARE(tool.lbl_RealFlow->text(), QStringLiteral("雨水管道最大排水量：22.79L/s (82.04m3/h)"));

        // 36 m3/h is the same flow.
        Retype(tool.edt_Flow, QStringLiteral("36"));
        tool.cbb_Flow->setCurrentIndex(2);
        tool.cbb_Diameter->setCurrentIndex(-1);
        QTest::mouseClick(tool.btn_Calc, Qt::LeftButton);
        QCOMPARE(tool.cbb_Diameter->currentText(), QStringLiteral("dn160"));
        QVERIFY(messages.messages.empty());
    }

    void pipeToolKnownDiameter()
    {
        RecordingMessageService messages;
        const ombrix::MemoryPipeCatalogue pipes = TestPipes();
        TFormPipeCalc tool(nullptr, messages, &pipes, QString());
        tool.Prepare(TestMaterials, QStringLiteral("PVC-U管"), QStringLiteral("10"), 8.2);
        tool.show();
        const QString shown = tool.lbl_RealFlow->text();
        tool.rb_ByDiameter->click();
        QVERIFY(tool.cbb_Diameter->isEnabled());
        QVERIFY(!tool.edt_PoDu->isEnabled());
        QCOMPARE(tool.lbl_RealFlow->text(), shown); // the mode switch does not calculate

        // A change of material empties the choice: the balloon points at the list, nothing is computed.
        tool.cbb_Pipe->setCurrentIndex(1);
        tool.cbb_PipeChange();
        QCOMPARE(tool.cbb_Diameter->currentIndex(), -1);
        QCOMPARE(messages.balloons.last(), QStringLiteral("出错：[雨水管径]请选择管径！"));
        QCOMPARE(tool.lbl_RealFlow->text(), shown);

        // 8.2 L/s in DN100 (inner 106.3, n 0.012): 15 ‰ carries 8.07 L/s, 16 ‰ 8.33 L/s.
        tool.cbb_Diameter->setCurrentIndex(1);
        QTest::mouseClick(tool.btn_Calc, Qt::LeftButton);
        QCOMPARE(tool.edt_PoDu->text(), QStringLiteral("16.00"));
        QCOMPARE(tool.lbl_RealFlow->text(), QStringLiteral("雨水管道最大排水量：8.33L/s (29.99m3/h)"));

        // A plastic pipe past 5 m/s: dn75 for 30 L/s.
        tool.cbb_Pipe->setCurrentIndex(0);
        tool.cbb_PipeChange();
        Retype(tool.edt_Flow, QStringLiteral("30"));
        tool.cbb_Diameter->setCurrentIndex(0);
        QTest::mouseClick(tool.btn_Calc, Qt::LeftButton);
        QCOMPARE(messages.messages.back().title, QStringLiteral("出错"));
        QCOMPARE(messages.messages.back().text, QStringLiteral("管径太小，超出流速限制：金属管10m/s;非金属管5m/s"));
        QCOMPARE(messages.messages.back().icon, MessageService::Icon::Error);
    }

    void pipeToolListsACustomMaterialsDiameters()
    {
        RecordingMessageService messages;
        const ombrix::MemoryPipeCatalogue pipes = TestPipes();
        TFormPipeCalc tool(nullptr, messages, &pipes, QString());
        tool.Prepare(TestMaterials, QStringLiteral("供应商PE管"), QStringLiteral("10"), 0.5);
        QCOMPARE(Items(tool.cbb_Diameter), (QStringList{"de50", "de75"}));
        QCOMPARE(tool.cbb_Diameter->currentText(), QStringLiteral("de50"));
    }

    void pipeToolRefusesBadFields()
    {
        RecordingMessageService messages;
        const ombrix::MemoryPipeCatalogue pipes = TestPipes();
        TFormPipeCalc tool(nullptr, messages, &pipes, QString());
        tool.Prepare(TestMaterials, QStringLiteral("PVC-U管"), QStringLiteral("10"), 0);
        QCOMPARE(messages.balloons.value(0), QStringLiteral("出错：[雨水流量]数值有误，请检查！"));
        QVERIFY(tool.lbl_RealFlow->text().isEmpty());
        Retype(tool.edt_Flow, QStringLiteral("5"));
        tool.edt_PoDu->clear();
        QTest::mouseClick(tool.btn_Calc, Qt::LeftButton);
        QCOMPARE(messages.balloons.value(1), QStringLiteral("出错：[管道坡度]数值有误，请检查！"));
        // Too small a slope for every diameter.
        Retype(tool.edt_PoDu, QStringLiteral("0.01"));
        Retype(tool.edt_Flow, QStringLiteral("50"));
        QTest::mouseClick(tool.btn_Calc, Qt::LeftButton);
        QCOMPARE(messages.messages.back().text,
                 QStringLiteral("坡度太小，没有相应的管径，请增大坡度或选择其它管道材质"));
        QVERIFY(tool.lbl_RealFlow->text().isEmpty());
    }

    void pipeEditorEditsRows()
    {
        RecordingMessageService messages;
        TestFolders folders;
        const ombrix::MemoryPipeCatalogue pipes = TestPipes();
        const QString file = folders.app.filePath(QStringLiteral("自定义管道.ini"));
        TFormPipeInfo editor(nullptr, messages, &pipes, file);
        editor.Prepare(TestMaterials, QStringLiteral("焊接钢管"));
        editor.show();
        QTableWidget* grid = editor.findChild<QTableWidget*>("StringGrid1");
        const auto rows = [grid] {
            QStringList texts;
            for (int row = 0; row < grid->rowCount(); ++row)
                texts.append(grid->item(row, 0)->text() + "/" + grid->item(row, 1)->text());
            return texts;
        };
        QCOMPARE(editor.edt_Pre->text(), QStringLiteral("DN"));
        QCOMPARE(editor.edt_HW->text(), QStringLiteral("0.012"));
        QCOMPARE(editor.cbb_PipeType->currentText(), QStringLiteral("钢管"));
        QCOMPARE(rows(), (QStringList{"80/80.9", "100/106.3"}));
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("管径"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("计算内径(mm)"));
        QCOMPARE(grid->columnWidth(0), 130);

        const auto click = [&](const char* name) {
            QTest::mouseClick(editor.findChild<QPushButton*>(name), Qt::LeftButton);
        };
        grid->setCurrentCell(0, 0);
        click("Button5"); // up from the first row: nothing
        QCOMPARE(rows(), (QStringList{"80/80.9", "100/106.3"}));
        click("Button4"); // down
        QCOMPARE(rows(), (QStringList{"100/106.3", "80/80.9"}));
        QCOMPARE(grid->currentRow(), 1);
        click("Button4"); // down from the last row: nothing
        QCOMPARE(rows(), (QStringList{"100/106.3", "80/80.9"}));
        click("Button5");
        QCOMPARE(rows(), (QStringList{"80/80.9", "100/106.3"}));

        click("Button2"); // add: an empty row at the end, selected
        QCOMPARE(rows(), (QStringList{"80/80.9", "100/106.3", "/"}));
        QCOMPARE(grid->currentRow(), 2);

        // Saving the empty row is refused naming it; no file is written.
        click("Button6");
        QCOMPARE(messages.messages.back().title, QStringLiteral("错误"));
        QVERIFY2(messages.messages.back().text.contains(QStringLiteral("第3行的管径")),
                 qPrintable(messages.messages.back().text));
        QVERIFY(!QFile::exists(file));

        // Delete asks first; Cancel keeps the row.
        messages.confirmAnswers = {false, true};
        click("Button3");
        QCOMPARE(messages.messages.back().text, QStringLiteral("确定删除[直径- 计算内径-]吗？"));
        QCOMPARE(messages.messages.back().title, QStringLiteral("确认"));
        QCOMPARE(grid->rowCount(), 3);
        click("Button3");
        QCOMPARE(rows(), (QStringList{"80/80.9", "100/106.3"}));
    }

    void pipeEditorSavesWhatIsTypedIncludingAnOpenCellEdit()
    {
        RecordingMessageService messages;
        TestFolders folders;
        const ombrix::MemoryPipeCatalogue pipes = TestPipes();
        const QString file = folders.app.filePath(QStringLiteral("自定义管道.ini"));
        TFormPipeInfo editor(nullptr, messages, &pipes, file);
        editor.Prepare(TestMaterials, QStringLiteral("焊接钢管"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTableWidget* grid = editor.findChild<QTableWidget*>("StringGrid1");
        QTest::mouseClick(editor.findChild<QPushButton*>("Button2"), Qt::LeftButton);
        grid->setItem(2, 1, new QTableWidgetItem(QStringLiteral("131.7")));
        // The diameter is still in its cell editor when Save is clicked.
        grid->setCurrentCell(2, 0);
        grid->editItem(grid->item(2, 0));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("125"));
        QTest::mouseClick(editor.findChild<QPushButton*>("Button6"), Qt::LeftButton);
        QCOMPARE(messages.messages.back().text, QStringLiteral("保存成功"));
        QCOMPARE(messages.messages.back().title, QStringLiteral("确认"));
        QCOMPARE(messages.messages.back().icon, MessageService::Icon::Information);
        const std::string saved = ombrix::ReadFileBytes(file.toStdString());
        QVERIFY2(
            saved.find("Diamter=80|100|125\r\nInnerDiamter=80.9|106.3|131.7\r\nPrefix=DN\r\nCrudeRadio=0.012\r\n") !=
                std::string::npos,
            saved.c_str());
    }

    void mainWindowMenusOpenTheTools()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(window->StartupFinished());
        auto* tools = window->findChild<QMenu*>("menu_Tools");
        QVERIFY(tools);
        QCOMPARE(tools->title(), QStringLiteral("工具(&T)"));
        auto* pipeTool = window->findChild<QAction*>("N12");
        auto* ditchTool = window->findChild<QAction*>("N13");
        QCOMPARE(pipeTool->text(), QStringLiteral("雨水管优化计算"));
        QCOMPARE(pipeTool->property("Tag").toInt(), 1);
        QCOMPARE(ditchTool->text(), QStringLiteral("矩形明沟计算"));
        QCOMPARE(ditchTool->property("Tag").toInt(), 2);
        QVERIFY(
            window->findChild<QMenu*>("menu_File")->actions().contains(window->findChild<QAction*>("menu_PipeInfo")));

        WithModal([&] { ditchTool->trigger(); },
                  [](QWidget* modal) {
                      QCOMPARE(modal->objectName(), QStringLiteral("TFormRectDitchCalc"));
                      QCOMPARE(modal->findChild<QLabel*>("lbl_Result")->text(),
                               QStringLiteral("矩形明沟的最大流量：109.56 L/s (394.43 m3/h)"));
                  });
        QVERIFY(!window->findChild<TFormRectDitchCalc*>()); // freed when closed

        const double flowLs = window->AllData.A_雨水流量_ls;
        WithModal([&] { pipeTool->trigger(); },
                  [&](QWidget* modal) {
                      auto* tool = qobject_cast<TFormPipeCalc*>(modal);
                      QVERIFY(tool);
                      QCOMPARE(Items(tool->cbb_Pipe), Items(window->cbb_Pipe));
                      QCOMPARE(tool->cbb_Pipe->currentText(), window->cbb_Pipe->currentText());
                      QCOMPARE(tool->edt_PoDu->text(), window->EditHengGuanPoDu->text());
                      QCOMPARE(tool->edt_Flow->text(),
                               QString::fromStdString(ombrix::FormatGeneral(ombrix::RoundDecimals(2, flowLs))));
                  });
        QVERIFY(!window->findChild<TFormPipeCalc*>());
    }

    void pipeEditorChangesTheNextCalculationAndAddsAMaterialAfterARestart()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(window->StartupFinished());
        window->cbb_Pipe->setCurrentIndex(window->cbb_Pipe->findText(QStringLiteral("PVC-U管")));
        QAction* edit = window->findChild<QAction*>("menu_PipeInfo");
        QCOMPARE(edit->text(), QStringLiteral("编辑管道参数"));
        WithModal([&] { edit->trigger(); },
                  [](QWidget* modal) {
                      auto* editor = qobject_cast<TFormPipeInfo*>(modal);
                      QVERIFY(editor);
                      QCOMPARE(editor->cbb_Pipe->currentText(), QStringLiteral("PVC-U管"));
                      QTest::mouseClick(editor->Button2, Qt::LeftButton);
                      editor->StringGrid1->item(3, 0)->setText(QStringLiteral("200"));
                      editor->StringGrid1->item(3, 1)->setText(QStringLiteral("190.2"));
                      QTest::mouseClick(editor->Button6, Qt::LeftButton);
                  });
        QCOMPARE(messages.messages.back().text, QStringLiteral("保存成功"));
        // The next lookup uses the saved diameters: the pipe tool lists the added one.
        WithModal([&] { window->findChild<QAction*>("N12")->trigger(); },
                  [](QWidget* modal) {
                      auto* tool = qobject_cast<TFormPipeCalc*>(modal);
                      QVERIFY(tool);
                      QCOMPARE(Items(tool->cbb_Diameter), (QStringList{"dn75", "dn110", "dn160", "dn200"}));
                  });

        // The editor is kept: the second opening shows it as it was left. A new name saves a new section.
        WithModal([&] { edit->trigger(); },
                  [](QWidget* modal) {
                      auto* editor = qobject_cast<TFormPipeInfo*>(modal);
                      QVERIFY(editor);
                      QCOMPARE(editor->StringGrid1->rowCount(), 4);
                      editor->cbb_Pipe->setEditText(QStringLiteral("供应商PE管"));
                      QTest::mouseClick(editor->Button6, Qt::LeftButton);
                  });
        QCOMPARE(window->findChildren<TFormPipeInfo*>().size(), 1);
        QVERIFY(window->cbb_Pipe->findText(QStringLiteral("供应商PE管")) < 0); // not before a restart
        window.reset();

        auto restarted = StartWindow(folders.TestCatalogueEnvironment(), messages);
        QVERIFY(restarted->StartupFinished());
        QCOMPARE(restarted->cbb_Pipe->itemText(restarted->cbb_Pipe->count() - 1), QStringLiteral("供应商PE管"));
    }
};

QTEST_MAIN(ToolWindowsTest)
#include "ToolWindowsTest.moc"
