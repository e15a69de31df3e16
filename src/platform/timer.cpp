#include "platform/timer.h"

#include <QTimer>

#include "platform/messaging.h"
#include "platform/window.h"

namespace platform {

namespace {

QString timerName(std::uint32_t id)
{
    return QStringLiteral("timer%1").arg(id);
}

QTimer* findTimer(Hwnd hwnd, std::uint32_t id)
{
    Frame* f = frameOf(hwnd);
    return f ? f->client()->findChild<QTimer*>(timerName(id), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void startTimer(Hwnd hwnd, std::uint32_t id, int periodMs)
{
    Frame* f = frameOf(hwnd);
    if (!f)
        return;
    QTimer* t = findTimer(hwnd, id);
    if (!t) {
        t = new QTimer(f->client());
        t->setObjectName(timerName(id));
        QObject::connect(t, &QTimer::timeout, f->client(), [hwnd, id] { post(hwnd, id); });
    }
    t->start(periodMs);
}

void stopTimer(Hwnd hwnd, std::uint32_t id)
{
    if (QTimer* t = findTimer(hwnd, id))
        t->stop();
}

bool isTimerRunning(Hwnd hwnd, std::uint32_t id)
{
    const QTimer* t = findTimer(hwnd, id);
    return t && t->isActive();
}

} // namespace platform
