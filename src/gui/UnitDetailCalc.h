// The detached window that shows the segment table on its own (最大化计算区).
#pragma once

#include <QDialog>

class TFormDetailCalc : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDetailCalc(QWidget* parent = nullptr);
};
