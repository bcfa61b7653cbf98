// The detached window of the segment table: an empty window the panel is moved into.
#include "UnitDetailCalc.h"

#include <QVBoxLayout>

TFormDetailCalc::TFormDetailCalc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormDetailCalc"));
    setWindowTitle(QStringLiteral("室外详细计算"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
}
