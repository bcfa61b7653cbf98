// The rainfall charts window opened from the main window on the small test catalogue: the curves and
// their table against the main window's own calculation, the design storm and its refusals, the saved
// files, and a city whose formula changes with the duration.
#include "GuiTestSupport.h"
#include "UnitRainfallCharts.h"

#include "text/Codec.h"
#include "text/NumberFormat.h"

#include <QAction>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

void ChooseCity(TFormStormCalc& window, const QString& province, const QString& city)
{
    window.cbb_Province->setCurrentIndex(window.cbb_Province->findText(province));
    window.cbb_ProvinceChange(true);
    window.cbb_City->setCurrentIndex(window.cbb_City->findText(city));
    window.cbb_CityChange(true);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

/// With OMBRIX_GRAB_DIR set, the window is saved there as a picture to look at.
void Grab(QWidget* widget, const QString& name)
{
    const QByteArray folder = qgetenv("OMBRIX_GRAB_DIR");
    if (!folder.isEmpty())
        widget->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class RainfallChartsTest : public QObject
{
    Q_OBJECT

private slots:
    void curvesAndStormOfAListedFormula()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("天津"), QStringLiteral("同名区"));

        auto* item = window->findChild<QAction*>(QStringLiteral("Menu_RainfallCharts"));
        QVERIFY(item);
        QCOMPARE(item->parent()->objectName(), QStringLiteral("menu_Tools"));
        item->trigger();
        auto* charts = window->findChild<TFormRainfallCharts*>(QStringLiteral("TFormRainfallCharts"));
        QVERIFY(charts);
        QVERIFY(charts->isVisible());
        Grab(charts, QStringLiteral("rainfall-idf"));

        // Seven return periods by default, 5 to 180 minutes, as curves and as a table.
        QCOMPARE(charts->edt_ReturnPeriods->text(), QStringLiteral("2,3,5,10,20,50,100"));
        QCOMPARE(charts->chart_Idf->chart()->series().size(), 7);
        QCOMPARE(charts->tbl_Idf->rowCount(), 176);
        QCOMPARE(charts->tbl_Idf->columnCount(), 8);
        QCOMPARE(charts->tbl_Idf->horizontalHeaderItem(3)->text(), QStringLiteral("P=5年"));
        // The logarithmic duration axis is labelled at the durations read off a chart, not only at 10 and 100.
        auto* logAxis = qobject_cast<QCategoryAxis*>(charts->chart_Idf->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(logAxis);
        QCOMPARE(logAxis->categoriesLabels(),
                 QStringList({"5", "10", "15", "20", "30", "45", "60", "90", "120", "180"}));
        auto* curve = qobject_cast<QLineSeries*>(charts->chart_Idf->chart()->series().value(0));
        QVERIFY(curve && curve->count() == 176);
        QCOMPARE(curve->at(0).x(), std::log10(5.0));
        QTest::mouseClick(charts->chk_LogAxis, Qt::LeftButton);
        QVERIFY(qobject_cast<QValueAxis*>(charts->chart_Idf->chart()->axes(Qt::Horizontal).value(0)));
        curve = qobject_cast<QLineSeries*>(charts->chart_Idf->chart()->series().value(0));
        QCOMPARE(curve->at(0).x(), 5.0);
        QTest::mouseClick(charts->chk_LogAxis, Qt::LeftButton);

        // A cell equals what the main window computes for that P and t.
        window->EditRepeatYear->setText(QStringLiteral("5"));
        window->EditStormTime->setText(QStringLiteral("48"));
        window->MyCalcFuncMain();
        const QString q = QString::fromStdString(ombrix::FormatDecimals(3, window->AllData.A_暴雨强度_LSha));
        QCOMPARE(charts->tbl_Idf->item(43, 0)->text(), QStringLiteral("48"));
        QCOMPARE(charts->tbl_Idf->item(43, 3)->text(), q);
        charts->ShowIdfPoint(5, 47.7); // the mouse on the 5-year curve near 48 minutes
        QCOMPARE(charts->lbl_IdfPoint->text(), QStringLiteral("P=5年，t=48分钟，q=") + q + QStringLiteral(" L/s·ha"));

        // Other return periods and unit.
        charts->edt_ReturnPeriods->clear();
        QTest::keyClicks(charts->edt_ReturnPeriods, QStringLiteral("2 10"));
        QCOMPARE(charts->chart_Idf->chart()->series().size(), 2);
        QTest::keyClicks(charts->edt_ReturnPeriods, QStringLiteral("x"));
        QVERIFY(charts->lbl_IdfNote->text().startsWith(QStringLiteral("出错：")));
        QVERIFY(!charts->btn_SaveIdfCsv->isEnabled());
        QTest::keyClick(charts->edt_ReturnPeriods, Qt::Key_Backspace);
        QVERIFY(charts->btn_SaveIdfCsv->isEnabled());

        // The design storm: 2 hours, 5 years, Δt 5 min, r 0.4 — its peak at 48 minutes.
        charts->tab_Charts->setCurrentIndex(1);
        Grab(charts, QStringLiteral("rainfall-storm"));
        QCOMPARE(charts->edt_StormP->text(), QStringLiteral("5"));
        QCOMPARE(charts->tbl_Storm->rowCount(), 24);
        QVERIFY2(charts->lbl_StormSummary->text().startsWith(QStringLiteral("雨峰时刻 48 分钟（第10时段）")),
                 qPrintable(charts->lbl_StormSummary->text()));
        QCOMPARE(charts->tbl_Storm->item(23, 5)->text(),
                 QString::fromStdString(ombrix::FormatDecimals(4, charts->Storm()->formulaDepth)));

        // One click writes the model's time series; a name without extension gets the chosen type's.
        messages.fileAnswers.push_back(folders.app.filePath(QStringLiteral("storm")));
        QTest::mouseClick(charts->btn_SaveSwmm, Qt::LeftButton);
        QVERIFY(messages.suggestedPaths.last().startsWith(QStringLiteral("芝加哥雨型(天津-同名区-P5-120min)")));
        const QByteArray series = ReadAll(folders.app.filePath(QStringLiteral("storm.inp")));
        QVERIFY(series.startsWith("[TIMESERIES]\r\n"));
        QVERIFY(series.contains("Chicago_P5_120min"));
        messages.fileAnswers.push_back(folders.app.filePath(QStringLiteral("storm.dat")));
        charts->btn_SaveSwmmClick();
        QVERIFY(ReadAll(folders.app.filePath(QStringLiteral("storm.dat"))).contains("\r\n0:45 "));

        // The table in the program's text encoding, the charts as PNG and SVG.
        messages.fileAnswers.push_back(folders.app.filePath(QStringLiteral("storm.csv")));
        charts->btn_SaveStormCsvClick();
        const std::string csv =
            ombrix::GbkToUtf8(ReadAll(folders.app.filePath(QStringLiteral("storm.csv"))).toStdString());
        QVERIFY(csv.starts_with("时段,开始(min),结束(min),雨强(mm/h)"));
        messages.fileAnswers.push_back(folders.app.filePath(QStringLiteral("storm.png")));
        charts->btn_SaveStormChartClick();
        QVERIFY(!QImage(folders.app.filePath(QStringLiteral("storm.png"))).isNull());
        messages.fileAnswers.push_back(folders.app.filePath(QStringLiteral("idf.svg")));
        charts->btn_SaveIdfChartClick();
        QVERIFY(ReadAll(folders.app.filePath(QStringLiteral("idf.svg"))).contains("<svg"));
        messages.fileAnswers.push_back(folders.app.filePath(QStringLiteral("idf.csv")));
        charts->btn_SaveIdfCsvClick();
        QVERIFY(ReadAll(folders.app.filePath(QStringLiteral("idf.csv"))).size() > 0);
        // A folder that is not there: an error message, nothing written.
        messages.fileAnswers.push_back(folders.app.filePath(QStringLiteral("missing/idf.csv")));
        charts->btn_SaveIdfCsvClick();
        QCOMPARE(messages.messages.back().title, QStringLiteral("错误"));
        QVERIFY(messages.messages.back().text.startsWith(QStringLiteral("出错：")));

        // Bad storm fields say what is wrong and switch the saving off.
        charts->edt_PeakR->clear();
        QTest::keyClicks(charts->edt_PeakR, QStringLiteral("1.5"));
        QCOMPARE(charts->lbl_StormNote->text(), QStringLiteral("出错：雨峰位置系数r应在0到1之间（当前为1.5）"));
        QVERIFY(!charts->btn_SaveSwmm->isEnabled());
        charts->edt_PeakR->clear();
        QTest::keyClicks(charts->edt_PeakR, QStringLiteral("0.5"));
        charts->edt_Duration->clear();
        QTest::keyClicks(charts->edt_Duration, QStringLiteral("12"));
        charts->cbb_Step->setCurrentIndex(2);
        charts->RefreshStorm();
        QCOMPARE(charts->lbl_StormNote->text(), QStringLiteral("出错：时间步长10分钟不能整除降雨历时12分钟"));
    }

    void aCityWhoseFormulaChangesWithTheDurationSaysSo()
    {
        TestFolders folders;
        RecordingMessageService messages;
        auto window = StartWindow(folders.TestCatalogueEnvironment(), messages);
        ChooseCity(*window, QStringLiteral("北京"), QStringLiteral("北京Ⅰ区"));
        Grab(window.get(), QStringLiteral("rainfall-main"));
        auto* button = window->findChild<QToolButton*>(QStringLiteral("btn_RainfallCharts"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        auto* charts = window->findChild<TFormRainfallCharts*>(QStringLiteral("TFormRainfallCharts"));
        QVERIFY(charts);
        QVERIFY(charts->lbl_Source->text().contains(QStringLiteral("按P-t自动选择")));
        QVERIFY(charts->chart_Idf->chart()->title().contains(QStringLiteral("公式随历时变化")));
        QVERIFY2(charts->lbl_IdfNote->text().contains(
                     QStringLiteral("P=2、3、5、10、20、50、100年：t=5至6分钟之间公式由「t≤5min」改为「t>5min」")),
                 qPrintable(charts->lbl_IdfNote->text()));
        QVERIFY(charts->lbl_StormNote->text().startsWith(QStringLiteral("注意：")));
        Grab(charts, QStringLiteral("rainfall-beijing"));

        // Another city: the open window gives way to one for the new city.
        ChooseCity(*window, QStringLiteral("重庆"), QStringLiteral("测试区"));
        window->OpenRainfallCharts();
        QTest::qWait(0);
        const auto open = window->findChildren<TFormRainfallCharts*>();
        int visible = 0;
        for (const TFormRainfallCharts* each : open)
            visible += each->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
        auto* chongqing = open.back();
        QCOMPARE(chongqing->edt_ReturnPeriods->text(), QStringLiteral("2,5")); // the periods it publishes
        QVERIFY(chongqing->lbl_StormSummary->text().startsWith(QStringLiteral("雨峰时刻 48 分钟")));
    }
};

QTEST_MAIN(RainfallChartsTest)
#include "RainfallChartsTest.moc"
