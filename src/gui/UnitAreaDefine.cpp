// The applicable-area window.
#include "UnitAreaDefine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

AreaPictureView::AreaPictureView(QWidget* parent) : QWidget(parent) {}

void AreaPictureView::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void AreaPictureView::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawPixmap(target, picture_);
}

void AreaPictureView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void AreaPictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

TFormAreaDefine::TFormAreaDefine(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFormAreaDefine"));
    setWindowTitle(QStringLiteral("暴雨强度公式适用范围"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Image_AreaDefine = new AreaPictureView(this);
    Image_AreaDefine->setObjectName(QStringLiteral("Image_AreaDefine"));
    Image_AreaDefine->setToolTip(QStringLiteral("双击放大"));
    layout->addWidget(Image_AreaDefine);
    connect(Image_AreaDefine, &AreaPictureView::doubleClicked, this, &TFormAreaDefine::Image_AreaDefineDblClick);
    connect(Image_AreaDefine, &AreaPictureView::pressed, this, &TFormAreaDefine::Image_AreaDefineMouseDown);
    resize(DefaultSize());
}

double TFormAreaDefine::Scale() const
{
    return logicalDpiX() / 96.0;
}

QSize TFormAreaDefine::DefaultSize() const
{
    return QSize(qRound(300 * Scale()), qRound(350 * Scale()));
}

bool TFormAreaDefine::LoadPicture(const QString& file)
{
    QPixmap picture;
    if (!picture.load(file))
        return false;
    Image_AreaDefine->SetPicture(picture);
    return true;
}

void TFormAreaDefine::Image_AreaDefineDblClick()
{
    // Toggles between the default size and the picture's own size.
    const QSize natural(qRound(Image_AreaDefine->Picture().width() * Scale()),
                        qRound(Image_AreaDefine->Picture().height() * Scale()));
    resize(width() == natural.width() ? DefaultSize() : natural);
}

void TFormAreaDefine::Image_AreaDefineMouseDown()
{
    // A borderless window is dragged by its picture, as by a caption.
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void TFormAreaDefine::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Dark));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}
