// The rainfall charts window: IDF curves and the Chicago design storm, with their tables and exports.
#include "UnitRainfallCharts.h"
#include "GuiText.h"

#include "services/MessageService.h"

#include "Error.h"
#include "rainfall/RainfallExport.h"
#include "storage/AtomicFile.h"
#include "text/NumberFormat.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

template <typename T> T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QString General(double value)
{
    return Q(ombrix::FormatGeneral(value));
}

/// Numbers separated by commas (either width), "、" or blanks; none when one of them does not read.
std::optional<std::vector<double>> NumberList(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,，、\\s]+"));
    std::vector<double> values;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const std::optional<double> value = ombrix::ParseNumber(part.toStdString());
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::optional<double> NumberOf(const QLineEdit* edit)
{
    return ombrix::ParseNumber(edit->text().trimmed().toStdString());
}

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

/// Puts a new chart into the view and frees the one it showed.
void ReplaceChart(QChartView* view, QChart* chart)
{
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

QChart* EmptyChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    return chart;
}

/// Colours that stay apart for the seven standard return periods and a few more.
QColor CurveColour(std::size_t index)
{
    static const QColor colours[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0x17, 0xbe, 0xcf), QColor(0x7f, 0x7f, 0x7f),
        QColor(0xbc, 0xbd, 0x22), QColor(0xe3, 0x77, 0xc2),
    };
    return colours[index % std::size(colours)];
}

QValueAxis* ValueAxis(const QString& title)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%g"));
    return axis;
}

} // namespace

