// The balloon that points at a wrong input.
#include "services/BalloonHint.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr int Margin = 8;          ///< inside the body, around icon and text
constexpr int IconSize = 20;       ///< the error icon
constexpr int IconGap = 6;         ///< between icon and text
constexpr int MaxTextWidth = 240;  ///< longer messages wrap
constexpr int ShortestPointer = 9; ///< between the anchor and the body
constexpr int LongestPointer = 320;
constexpr int PointerBase = 12; ///< width of the pointer where it leaves the body
constexpr int CrossingPenalty = 1000;

enum class Side {
    Below,
    Above,
    Right,
    Left,
};

QRect GlobalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

/// Whether the straight pointer from `from` to `to` runs over one of the rectangles.
bool PointerCrosses(QPoint from, QPoint to, const QList<QRect>& obstacles)
{
    const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 2);
    for (int step = 0; step <= steps; ++step) {
        const QPoint point(from.x() + (to.x() - from.x()) * step / steps,
                           from.y() + (to.y() - from.y()) * step / steps);
        for (const QRect& obstacle : obstacles)
            if (obstacle.contains(point))
                return true;
    }
    return false;
}

/// The tip on the anchor's edge facing the body, and the pointer's base on the body's edge.
void PointerEnds(Side side, const QRect& anchor, const QRect& body, QPoint* tip, QPoint* base)
{
    switch (side) {
    case Side::Below:
    case Side::Above: {
        const int x = std::clamp(body.center().x(), anchor.left() + 6, std::max(anchor.left() + 6, anchor.right() - 6));
        *tip = QPoint(x, side == Side::Below ? anchor.bottom() + 1 : anchor.top());
        *base = QPoint(
            std::clamp(x, body.left() + PointerBase, std::max(body.left() + PointerBase, body.right() - PointerBase)),
            side == Side::Below ? body.top() : body.bottom() + 1);
        break;
    }
    case Side::Right:
    case Side::Left: {
        const int y = std::clamp(body.center().y(), anchor.top() + 4, std::max(anchor.top() + 4, anchor.bottom() - 4));
        *tip = QPoint(side == Side::Right ? anchor.right() + 1 : anchor.left(), y);
        *base = QPoint(side == Side::Right ? body.left() : body.right() + 1,
                       std::clamp(y, body.top() + PointerBase / 2,
                                  std::max(body.top() + PointerBase / 2, body.bottom() - PointerBase / 2)));
        break;
    }
    }
}

/// The body's rectangles on one side of the anchor at one distance: aligned with the anchor's start,
/// centre and end, each also pushed back onto the screen.
QList<QRect> BodiesAt(Side side, const QRect& anchor, const QSize& size, int distance, const QRect& screen)
{
    QList<QRect> bodies;
    auto add = [&](QRect body) {
        bodies.append(body);
        QRect onScreen = body;
        if (onScreen.right() > screen.right())
            onScreen.moveRight(screen.right());
        if (onScreen.left() < screen.left())
            onScreen.moveLeft(screen.left());
        if (onScreen.bottom() > screen.bottom())
            onScreen.moveBottom(screen.bottom());
        if (onScreen.top() < screen.top())
            onScreen.moveTop(screen.top());
        if (onScreen != body)
            bodies.append(onScreen);
    };
    if (side == Side::Below || side == Side::Above) {
        const int top = side == Side::Below ? anchor.bottom() + 1 + distance : anchor.top() - distance - size.height();
        for (int left : {anchor.left(), anchor.center().x() - size.width() / 2, anchor.right() + 1 - size.width()})
            add(QRect(QPoint(left, top), size));
    } else {
        const int left = side == Side::Right ? anchor.right() + 1 + distance : anchor.left() - distance - size.width();
        for (int top : {anchor.center().y() - size.height() / 2, anchor.top(), anchor.bottom() + 1 - size.height()})
            add(QRect(QPoint(left, top), size));
    }
    return bodies;
}

} // namespace

BalloonHint::BalloonHint(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BalloonHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &BalloonHint::HideBalloon);
}

void BalloonHint::ShowAt(QWidget* anchor, const QString& text, int msec)
{
    if (!anchor) {
        HideBalloon();
        return;
    }
    if (anchorWindow_ && anchorWindow_ != anchor->window())
        anchorWindow_->removeEventFilter(this);
    if (anchor_ && anchor_ != anchor)
        anchor_->removeEventFilter(this);
    anchor_ = anchor;
    anchorWindow_ = anchor->window();
    anchor->installEventFilter(this);
    anchorWindow_->installEventFilter(this);
    text_ = text;
    Place();
    show();
    raise();
    update();
    if (msec > 0)
        timer_.start(msec);
    else
        timer_.stop();
}

void BalloonHint::HideBalloon()
{
    timer_.stop();
    hide();
}

QSize BalloonHint::BodySize() const
{
    const QFontMetrics metrics(font());
    const QRect textRect = metrics.boundingRect(QRect(0, 0, MaxTextWidth, 10000), Qt::TextWordWrap, text_);
    return {Margin + IconSize + IconGap + textRect.width() + Margin,
            Margin + std::max(IconSize, textRect.height()) + Margin};
}

