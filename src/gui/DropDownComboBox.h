// A combo box that says when its list is about to drop down, so the pickers can restore their full list.
#pragma once

#include <QComboBox>

class DropDownComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit droppingDown();
        QComboBox::showPopup();
    }

signals:
    void droppingDown();
};
