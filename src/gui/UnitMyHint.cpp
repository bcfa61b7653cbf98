// The parameter picture window.
#include "UnitMyHint.h"

#include <QFont>
#include <QMouseEvent>

namespace {

struct PictureSpec
{
    const char* name;
    int width;
    int height;
};

// Tags 1 to 8; the pictures themselves are made at build time (resources/pictures/parameters).
constexpr PictureSpec Pictures[8] = {
    {"Image1", 426, 309}, {"Image2", 385, 231}, {"Image3", 409, 55},  {"Image4", 370, 141},
    {"Image5", 395, 272}, {"Image6", 362, 39},  {"Image7", 446, 517}, {"Image9", 409, 192},
};

} // namespace

void HintPicture::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

QSize HintPictureSize(int tag)
{
    if (tag < 1 || tag > 8)
        return {};
    return {Pictures[tag - 1].width, Pictures[tag - 1].height};
}

TFormMyHint::TFormMyHint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormMyHint"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    for (int tag = 1; tag <= 8; ++tag) {
        auto* image = new HintPicture(this);
        image->setObjectName(QString::fromLatin1(Pictures[tag - 1].name));
        image->setProperty("Tag", tag);
        image->setPixmap(QPixmap(QStringLiteral(":/parameters/param%1.png").arg(tag)));
        image->setFixedSize(HintPictureSize(tag));
        image->setCursor(Qt::PointingHandCursor);
        image->hide();
        connect(image, &HintPicture::clicked, this, &TFormMyHint::Image1Click);
        Images[tag - 1] = image;
    }
}

HintPicture* TFormMyHint::PictureOf(int tag) const
{
    for (HintPicture* image : Images)
        if (image->property("Tag").toInt() == tag)
            return image;
    return nullptr;
}

void TFormMyHint::Prepare(int tag, const QString& caption)
{
    QString title = caption;
    if (title.endsWith(QStringLiteral("：")))
        title.chop(1);
    setWindowTitle(title);
    HintPicture* shown = PictureOf(tag);
    for (HintPicture* image : Images)
        image->hide();
    if (!shown)
        return;
    setFixedSize(shown->size());
    shown->move(0, 0);
    shown->show();
    shown->raise();
}

void TFormMyHint::Image1Click()
{
    accept();
}
