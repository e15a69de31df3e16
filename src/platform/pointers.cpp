#include "platform/pointers.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <functional>

namespace platform {

namespace {

constexpr int kSize = 32;

QPixmap Blank()
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

// Small capitals that fit the pointer: bold, 7 dots high.
QFont PointerFont()
{
    QFont f("Helvetica");
    f.setPixelSize(7);
    f.setBold(true);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Black figures with a white outline, visible on dark and light pictures.
void Outlined(QPainter& p, const std::function<void()>& draw)
{
    p.setPen(QPen(Qt::white, 3));
    draw();
    p.setPen(QPen(Qt::black, 1));
    draw();
}

} // namespace

const QCursor& skewPointer()
{
    static const QCursor cursor = [] {
        QPixmap pm = Blank();
        QPainter p(&pm);
        p.setFont(PointerFont());
        Outlined(p, [&p] {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPoint(15, 15), 13, 13);
            p.drawPoint(15, 15);
        });
        p.setPen(Qt::black);
        p.drawText(QRect(2, 17, 28, 9), Qt::AlignCenter, "SKEW");
        p.end();
        return QCursor(pm, 15, 15);
    }();
    return cursor;
}

const QCursor& alignPointer()
{
    static const QCursor cursor = [] {
        QPixmap pm = Blank();
        QPainter p(&pm);
        p.setFont(PointerFont());
        Outlined(p, [&p] {
            p.drawLine(28, 1, 28, 30); // the bar: the column that becomes the left edge
            p.drawLine(4, 11, 25, 11); // the arrow's shaft
            p.drawPolyline(QPolygon({QPoint(21, 7), QPoint(25, 11), QPoint(21, 15)}));
        });
        p.setPen(Qt::black);
        p.drawText(QRect(0, 18, 27, 9), Qt::AlignCenter, "CLICK");
        p.end();
        return QCursor(pm, 28, 11);
    }();
    return cursor;
}

} // namespace platform
