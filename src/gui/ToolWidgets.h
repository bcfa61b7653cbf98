// Small builders shared by the tool dialogs: named controls, flat caption buttons, numeric edits.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QString>
#include <QStyle>
#include <QToolButton>

namespace toolwidgets {

template <typename T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// A caption drawn as a flat button without action, as the tools label their fields.
inline QToolButton* Caption(QWidget* parent, const char* name, const QString& text)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

/// A centred edit that takes only digits and the decimal point (Backspace and the editing keys work as
/// ever), without input-method composition.
inline QLineEdit* NumberEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = Named(new QLineEdit(text, parent), name);
    edit->setAlignment(Qt::AlignCenter);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    return edit;
}

/// Lets the list of a combo box open as wide as its longest item, however narrow the box itself.
inline void WidenPopup(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    view->setMinimumWidth(view->sizeHintForColumn(0) + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}

/// The tools' 计算 (the default button) and 退出 buttons, centred side by side in the returned row.
inline QHBoxLayout* CalcExitRow(QWidget* parent, QPushButton*& calc, QPushButton*& exit)
{
    calc = Named(new QPushButton(QStringLiteral("计  算"), parent), "btn_Calc");
    exit = Named(new QPushButton(QStringLiteral("退  出"), parent), "Button1");
    calc->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(calc);
    row->addWidget(exit);
    row->addStretch();
    return row;
}

inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace toolwidgets
