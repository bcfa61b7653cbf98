// The desktop program: the application and its one main window.
#include "UnitStormCalc.h"
#include "services/EndingSignals.h"
#include "services/MessageService.h"

#include <QApplication>
#include <QStandardPaths>

namespace {

QString WithSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication();

    StormCalcEnvironment environment;
    environment.appDir = WithSeparator(QApplication::applicationDirPath());
    environment.profileDir =
        WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "nubivo/Nimbeo/";

    QtMessageService messages;
    TFormStormCalc window(environment, messages);
    const EndingSignals endingSignals(&window);
    window.show();
    return QApplication::exec();
}
