// The desktop program: the application and its one main window.
#include "UnitStormCalc.h"
#include "Version.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrix"));
    QApplication::setApplicationDisplayName(
        QStringLiteral("Ombrix %1").arg(QString::fromUtf8(ombrix::MakerWebAddress)));
    TFormStormCalc window;
    window.show();
    return QApplication::exec();
}