TFormRainfallCharts::TFormRainfallCharts(ombrix::RainfallSource source, MessageService& messages, QWidget* parent)
    : QDialog(parent), source_(std::move(source)), messages_(messages)
{
    setObjectName(QStringLiteral("TFormRainfallCharts"));
    setWindowTitle(QStringLiteral("暴雨强度曲线与设计暴雨"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(860, 720);

    auto* layout = new QVBoxLayout(this);
    lbl_Source = Named(new QLabel(this), "lbl_Source");
    lbl_Source->setText(Q(source_.Where()) +
                        (source_.row ? QStringLiteral("（按P-t自动选择公式）")
                                     : QStringLiteral("（") +
                                           Q(source_.formulas[static_cast<std::size_t>(source_.listedIndex)].A_title) +
                                           QStringLiteral("）")));
    lbl_Source->setWordWrap(true);
    layout->addWidget(lbl_Source);
    tab_Charts = Named(new QTabWidget(this), "tab_Charts");
    tab_Charts->addTab(BuildIdfPage(), QStringLiteral("暴雨强度曲线"));
    tab_Charts->addTab(BuildStormPage(), QStringLiteral("设计暴雨（芝加哥雨型）"));
    layout->addWidget(tab_Charts, 1);

    // The defaults: the standard return periods the formulas serve; a 5-year storm where there is one.
    const std::vector<double> periods = ombrix::DefaultReturnPeriods(source_, ombrix::StandardDurations());
    QStringList texts;
    for (double P : periods)
        texts << General(P);
    edt_ReturnPeriods->setText(texts.join(QStringLiteral(",")));
    const bool fiveServed = std::find(periods.begin(), periods.end(), 5.0) != periods.end();
    edt_StormP->setText(fiveServed || periods.empty() ? QStringLiteral("5") : General(periods.front()));

    RefreshIdf();
    RefreshStorm();
}

TFormRainfallCharts::~TFormRainfallCharts() = default;

QWidget* TFormRainfallCharts::BuildIdfPage()
{
    auto* page = Named(new QWidget, "IdfPage");
    auto* layout = new QVBoxLayout(page);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("重现期P(年)："), page));
    edt_ReturnPeriods = Named(new QLineEdit(page), "edt_ReturnPeriods");
    edt_ReturnPeriods->setToolTip(QStringLiteral("以逗号分隔，如 2,3,5,10,20,50,100"));
    controls->addWidget(edt_ReturnPeriods, 1);
    controls->addWidget(new QLabel(QStringLiteral("单位："), page));
    cbb_Unit = Named(new QComboBox(page), "cbb_Unit");
    cbb_Unit->addItem(QStringLiteral("L/s·ha"), static_cast<int>(ombrix::IntensityUnit::LsHa));
    cbb_Unit->addItem(QStringLiteral("mm/h"), static_cast<int>(ombrix::IntensityUnit::MmH));
    cbb_Unit->addItem(QStringLiteral("mm/min"), static_cast<int>(ombrix::IntensityUnit::MmMin));
    controls->addWidget(cbb_Unit);
    chk_LogAxis = Named(new QCheckBox(QStringLiteral("历时对数坐标"), page), "chk_LogAxis");
    chk_LogAxis->setChecked(true);
    controls->addWidget(chk_LogAxis);
    btn_SaveIdfChart = Named(new QPushButton(QStringLiteral("保存图片…"), page), "btn_SaveIdfChart");
    btn_SaveIdfCsv = Named(new QPushButton(QStringLiteral("保存表格…"), page), "btn_SaveIdfCsv");
    controls->addWidget(btn_SaveIdfChart);
    controls->addWidget(btn_SaveIdfCsv);
    layout->addLayout(controls);

    auto* splitter = new QSplitter(Qt::Vertical, page);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    chart_Idf = Named(new QChartView(top), "chart_Idf");
    chart_Idf->setRenderHint(QPainter::Antialiasing);
    chart_Idf->setMinimumHeight(300);
    topLayout->addWidget(chart_Idf, 1);
    lbl_IdfPoint = Named(new QLabel(QStringLiteral("将鼠标移到曲线上查看 P、t、q"), top), "lbl_IdfPoint");
    topLayout->addWidget(lbl_IdfPoint);
    lbl_IdfNote = Named(new QLabel(top), "lbl_IdfNote");
    lbl_IdfNote->setWordWrap(true);
    topLayout->addWidget(lbl_IdfNote);
    tbl_Idf = Named(new QTableWidget(splitter), "tbl_Idf");
    tbl_Idf->verticalHeader()->hide();
    tbl_Idf->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    splitter->addWidget(top);
    splitter->addWidget(tbl_Idf);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    connect(edt_ReturnPeriods, &QLineEdit::textEdited, this, &TFormRainfallCharts::RefreshIdf);
    connect(cbb_Unit, &QComboBox::activated, this, &TFormRainfallCharts::RefreshIdf);
    connect(chk_LogAxis, &QCheckBox::clicked, this, &TFormRainfallCharts::RefreshIdf);
    connect(btn_SaveIdfChart, &QPushButton::clicked, this, &TFormRainfallCharts::btn_SaveIdfChartClick);
    connect(btn_SaveIdfCsv, &QPushButton::clicked, this, &TFormRainfallCharts::btn_SaveIdfCsvClick);
    return page;
}

