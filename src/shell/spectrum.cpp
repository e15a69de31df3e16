// The spectrum window itself: a frame with a title bar and a close button,
// moved by dragging its title, around a client that receives the program's
// messages through a window handle like every other window.
#include "shell/spectrum.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/messaging.h"
#include "platform/window.h"
#include "records/globals.h"
#include "records/messages.h"
#include "shell/spectrumpaint.h"

using namespace platform;

namespace {

constexpr int kTitleHeight = 18;

class SpectrumClient : public QWidget {
public:
    explicit SpectrumClient(QWidget* parent) : QWidget(parent)
    {
        setObjectName("SpectrumClient");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    ~SpectrumClient() override { Unregister(); }
    Hwnd hwnd = 0;

protected:
    bool event(QEvent* e) override
    {
        if (const Message* m = postedMessage(e)) {
            if (m->msg == WM_QUIT)
                Quit();
            else if (hwnd != 0)
                InformationClient(hwnd, m->msg, m->mp1, m->mp2);
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintSpectrum(p, width(), height(), TakeSpectrumSnapshot());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const QString t = e->text();
        if (hwnd != 0)
            InformationClient(hwnd, WM_CHAR, static_cast<MParam>(e->key()),
                              t.isEmpty() ? 0 : static_cast<MParam>(t.at(0).unicode()));
    }

private:
    // The end of the window: what is still queued for it is dropped, and its
    // place is kept for the next showing.
    void Quit();
    void Unregister()
    {
        if (hwnd != 0) {
            setWindowPtr(hwnd, nullptr);
            unregisterWindow(hwnd);
            hwnd = 0;
        }
    }
};

struct SpectrumTarget : Target {
    QPointer<SpectrumClient> client;
    void post(const Message& m) override
    {
        if (client)
            postToWidget(client, m);
    }
    MResult send(const Message& m) override
    {
        return client ? InformationClient(client->hwnd, m.msg, m.mp1, m.mp2) : 0;
    }
};

// The title bar: the title, a close button, and dragging moves the frame.
class TitleBar : public QWidget {
public:
    TitleBar(QWidget* frame, const std::function<void()>& onClose) : QWidget(frame), frame_(frame)
    {
        setFixedHeight(kTitleHeight);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128));
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(3, 0, 1, 0);
        row->setSpacing(2);
        auto* title = new QLabel("Spectrum", this);
        QFont f = title->font();
        f.setPixelSize(11);
        title->setFont(f);
        row->addWidget(title, 1);
        auto* close = new QToolButton(this);
        close->setText(QStringLiteral("\u00D7"));
        close->setToolTip("Close");
        close->setAutoRaise(true);
        close->setFixedSize(kTitleHeight - 2, kTitleHeight - 2);
        QObject::connect(close, &QToolButton::clicked, close, onClose);
        row->addWidget(close);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            grab_ = e->globalPosition().toPoint() - frame_->pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            frame_->move(e->globalPosition().toPoint() - grab_);
    }

private:
    QWidget* frame_;
    QPoint grab_;
};

QPointer<QFrame> spectrumFrame;
QPointer<SpectrumClient> spectrumClient;

void SpectrumClient::Quit()
{
    const auto* pvw = hwnd != 0 ? static_cast<const WINDATA*>(windowPtr(hwnd)) : nullptr;
    Unregister();
    QWidget* frame = parentWidget();
    // The frame's lower-left corner in the main client's coordinates (y up).
    if (Frame* main = pvw ? frameOf(pvw->hwndMain) : nullptr; main && px)
        px->ptlSpectrumOrigin = PointL{frame->x(), main->client()->height() - frame->y() - frame->height()};
    frame->deleteLater();
}

// Creates and shows the window at ptlSpectrumOrigin; its creation message
// sets hwndInfo and fInfo.
void OpenInformationWindow(WINDATA* pvw)
{
    Frame* main = frameOf(pvw->hwndMain);
    if (!main || spectrumFrame)
        return;
    QWidget* area = main->centralWidget();
    auto* frame = new QFrame(area);
    frame->setObjectName("Spectrum");
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    frame->setFixedSize(kSpectrumWidth, kSpectrumHeight);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* client = new SpectrumClient(frame);
    auto* title = new TitleBar(frame, [client] { InformationClient(client->hwnd, WM_CLOSE, 0, 0); });
    column->addWidget(title);
    column->addWidget(client, 1);

    auto target = std::make_shared<SpectrumTarget>();
    target->client = client;
    client->hwnd = registerWindow(target);
    setWindowPtr(client->hwnd, pvw);
    spectrumFrame = frame;
    spectrumClient = client;
    InformationClient(client->hwnd, WM_CREATE, 0, 0);

    const PointL o = px->ptlSpectrumOrigin;
    frame->move(o.x, main->client()->height() - o.y - kSpectrumHeight);
    frame->show();
    frame->raise();
}

} // namespace

void ShowSpectrum(WINDATA* pvw)
{
    Frame* main = frameOf(pvw->hwndMain);
    if (pvw->fInfo) {
        pvw->fInfo = 0;
        ps->fInfo_Init = 0;
        post(pvw->hwndInfo, WM_QUIT);
        pvw->hwndInfo = 0;
        spectrumFrame = nullptr; // going; a new one may be opened at once
        spectrumClient = nullptr;
        if (main)
            main->menu().uncheck(CMD_SPECTRUM);
    } else {
        ps->fInfo_Init = 1;
        OpenInformationWindow(pvw);
        if (main)
            main->menu().check(CMD_SPECTRUM);
    }
}

void InvalidateSpectrum()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
        if (spectrumClient)
            spectrumClient->update();
    });
}

MResult InformationClient(Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2)
{
    auto* pvw = static_cast<WINDATA*>(windowPtr(hwnd));
    if (!pvw)
        return 0;
    switch (msg) {
    case WM_CREATE:
        pvw->hwndInfo = hwnd;
        pvw->fInfo = 1;
        return 0;
    case WM_CHAR:
        if (mp2 == '+')
            send(hwnd, WM_CENTRE_STEP, 1);
        else if (mp2 == '-')
            send(hwnd, WM_CENTRE_STEP, 65535);
        else
            post(pvw->hwndMain, WM_CHAR, mp1, mp2);
        return 0;
    case WM_CENTRE_STEP:
        MoveCentre(pvw, static_cast<std::int16_t>(low16(mp1)));
        if (spectrumClient && spectrumClient->hwnd == hwnd)
            spectrumClient->update();
        return 0;
    case WM_CLOSE: post(pvw->hwndMain, WM_COMMAND, CMD_SPECTRUM, 0); return 0;
    default: return 0;
    }
}