QRect BalloonHint::PlaceBody(const QRect& anchor, const QSize& body, const QList<QRect>& obstacles, const QRect& screen,
                             QPoint* tip)
{
    struct Spot
    {
        QRect body;
        QPoint tip;
        int cost;
    };
    std::optional<Spot> best;
    const Side sides[] = {Side::Below, Side::Above, Side::Right, Side::Left};
    for (int preference = 0; preference < 4; ++preference) {
        const Side side = sides[preference];
        for (int distance = ShortestPointer; distance <= LongestPointer; distance += 3) {
            std::optional<Spot> found;
            for (const QRect& candidate : BodiesAt(side, anchor, body, distance, screen)) {
                if (!screen.contains(candidate) || candidate.intersects(anchor))
                    continue;
                if (std::any_of(obstacles.begin(), obstacles.end(),
                                [&](const QRect& obstacle) { return obstacle.intersects(candidate); }))
                    continue;
                QPoint pointerTip, pointerBase;
                PointerEnds(side, anchor, candidate, &pointerTip, &pointerBase);
                const int length = (pointerTip - pointerBase).manhattanLength();
                const int cost =
                    length + preference + (PointerCrosses(pointerBase, pointerTip, obstacles) ? CrossingPenalty : 0);
                if (!found || cost < found->cost)
                    found = Spot{candidate, pointerTip, cost};
            }
            if (found) {
                // Farther places on this side only lengthen the pointer.
                if (!best || found->cost < best->cost)
                    best = found;
                if (found->cost < CrossingPenalty)
                    break;
            }
        }
    }
    if (!best) {
        QRect below(QPoint(anchor.left(), anchor.bottom() + 1 + ShortestPointer), body);
        if (below.right() > screen.right())
            below.moveRight(screen.right());
        below.moveLeft(std::max(below.left(), screen.left()));
        QPoint pointerBase;
        PointerEnds(Side::Below, anchor, below, &best.emplace().tip, &pointerBase);
        best->body = below;
    }
    if (tip)
        *tip = best->tip;
    return best->body;
}

QList<QRect> BalloonHint::InputsAround(const QWidget* anchor)
{
    QList<QRect> inputs;
    if (!anchor)
        return inputs;
    for (const QWidget* widget : anchor->window()->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget == anchor || widget->isAncestorOf(anchor) || anchor->isAncestorOf(widget))
            continue;
        bool input = false;
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            input = !edit->isReadOnly();
        else if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
            input = !text->isReadOnly();
        else if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
            input = !rich->isReadOnly();
        else
            input = qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
                    qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget) ||
                    qobject_cast<const QPushButton*>(widget);
        if (input)
            inputs.append(GlobalRect(widget));
    }
    return inputs;
}

void BalloonHint::Place()
{
    if (!anchor_ || !anchor_->isVisible()) {
        HideBalloon();
        return;
    }
    const QRect anchor = GlobalRect(anchor_);
    const QScreen* screen = anchor_->screen() ? anchor_->screen() : QGuiApplication::primaryScreen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(anchor.topLeft() - QPoint(2000, 2000), QSize(4000, 4000));
    const QRect body = PlaceBody(anchor, BodySize(), InputsAround(anchor_), available, &tip_);
    // The window holds the body and the pointer; what lies outside them is masked away.
    const QRect whole = body.united(QRect(tip_, QSize(1, 1))).adjusted(-1, -1, 1, 1);
    body_ = body.translated(-whole.topLeft());
    setGeometry(whole);

    QPoint tip = tip_ - whole.topLeft();
    QPoint base;
    QPoint unusedTip;
    const Side side = body.top() > anchor.bottom()   ? Side::Below
                      : body.bottom() < anchor.top() ? Side::Above
                      : body.left() > anchor.right() ? Side::Right
                                                     : Side::Left;
    PointerEnds(side, anchor, body, &unusedTip, &base);
    base -= whole.topLeft();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(body_), 4, 4);
    QPolygon pointer;
    if (side == Side::Below || side == Side::Above)
        pointer << QPoint(base.x() - PointerBase / 2, base.y()) << QPoint(base.x() + PointerBase / 2, base.y()) << tip;
    else
        pointer << QPoint(base.x(), base.y() - PointerBase / 2) << QPoint(base.x(), base.y() + PointerBase / 2) << tip;
    QPainterPath pointerPath;
    pointerPath.addPolygon(QPolygonF(pointer));
    pointerPath.closeSubpath();
    shape_ = shape.united(pointerPath);
    setMask(QRegion(shape_.toFillPolygon().toPolygon()).united(QRegion(body_)));
}

void BalloonHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape_, QColor(255, 255, 225));
    painter.setPen(QPen(QColor(118, 118, 118), 1));
    painter.drawPath(shape_);
    const QPixmap icon = style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(IconSize, IconSize);
    painter.drawPixmap(body_.left() + Margin, body_.top() + Margin, icon);
    painter.setPen(Qt::black);
    const QRect textRect(body_.left() + Margin + IconSize + IconGap, body_.top() + Margin,
                         body_.width() - 2 * Margin - IconSize - IconGap, body_.height() - 2 * Margin);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text_);
}

bool BalloonHint::eventFilter(QObject* watched, QEvent* event)
{
    if (isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == anchorWindow_ || watched == anchor_)
                Place();
            break;
        case QEvent::Hide:
        case QEvent::Close:
            HideBalloon();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