QWidget* TFormRainfallCharts::BuildStormPage()
{
    auto* page = Named(new QWidget, "StormPage");
    auto* layout = new QVBoxLayout(page);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("重现期P(年)："), page));
    edt_StormP = Named(new QLineEdit(page), "edt_StormP");
    controls->addWidget(edt_StormP);
    controls->addWidget(new QLabel(QStringLiteral("降雨历时(分钟)："), page));
    edt_Duration = Named(new QLineEdit(QStringLiteral("120"), page), "edt_Duration");
    controls->addWidget(edt_Duration);
    controls->addWidget(new QLabel(QStringLiteral("时间步长："), page));
    cbb_Step = Named(new QComboBox(page), "cbb_Step");
    for (int step : {1, 5, 10})
        cbb_Step->addItem(QStringLiteral("%1分钟").arg(step), step);
    cbb_Step->setCurrentIndex(1);
    controls->addWidget(cbb_Step);
    controls->addWidget(new QLabel(QStringLiteral("雨峰位置系数r："), page));
    edt_PeakR = Named(new QLineEdit(QStringLiteral("0.4"), page), "edt_PeakR");
    controls->addWidget(edt_PeakR);
    for (QLineEdit* edit : {edt_StormP, edt_Duration, edt_PeakR})
        edit->setMaximumWidth(70);
    controls->addStretch(1);
    layout->addLayout(controls);

    auto* buttons = new QHBoxLayout;
    lbl_StormSummary = Named(new QLabel(page), "lbl_StormSummary");
    buttons->addWidget(lbl_StormSummary, 1);
    btn_SaveStormChart = Named(new QPushButton(QStringLiteral("保存图片…"), page), "btn_SaveStormChart");
    btn_SaveStormCsv = Named(new QPushButton(QStringLiteral("保存表格…"), page), "btn_SaveStormCsv");
    btn_SaveSwmm = Named(new QPushButton(QStringLiteral("保存SWMM时间序列…"), page), "btn_SaveSwmm");
    btn_SaveSwmm->setToolTip(QStringLiteral("[TIMESERIES] 段（*.inp）或两列时间序列文件（*.dat），雨强 mm/h"));
    buttons->addWidget(btn_SaveStormChart);
    buttons->addWidget(btn_SaveStormCsv);
    buttons->addWidget(btn_SaveSwmm);
    layout->addLayout(buttons);

    auto* splitter = new QSplitter(Qt::Vertical, page);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    chart_Storm = Named(new QChartView(top), "chart_Storm");
    chart_Storm->setRenderHint(QPainter::Antialiasing);
    chart_Storm->setMinimumHeight(300);
    topLayout->addWidget(chart_Storm, 1);
    lbl_StormNote = Named(new QLabel(top), "lbl_StormNote");
    lbl_StormNote->setWordWrap(true);
    topLayout->addWidget(lbl_StormNote);
    tbl_Storm = Named(new QTableWidget(splitter), "tbl_Storm");
    tbl_Storm->verticalHeader()->hide();
    tbl_Storm->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    splitter->addWidget(top);
    splitter->addWidget(tbl_Storm);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    for (QLineEdit* edit : {edt_StormP, edt_Duration, edt_PeakR})
        connect(edit, &QLineEdit::textEdited, this, &TFormRainfallCharts::RefreshStorm);
    connect(cbb_Step, &QComboBox::activated, this, &TFormRainfallCharts::RefreshStorm);
    connect(btn_SaveStormChart, &QPushButton::clicked, this, &TFormRainfallCharts::btn_SaveStormChartClick);
    connect(btn_SaveStormCsv, &QPushButton::clicked, this, &TFormRainfallCharts::btn_SaveStormCsvClick);
    connect(btn_SaveSwmm, &QPushButton::clicked, this, &TFormRainfallCharts::btn_SaveSwmmClick);
    return page;
}

ombrix::IntensityUnit TFormRainfallCharts::Unit() const
{
    return static_cast<ombrix::IntensityUnit>(cbb_Unit->currentData().toInt());
}

