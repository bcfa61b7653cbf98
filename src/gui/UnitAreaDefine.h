// The applicable-area window: a borderless picture beside the main window.
#pragma once

#include <QPixmap>
#include <QWidget>

/// The picture, centred and scaled to the control with its proportions kept.
class AreaPictureView : public QWidget
{
    Q_OBJECT

public:
    explicit AreaPictureView(QWidget* parent = nullptr);
    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

signals:
    void doubleClicked();
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};

class TFormAreaDefine : public QWidget
{
    Q_OBJECT

public:
    explicit TFormAreaDefine(QWidget* parent = nullptr);

    /// Loads the picture file; false (the window unchanged) when it cannot be read.
    bool LoadPicture(const QString& file);
    /// The default client size, 300 × 350 at 96 dpi.
    QSize DefaultSize() const;
    /// Pixels per inch / 96 of the screen the window is on.
    double Scale() const;

    void Image_AreaDefineDblClick();
    void Image_AreaDefineMouseDown();

    AreaPictureView* Image_AreaDefine = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};
