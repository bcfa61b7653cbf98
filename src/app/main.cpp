// The desktop program: the application and its one main window.
#include "UnitStormCalc.h"
#include "Version.h"
#include "services/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>

namespace {

QString WithSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

/// "微软雅黑" where it is installed, else a Noto CJK face, at 9 points.
QFont WindowFont()
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family :
         {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")})
        if (families.contains(family))
            return QFont(family, 9);
    return QApplication::font();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrix"));
    QApplication::setApplicationDisplayName(
        QStringLiteral("Ombrix %1").arg(QString::fromUtf8(ombrix::MakerWebAddress)));
    QApplication::setFont(WindowFont());

    StormCalcEnvironment environment;
    environment.appDir = WithSeparator(QApplication::applicationDirPath());
    environment.profileDir =
        WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "nubivo/Nimbeo/";

    QtMessageService messages;
    TFormStormCalc window(environment, messages);
    window.show();
    return QApplication::exec();
}