void TFormRainfallCharts::RefreshIdf()
{
    idf_.reset();
    tbl_Idf->clear();
    tbl_Idf->setRowCount(0);
    tbl_Idf->setColumnCount(0);
    lbl_IdfNote->setStyleSheet(QString());
    const QString title = Q(source_.Where()) + QStringLiteral(" 暴雨强度曲线");
    try {
        const std::optional<std::vector<double>> periods = NumberList(edt_ReturnPeriods->text());
        if (!periods)
            throw ombrix::Error("重现期数值有误，请检查！");
        idf_ = ombrix::ComputeIdfTable(source_, *periods, ombrix::StandardDurations());
    } catch (const std::exception& e) {
        ReplaceChart(chart_Idf, EmptyChart(title));
        lbl_IdfNote->setText(QStringLiteral("出错：") + QString::fromUtf8(e.what()));
        lbl_IdfNote->setStyleSheet(QStringLiteral("color: #c00000;"));
        btn_SaveIdfChart->setEnabled(false);
        btn_SaveIdfCsv->setEnabled(false);
        return;
    }
    btn_SaveIdfChart->setEnabled(true);
    btn_SaveIdfCsv->setEnabled(true);

    const ombrix::IntensityUnit unit = Unit();
    const QString unitText = Q(ombrix::IntensityUnitText(unit));
    // One note per change, naming the return periods it happens at (usually all of them alike).
    QStringList changes;
    QList<QStringList> changePeriods;
    for (const ombrix::IdfSeries& series : idf_->series)
        for (const ombrix::FormulaChange& change : series.changes) {
            const QString text = Q(ombrix::FormulaChangeText(change));
            qsizetype at = changes.indexOf(text);
            if (at < 0) {
                changes << text;
                changePeriods.append(QStringList());
                at = changes.size() - 1;
            }
            changePeriods[at] << General(series.P);
        }
    QStringList notes;
    for (qsizetype i = 0; i < changes.size(); ++i)
        notes << QStringLiteral("P=%1年：").arg(changePeriods[i].join(QStringLiteral("、"))) + changes[i];

    auto* chart = EmptyChart(notes.isEmpty() ? title : title + QStringLiteral("（公式随历时变化，见下方说明）"));
    chart->legend()->setAlignment(Qt::AlignRight);
    // On the logarithmic scale the curves are drawn over lg t, and the axis is labelled in minutes at
    // the durations engineers read off (5, 10, 20, 30, 60, 120 …), not only at powers of ten.
    const bool logScale = chk_LogAxis->isChecked();
    const auto toX = [logScale](double t) { return logScale ? std::log10(t) : t; };
    const double firstT = idf_->durations.front();
    const double lastT = idf_->durations.back();
    QAbstractAxis* xAxis = nullptr;
    if (logScale) {
        auto* log = new QCategoryAxis;
        log->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        log->setRange(toX(firstT), toX(lastT));
        for (const double t :
             {1.0, 2.0, 3.0, 5.0, 10.0, 15.0, 20.0, 30.0, 45.0, 60.0, 90.0, 120.0, 180.0, 240.0, 360.0, 720.0, 1440.0})
            if (t >= firstT && t <= lastT)
                log->append(General(t), toX(t));
        log->setTitleText(QStringLiteral("降雨历时 t (min，对数坐标)"));
        xAxis = log;
    } else {
        xAxis = ValueAxis(QStringLiteral("降雨历时 t (min)"));
    }
    QValueAxis* yAxis = ValueAxis(QStringLiteral("暴雨强度 q (") + unitText + QStringLiteral(")"));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    double top = 0;
    for (const ombrix::IdfSeries& series : idf_->series) {
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("P=%1年").arg(General(series.P)));
        QPen pen(CurveColour(static_cast<std::size_t>(&series - idf_->series.data())));
        pen.setWidthF(2);
        line->setPen(pen);
        for (std::size_t i = 0; i < idf_->durations.size(); ++i) {
            const double q = ombrix::InUnit(series.q[i], unit);
            line->append(toX(idf_->durations[i]), q);
            top = std::max(top, q);
        }
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
        const double P = series.P;
        connect(line, &QLineSeries::hovered, this, [this, P, logScale](const QPointF& point, bool state) {
            if (state)
                ShowIdfPoint(P, logScale ? std::pow(10.0, point.x()) : point.x());
        });
    }
    xAxis->setRange(toX(firstT), toX(lastT));
    yAxis->setRange(0, top * 1.05);
    yAxis->applyNiceNumbers();
    ReplaceChart(chart_Idf, chart);
    lbl_IdfNote->setText(notes.isEmpty() ? QString() : QStringLiteral("注意：") + notes.join(QStringLiteral("；")));

    // The table: one row per duration, one column per return period, rounded as the calculation shows q.
    const int digits = ombrix::ShownDecimals(unit);
    QStringList headers{QStringLiteral("t(min)")};
    for (const ombrix::IdfSeries& series : idf_->series)
        headers << QStringLiteral("P=%1年").arg(General(series.P));
    tbl_Idf->setColumnCount(static_cast<int>(headers.size()));
    tbl_Idf->setHorizontalHeaderLabels(headers);
    tbl_Idf->setRowCount(static_cast<int>(idf_->durations.size()));
    for (std::size_t i = 0; i < idf_->durations.size(); ++i) {
        const int row = static_cast<int>(i);
        tbl_Idf->setItem(row, 0, Cell(General(idf_->durations[i])));
        for (std::size_t s = 0; s < idf_->series.size(); ++s)
            tbl_Idf->setItem(row, static_cast<int>(s) + 1,
                             Cell(Q(ombrix::FormatDecimals(digits, ombrix::InUnit(idf_->series[s].q[i], unit)))));
    }
}

