// The main window.
#include "UnitStormCalc.h"

#include "Version.h"

#include <QGroupBox>
#include <QVBoxLayout>

TFormStormCalc::TFormStormCalc(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("TFormStormCalc");
    FormCreate();
}

TFormStormCalc::~TFormStormCalc() = default;

void TFormStormCalc::FormCreate()
{
    setWindowTitle(QStringLiteral("Ombrix (%1)").arg(QString::fromUtf8(ombrix::MakerWebAddress)));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    GroupBox1 = new QGroupBox(central);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setFixedHeight(141);
    GroupBox2 = new QGroupBox(central);
    GroupBox2->setObjectName("GroupBox2");
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);
    setCentralWidget(central);
    resize(459, 591);
}
