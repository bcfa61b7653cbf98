// The rain pipe tool: the diameter of a full gravity rain pipe for a slope, or its slope for a diameter.
#pragma once

#include "hydraulics/PipeMaterialData.h"

#include <QDialog>
#include <QStringList>

namespace ombrix {
class PipeCatalogue;
}

class MessageService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFormPipeCalc : public QDialog
{
    Q_OBJECT

public:
    /// `catalogue` may be null (no catalogue loaded): every material then has no diameters.
    /// `customPipeFile` supplies the category of a material known only to the custom pipe file.
    TFormPipeCalc(QWidget* owner, MessageService& messages, const ombrix::PipeCatalogue* catalogue,
                  QString customPipeFile);

    /// Fills the window as it opens: the main window's materials and its current one, its slope text, the
    /// flow of its last calculation (L/s); known slope; then loads the material and calculates.
    void Prepare(const QStringList& materials, const QString& currentMaterial, const QString& slopeText, double flowLs);

    void PipeToolCalc();
    void cbb_PipeChange();
    void rb_ByPoDuClick();

    QToolButton* SpeedButton1 = nullptr; ///< "管道材质："
    QComboBox* cbb_Pipe = nullptr;
    QToolButton* SpeedButton2 = nullptr; ///< "雨水流量："
    QLineEdit* edt_Flow = nullptr;
    QComboBox* cbb_Flow = nullptr;
    QCheckBox* chk_CalcByInner = nullptr;
    QRadioButton* rb_ByPoDu = nullptr;
    QToolButton* SpeedButton3 = nullptr; ///< "管道坡度："
    QLineEdit* edt_PoDu = nullptr;
    QLabel* Label1 = nullptr; ///< "‰"
    QRadioButton* rb_ByDiameter = nullptr;
    QToolButton* SpeedButton4 = nullptr; ///< "雨水管径："
    QComboBox* cbb_Diameter = nullptr;
    QLabel* lbl_RealFlow = nullptr;
    QPushButton* btn_Calc = nullptr;
    QPushButton* Button1 = nullptr;

private:
    MessageService& messages_;
    const ombrix::PipeCatalogue* catalogue_;
    std::string customPipeFile_;
    ombrix::PipeMaterialData material_; ///< the chosen material, as its diameter list shows it
    bool IsCalcing = false;
};