void TFormRainfallCharts::ShowIdfPoint(double P, double t)
{
    if (!idf_)
        return;
    const auto series = std::find_if(idf_->series.begin(), idf_->series.end(),
                                     [P](const ombrix::IdfSeries& each) { return each.P == P; });
    if (series == idf_->series.end())
        return;
    const auto& durations = idf_->durations;
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < durations.size(); ++i)
        if (std::fabs(durations[i] - t) < std::fabs(durations[nearest] - t))
            nearest = i;
    const ombrix::IntensityUnit unit = Unit();
    lbl_IdfPoint->setText(
        QStringLiteral("P=%1年，t=%2分钟，q=%3 %4")
            .arg(General(P), General(durations[nearest]),
                 Q(ombrix::FormatDecimals(ombrix::ShownDecimals(unit), ombrix::InUnit(series->q[nearest], unit))),
                 Q(ombrix::IntensityUnitText(unit))));
}

void TFormRainfallCharts::RefreshStorm()
{
    storm_.reset();
    tbl_Storm->clear();
    tbl_Storm->setRowCount(0);
    tbl_Storm->setColumnCount(0);
    lbl_StormNote->setStyleSheet(QString());
    lbl_StormSummary->clear();
    const QString title = Q(source_.Where()) + QStringLiteral(" 芝加哥雨型");
    try {
        ombrix::DesignStormRequest request;
        const std::optional<double> P = NumberOf(edt_StormP);
        const std::optional<double> duration = NumberOf(edt_Duration);
        const std::optional<double> r = NumberOf(edt_PeakR);
        if (!P)
            throw ombrix::Error("[重现期P]数值有误，请检查！");
        if (!duration)
            throw ombrix::Error("[降雨历时]数值有误，请检查！");
        if (!r)
            throw ombrix::Error("[雨峰位置系数r]数值有误，请检查！");
        request.P = *P;
        request.duration = *duration;
        request.step = cbb_Step->currentData().toInt();
        request.r = *r;
        storm_ = ombrix::ComputeChicagoStorm(source_, request);
    } catch (const std::exception& e) {
        ReplaceChart(chart_Storm, EmptyChart(title));
        lbl_StormNote->setText(QStringLiteral("出错：") + QString::fromUtf8(e.what()));
        lbl_StormNote->setStyleSheet(QStringLiteral("color: #c00000;"));
        for (QPushButton* button : {btn_SaveStormChart, btn_SaveStormCsv, btn_SaveSwmm})
            button->setEnabled(false);
        return;
    }
    for (QPushButton* button : {btn_SaveStormChart, btn_SaveStormCsv, btn_SaveSwmm})
        button->setEnabled(true);

    const ombrix::DesignStorm& storm = *storm_;
    const ombrix::DesignStormRequest& request = storm.request;
    QStringList notes;
    for (const ombrix::FormulaChange& change : storm.changes)
        notes << Q(ombrix::FormulaChangeText(change));

    // The hyetograph: each step a bar of its mean intensity, drawn as one stepped area.
    auto* chart =
        EmptyChart(title +
                   QStringLiteral("（P=%1年，T=%2分钟，Δt=%3分钟，r=%4）")
                       .arg(General(request.P), General(request.duration), General(request.step), General(request.r)) +
                   (notes.isEmpty() ? QString() : QStringLiteral("\n公式随历时变化，见下方说明")));
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    double top = 0;
    for (const ombrix::StormStep& step : storm.steps) {
        upper->append(step.start, step.intensityMmH);
        upper->append(step.end, step.intensityMmH);
        top = std::max(top, step.intensityMmH);
    }
    lower->append(0, 0);
    lower->append(request.duration, 0);
    auto* area = new QAreaSeries(upper, lower);
    area->setName(QStringLiteral("时段雨强 (mm/h)"));
    area->setColor(QColor(0x3a, 0x7c, 0xc6));
    area->setBorderColor(QColor(0x1f, 0x4e, 0x85));
    chart->addSeries(area);
    auto* peak = new QLineSeries;
    peak->setName(QStringLiteral("雨峰 t=%1分钟").arg(General(ombrix::RoundDecimals(3, storm.peakTime))));
    peak->append(storm.peakTime, 0);
    peak->append(storm.peakTime, top * 1.05);
    QPen dashed(QColor(0xc0, 0x30, 0x30));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(1);
    peak->setPen(dashed);
    chart->addSeries(peak);
    QValueAxis* xAxis = ValueAxis(QStringLiteral("时间 (min)"));
    QValueAxis* yAxis = ValueAxis(QStringLiteral("雨强 (mm/h)"));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(area), static_cast<QAbstractSeries*>(peak)}) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    xAxis->setRange(0, request.duration);
    yAxis->setRange(0, top * 1.05);
    yAxis->applyNiceNumbers();
    chart->legend()->setAlignment(Qt::AlignTop);
    ReplaceChart(chart_Storm, chart);

    lbl_StormSummary->setText(QStringLiteral("雨峰时刻 %1 分钟（第%2时段），总雨量 %3 mm")
                                  .arg(General(ombrix::RoundDecimals(3, storm.peakTime)))
                                  .arg(storm.peakStep + 1)
                                  .arg(Q(ombrix::FormatDecimals(3, storm.totalDepth))));
    lbl_StormNote->setText(notes.isEmpty() ? QString() : QStringLiteral("注意：") + notes.join(QStringLiteral("；")));

    const QStringList headers{QStringLiteral("时段"),         QStringLiteral("开始(min)"),
                              QStringLiteral("结束(min)"),    QStringLiteral("雨强(mm/h)"),
                              QStringLiteral("时段雨量(mm)"), QStringLiteral("累计雨量(mm)")};
    tbl_Storm->setColumnCount(static_cast<int>(headers.size()));
    tbl_Storm->setHorizontalHeaderLabels(headers);
    tbl_Storm->setRowCount(static_cast<int>(storm.steps.size()));
    for (std::size_t k = 0; k < storm.steps.size(); ++k) {
        const ombrix::StormStep& step = storm.steps[k];
        const int row = static_cast<int>(k);
        tbl_Storm->setItem(row, 0, Cell(QString::number(row + 1)));
        tbl_Storm->setItem(row, 1, Cell(General(step.start)));
        tbl_Storm->setItem(row, 2, Cell(General(step.end)));
        tbl_Storm->setItem(row, 3, Cell(Q(ombrix::FormatDecimals(3, step.intensityMmH))));
        tbl_Storm->setItem(row, 4, Cell(Q(ombrix::FormatDecimals(4, step.depth))));
        tbl_Storm->setItem(row, 5, Cell(Q(ombrix::FormatDecimals(4, step.cumulative))));
    }
}

