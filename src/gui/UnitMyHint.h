// The parameter picture window: the design-code extract or note behind each parameter-name button.
#pragma once

#include <QDialog>
#include <QLabel>

/// A picture that closes its window when clicked.
class HintPicture : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFormMyHint : public QDialog
{
    Q_OBJECT

public:
    explicit TFormMyHint(QWidget* parent = nullptr);

    /// The picture control of a Tag (1–8), or null.
    HintPicture* PictureOf(int tag) const;
    /// Shows only the picture of `tag`, the window's client area the picture's size, and the caption.
    void Prepare(int tag, const QString& caption);
    void Image1Click();

    /// The eight picture controls in Tag order: Image1 … Image7, Image9.
    HintPicture* Images[8] = {};
};

/// The picture sizes in pixels, by Tag.
QSize HintPictureSize(int tag);
