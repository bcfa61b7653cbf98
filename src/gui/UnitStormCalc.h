// The main window: province and city pickers, the formula, the calculation inputs and the result.
#pragma once

#include <QMainWindow>

class QGroupBox;

class TFormStormCalc : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormStormCalc(QWidget* parent = nullptr);
    ~TFormStormCalc() override;

private:
    void FormCreate();

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
};
