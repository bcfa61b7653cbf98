// Texts between the core (UTF-8 std::string) and the windows (QString), and the program's font.
#pragma once

#include <QString>

#include <string>

/// A core text for a window.
inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// A window's text for the core.
inline std::string S(const QString& text)
{
    return text.toStdString();
}

/// The font family of the windows and the formula picture: "微软雅黑" where it is installed (under
/// either of its names), else "Noto Sans CJK SC", else the application's own font.
QString ProgramFontFamily();
