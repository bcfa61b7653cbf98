// The program's font family.
#include "GuiText.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

QString ProgramFontFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family :
         {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")})
        if (families.contains(family))
            return family;
    return QApplication::font().family();
}
