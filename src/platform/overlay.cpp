#include "platform/overlay.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

QPoint toQt(QPoint p, int h)
{
    return QPoint(p.x(), h - 1 - p.y());
}

} // namespace

void XorOverlay::toggle(QWidget* client, const Figure& f)
{
    auto it = std::find(figures_.begin(), figures_.end(), f);
    if (it != figures_.end())
        figures_.erase(it);
    else
        figures_.push_back(f);
    if (client) {
        const int h = client->height();
        client->update(QRect(toQt(f.a, h), toQt(f.b, h)).normalized().adjusted(-1, -1, 1, 1));
    }
}

void XorOverlay::paint(QPainter& painter, int clientHeight) const
{
    if (figures_.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    for (const Figure& f : figures_) {
        const QPoint a = toQt(f.a, clientHeight), b = toQt(f.b, clientHeight);
        if (f.kind == Kind::Line)
            painter.drawLine(a, b);
        else
            painter.drawRect(QRect(a, b).normalized().adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

} // namespace platform
