// The main window's way into the rainfall charts: the 工具 menu item and the button beside the formula panel.
#include "UnitRainfallCharts.h"
#include "UnitStormCalc.h"
#include "services/MessageService.h"

#include "catalogue/StormCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>

void TFormStormCalc::BuildRainfallTools()
{
    if (!menu_Tools) {
        menu_Tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
        menu_Tools->setObjectName(QStringLiteral("menu_Tools"));
    }
    if (!menu_Tools->actions().isEmpty())
        menu_Tools->addSeparator(); // the hydraulic tools above, the rainfall charts below
    Menu_RainfallCharts = menu_Tools->addAction(QStringLiteral("暴雨强度曲线"));
    Menu_RainfallCharts->setObjectName(QStringLiteral("Menu_RainfallCharts"));
    connect(Menu_RainfallCharts, &QAction::triggered, this, [this] { OpenRainfallCharts(); });

    btn_RainfallCharts = new QToolButton(GroupBox1);
    btn_RainfallCharts->setObjectName(QStringLiteral("btn_RainfallCharts"));
    btn_RainfallCharts->setText(QStringLiteral("曲线"));
    btn_RainfallCharts->setToolTip(QStringLiteral("暴雨强度曲线与设计暴雨（芝加哥雨型）"));
    btn_RainfallCharts->setFixedHeight(Label_Notice->height());
    // At the right end of the notice row, under the formula panel: a column of its own would take the
    // width the typeset formula needs.
    if (auto* grid = qobject_cast<QGridLayout*>(GroupBox1->layout())) {
        grid->removeWidget(Label_Notice);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(Label_Notice, 1);
        row->addWidget(btn_RainfallCharts);
        grid->addLayout(row, 2, 0, 1, 2);
    }
    connect(btn_RainfallCharts, &QToolButton::clicked, this, [this] { OpenRainfallCharts(); });
}

TFormRainfallCharts* TFormStormCalc::OpenRainfallCharts()
{
    // The formulas as the calculation takes them: the automatic choice unless the option switches it
    // off, else the formula picked in the list.
    ombrix::RainfallSource source;
    source.province = CurrentProvince.toStdString();
    source.city = CurrentCity.toStdString();
    source.formulas = citySet_.CityFormulas;
    if (!chk_ShowMainFOnly->isChecked())
        source.row = cityAutoChoice_;
    if (!source.row) {
        const int item = ComboBoxFormulaInCity->currentIndex();
        source.listedIndex = item < 0 ? -1 : ComboBoxFormulaInCity->itemData(item).toInt();
    }
    const bool listedMissing =
        !source.row && (source.listedIndex < 0 || source.listedIndex >= static_cast<int>(source.formulas.size()));
    if (!catalogue_ || source.formulas.empty() || listedMissing) {
        messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请先选择城市和暴雨强度公式。"),
                              MessageService::Icon::Information);
        return nullptr;
    }
    source.lookup = catalogue_->TableLookup();

    if (rainfallCharts_)
        rainfallCharts_->close(); // one charts window, for the city chosen now
    try {
        auto* charts = new TFormRainfallCharts(std::move(source), messages_, this);
        charts->setAttribute(Qt::WA_DeleteOnClose);
        rainfallCharts_ = charts;
        charts->show();
        return charts;
    } catch (const std::exception& e) {
        messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + QString::fromUtf8(e.what()),
                              MessageService::Icon::Error);
        return nullptr;
    }
}