QString TFormRainfallCharts::BaseName(const QString& what) const
{
    QString name = what + QStringLiteral("(") + Q(source_.Where());
    if (what != QStringLiteral("暴雨强度曲线") && storm_)
        name += QStringLiteral("-P%1-%2min").arg(General(storm_->request.P), General(storm_->request.duration));
    name += QStringLiteral(")");
    // City names and titles may hold characters a file name cannot.
    static const QRegularExpression notInFileNames(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(notInFileNames, QStringLiteral("_"));
    return name;
}

QString TFormRainfallCharts::AskSavePath(const QString& caption, const QString& suggestedName,
                                         const QStringList& filters, const QStringList& extensions, int* typeIndex)
{
    QString selected = filters.front();
    QString chosen = messages_.SaveFileName(this, caption, suggestedName + extensions.front(),
                                            filters.join(QStringLiteral(";;")), &selected);
    if (chosen.trimmed().isEmpty())
        return {};
    // The name's own extension decides where it is one of ours; otherwise the chosen type adds its own.
    const QString suffix = QStringLiteral(".") + QFileInfo(chosen).suffix().toLower();
    int index = static_cast<int>(extensions.indexOf(suffix));
    if (index < 0) {
        index = std::max(0, static_cast<int>(filters.indexOf(selected)));
        chosen += extensions[index];
    }
    *typeIndex = index;
    return chosen;
}

void TFormRainfallCharts::SaveChart(QChartView* view, const QString& baseName)
{
    int type = 0;
    const QString path = AskSavePath(QStringLiteral("保存图片"), baseName,
                                     {QStringLiteral("PNG图片 (*.png)"), QStringLiteral("SVG矢量图 (*.svg)")},
                                     {QStringLiteral(".png"), QStringLiteral(".svg")}, &type);
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = view->size();
    if (type == 0) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            view->render(&painter);
        }
        image.save(&buffer, "PNG");
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(view->chart()->title());
        QPainter painter(&svg);
        view->render(&painter);
        painter.end();
    }
    try {
        ombrix::WriteFileAtomically(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TFormRainfallCharts::SaveText(const QString& caption, const QString& suggestedName, const std::string& text)
{
    int type = 0;
    const QString path =
        AskSavePath(caption, suggestedName, {QStringLiteral("CSV文件 (*.csv)")}, {QStringLiteral(".csv")}, &type);
    if (path.isEmpty())
        return;
    try {
        ombrix::SaveRainfallText(path.toStdString(), text);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TFormRainfallCharts::ShowError(const QString& message)
{
    messages_.ShowMessage(this, QStringLiteral("错误"), QStringLiteral("出错：") + message,
                          MessageService::Icon::Error);
}

void TFormRainfallCharts::btn_SaveIdfChartClick()
{
    if (idf_)
        SaveChart(chart_Idf, BaseName(QStringLiteral("暴雨强度曲线")));
}

void TFormRainfallCharts::btn_SaveIdfCsvClick()
{
    if (idf_)
        SaveText(QStringLiteral("保存暴雨强度表"), BaseName(QStringLiteral("暴雨强度曲线")),
                 ombrix::IdfCsv(*idf_, Unit()));
}

void TFormRainfallCharts::btn_SaveStormChartClick()
{
    if (storm_)
        SaveChart(chart_Storm, BaseName(QStringLiteral("芝加哥雨型")));
}

void TFormRainfallCharts::btn_SaveStormCsvClick()
{
    if (storm_)
        SaveText(QStringLiteral("保存设计暴雨表"), BaseName(QStringLiteral("芝加哥雨型")),
                 ombrix::DesignStormCsv(*storm_));
}

void TFormRainfallCharts::btn_SaveSwmmClick()
{
    if (!storm_)
        return;
    int type = 0;
    const QString path =
        AskSavePath(QStringLiteral("保存SWMM时间序列"), BaseName(QStringLiteral("芝加哥雨型")),
                    {QStringLiteral("SWMM [TIMESERIES]段 (*.inp)"), QStringLiteral("SWMM 时间序列文件 (*.dat)")},
                    {QStringLiteral(".inp"), QStringLiteral(".dat")}, &type);
    if (path.isEmpty())
        return;
    try {
        const std::string text = type == 0 ? ombrix::SwmmTimeseriesSection(*storm_, ombrix::DefaultSeriesName(*storm_))
                                           : ombrix::SwmmTimeseriesFile(*storm_);
        ombrix::SaveRainfallText(path.toStdString(), text);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}
