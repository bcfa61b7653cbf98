// The balloon that points at a wrong input: a small frameless window with the error icon, the message and
// a pointer to the field, placed where it covers no other input.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class BalloonHint : public QWidget
{
    Q_OBJECT

public:
    explicit BalloonHint(QWidget* parent = nullptr);

    /// Shows `text` pointing at `anchor` and hides it after `msec` (0: until hidden). Showing again, for
    /// the same field or another, moves the balloon and restarts the time; it never blinks.
    void ShowAt(QWidget* anchor, const QString& text, int msec);
    void HideBalloon();

    QWidget* Anchor() const { return anchor_; }
    QString Text() const { return text_; }
    /// The point of the pointer's tip, in global coordinates (on the anchor's edge).
    QPoint TipPoint() const { return tip_; }
    /// The body (icon and text, without the pointer), in global coordinates.
    QRect BodyGeometry() const { return body_.translated(pos()); }

    /// Where the balloon's body goes, in global coordinates, for an anchor rectangle, the body's size,
    /// the rectangles it must not cover and the screen's available area. Each side of the anchor (below,
    /// above, right, left) is tried at growing distances; of the places that cover no obstacle, the one
    /// whose pointer is shortest wins, and a pointer that would cross an obstacle counts as much longer.
    /// Without any free place the body goes right below the anchor. `tip` receives the pointer's tip.
    static QRect PlaceBody(const QRect& anchor, const QSize& body, const QList<QRect>& obstacles, const QRect& screen,
                           QPoint* tip);

    /// The inputs of `anchor`'s window that a balloon for `anchor` must leave visible, in global
    /// coordinates: visible edits, pickers, check boxes, radio buttons, spin boxes and editable texts,
    /// other than the anchor itself and the widgets it consists of.
    static QList<QRect> InputsAround(const QWidget* anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Places the balloon for the anchor's current position and shape.
    void Place();
    QSize BodySize() const;

    QPointer<QWidget> anchor_;
    QPointer<QWidget> anchorWindow_;
    QString text_;
    QTimer timer_;
    QRect body_;         ///< in the widget's coordinates
    QPainterPath shape_; ///< body and pointer, in the widget's coordinates
    QPoint tip_;         ///< global
};
