// The rainfall charts window: intensity–duration–frequency curves and the Chicago design storm of the
// city and formula chosen in the main window, with their tables and exports.
#pragma once

#include "rainfall/ChicagoStorm.h"
#include "rainfall/IdfTable.h"

#include <QDialog>

#include <optional>

class MessageService;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TFormRainfallCharts : public QDialog
{
    Q_OBJECT

public:
    /// `source`: the city's formulas as the main window computes with them (its automatic choice, or
    /// the formula picked in its list).
    TFormRainfallCharts(ombrix::RainfallSource source, MessageService& messages, QWidget* parent = nullptr);
    ~TFormRainfallCharts() override;

    /// Recomputes the curves and their table from the return periods, the unit and the axis choice.
    void RefreshIdf();
    /// Recomputes the design storm from its four fields.
    void RefreshStorm();

    /// Shows P, t and q of the point of the curve of `P` nearest the duration `t` (the mouse is on it).
    void ShowIdfPoint(double P, double t);

    void btn_SaveIdfChartClick();
    void btn_SaveIdfCsvClick();
    void btn_SaveStormChartClick();
    void btn_SaveStormCsvClick();
    void btn_SaveSwmmClick();

    /// What is drawn; none after an input that does not compute.
    const std::optional<ombrix::IdfTable>& IdfTable() const { return idf_; }
    const std::optional<ombrix::DesignStorm>& Storm() const { return storm_; }

    QLabel* lbl_Source = nullptr;
    QTabWidget* tab_Charts = nullptr;

    QLineEdit* edt_ReturnPeriods = nullptr;
    QComboBox* cbb_Unit = nullptr;
    QCheckBox* chk_LogAxis = nullptr;
    QPushButton* btn_SaveIdfChart = nullptr;
    QPushButton* btn_SaveIdfCsv = nullptr;
    QChartView* chart_Idf = nullptr;
    QLabel* lbl_IdfPoint = nullptr;
    QLabel* lbl_IdfNote = nullptr;
    QTableWidget* tbl_Idf = nullptr;

    QLineEdit* edt_StormP = nullptr;
    QLineEdit* edt_Duration = nullptr;
    QComboBox* cbb_Step = nullptr;
    QLineEdit* edt_PeakR = nullptr;
    QPushButton* btn_SaveStormChart = nullptr;
    QPushButton* btn_SaveStormCsv = nullptr;
    QPushButton* btn_SaveSwmm = nullptr;
    QChartView* chart_Storm = nullptr;
    QLabel* lbl_StormSummary = nullptr;
    QLabel* lbl_StormNote = nullptr;
    QTableWidget* tbl_Storm = nullptr;

private:
    QWidget* BuildIdfPage();
    QWidget* BuildStormPage();
    ombrix::IntensityUnit Unit() const;
    /// A save dialog; the chosen path with the extension of its type, or empty when cancelled.
    QString AskSavePath(const QString& caption, const QString& suggestedName, const QStringList& filters,
                        const QStringList& extensions, int* typeIndex);
    void SaveChart(QChartView* view, const QString& baseName);
    void SaveText(const QString& caption, const QString& suggestedName, const std::string& text);
    void ShowError(const QString& message);
    QString BaseName(const QString& what) const;

    ombrix::RainfallSource source_;
    MessageService& messages_;
    std::optional<ombrix::IdfTable> idf_;
    std::optional<ombrix::DesignStorm> storm_;
};
