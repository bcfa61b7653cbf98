// The dialog that adds, inserts and modifies one segment of the outdoor detailed calculation.
#pragma once

#include "detailcalc/SegmentTable.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class DetailCalcHost;
class MessageService;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormAddDetailData : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Insert, Modify };

    /// Material list and diameters come from `host`; balloons and errors go through `messages`.
    TFormAddDetailData(DetailCalcHost& host, MessageService& messages, QWidget* parent);

    /// Caption, button text and the rows shown for a mode.
    void SetMode(Mode mode);
    Mode CurrentMode() const { return mode_; }
    /// Replaces the material list (the main window's) and selects `current` when it is listed.
    void SetMaterials(const QStringList& materials, const QString& current);
    /// Refills the diameters of the chosen material, the first selected.
    void cbb_PipeChange();
    /// Selects the diameter item of this text; none when it is not listed.
    void SelectDiameter(const QString& text);
    /// Reads the fields and hands the entry on; a field that does not read gets the balloon.
    void btn_AddClick();

    /// Receives each entry that reads, with the mode it was applied in.
    std::function<void(Mode, const ombrix::SegmentEntry&)> apply;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* edt_PipeLength = nullptr;
    QComboBox* cbb_PipeLengthUnit = nullptr;
    QLineEdit* edt_WaterArea = nullptr;
    QComboBox* cbb_WaterAreaUnit = nullptr;
    QLineEdit* edt_RepeatYear = nullptr;
    QLineEdit* edt_JingLiuXiShu = nullptr;
    QComboBox* cbb_Pipe = nullptr;
    QLabel* lbl_diameter = nullptr;
    QComboBox* cbb_Diameter = nullptr;
    QLineEdit* edt_HengGuanPoDu = nullptr;
    QLineEdit* edt_ZhuanFlow = nullptr;
    QPushButton* btn_Close = nullptr;
    QPushButton* btn_Add = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    DetailCalcHost& host_;
    MessageService& messages_;
    Mode mode_ = Mode::Add;
    /// Inner diameters of the chosen material, index-aligned with the items of cbb_Diameter.
    QStringList innerDiameters_;
};
