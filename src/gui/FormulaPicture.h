// The formula as a picture: symbol, numerator over a bar, denominator with a raised exponent, unit.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

/// The five texts of the typeset formula, as the formula panel shows them.
struct FormulaPictureTexts
{
    QString symbol;      ///< "q=" or "i="
    QString numerator;   ///< "2011(1+0.811lgP)"
    QString denominator; ///< "(t+8)"
    QString exponent;    ///< "0.711"
    QString unit;        ///< "(L/s.ha)"
};

/// Draws the formula on white: the large texts at 20 points, the exponent at 16 points, in `family`,
/// on a canvas of 96 dots per inch, by the geometry of ombrix::LayoutFormulaPicture. A power inside the
/// numerator or the denominator ("9.35P^0.031") is raised in the exponent's size too.
QImage DrawFormulaPicture(const FormulaPictureTexts& texts, const QString& family);

/// Draws and writes the picture; the format follows the extension (.bmp, .jpg, .png, any case).
/// The file is replaced atomically. Returns false with `error` set when it cannot be written.
bool SaveFormulaPicture(const FormulaPictureTexts& texts, const QString& family, const QString& fileName,
                        QString* error);
