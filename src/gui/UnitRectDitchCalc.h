// The rectangular ditch tool: the flow a water depth carries, or the depth a flow needs.
#pragma once

#include <QDialog>

class MessageService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFormRectDitchCalc : public QDialog
{
    Q_OBJECT

public:
    /// Calculates once with the default values as it is created.
    TFormRectDitchCalc(QWidget* owner, MessageService& messages);

    void DitchToolCalc();
    void rb_ByShuiShenClick();

    QToolButton* SpeedButton1 = nullptr; ///< "沟宽(m)："
    QLineEdit* edt_GouKuan = nullptr;
    QToolButton* SpeedButton2 = nullptr; ///< "粗糙系数："
    QLineEdit* edt_CuCaoXiShu = nullptr;
    QToolButton* SpeedButton3 = nullptr; ///< "水力坡降："
    QLineEdit* edt_ShuiLiPoJiang = nullptr;
    QRadioButton* rb_ByShuiShen = nullptr;
    QToolButton* SpeedButton4 = nullptr; ///< "水深："
    QLineEdit* edt_ShuiShen = nullptr;
    QLabel* Label1 = nullptr; ///< "m"
    QRadioButton* rb_ByLiuLiang = nullptr;
    QToolButton* SpeedButton5 = nullptr; ///< "流量："
    QLineEdit* edt_LiuLiang = nullptr;
    QComboBox* cbb_LiuLiang = nullptr;
    QLabel* lbl_Result = nullptr;
    /// Velocity, Froude number and flow regime at the depth of the result line.
    QLabel* lbl_FlowRegime = nullptr;
    QPushButton* btn_Calc = nullptr;
    QPushButton* Button1 = nullptr;

private:
    void FormCreate();

    MessageService& messages_;
    bool IsCalcing = false;
};
