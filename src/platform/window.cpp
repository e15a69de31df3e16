#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

namespace {

// A posted message travelling through Qt's event queue of the main thread.
class MessageEvent : public QEvent {
public:
    static QEvent::Type type()
    {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    explicit MessageEvent(const Message& m) : QEvent(type()), message(m) {}
    Message message;
};

struct GuiTarget : Target {
    QPointer<ClientWidget> client;
    void post(const Message& m) override
    {
        if (client)
            postToWidget(client, m);
    }
    MResult send(const Message& m) override { return client ? client->dispatch(m.msg, m.mp1, m.mp2) : 0; }
};

std::mutex framesMutex;
std::unordered_map<Hwnd, Frame*> frames;

} // namespace

void postToWidget(QObject* receiver, const Message& m)
{
    QCoreApplication::postEvent(receiver, new MessageEvent(m));
}

const Message* postedMessage(const QEvent* e)
{
    return e->type() == MessageEvent::type() ? &static_cast<const MessageEvent*>(e)->message : nullptr;
}

Frame* frameOf(Hwnd hwnd)
{
    std::lock_guard lock(framesMutex);
    auto it = frames.find(hwnd);
    return it == frames.end() ? nullptr : it->second;
}

ClientWidget::ClientWidget(Frame* frame, WindowProc proc) : QWidget(frame), frame_(frame), proc_(std::move(proc))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
}

MResult ClientWidget::dispatch(std::uint32_t msg, MParam mp1, MParam mp2)
{
    return proc_(hwnd_, msg, mp1, mp2);
}

bool ClientWidget::event(QEvent* e)
{
    if (const Message* m = postedMessage(e)) {
        dispatch(m->msg, m->mp1, m->mp2);
        return true;
    }
    return QWidget::event(e);
}

void ClientWidget::invalidate(int left, int bottom, int right, int top)
{
    const int h = height();
    update(QRect(left, h - top, right - left, top - bottom));
}

void ClientWidget::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const QRect r = e->rect();
    const int h = height();
    PaintRequest req{&painter, r.left(), h - (r.top() + r.height()), r.left() + r.width(), h - r.top()};
    ++paintCount_;
    paintedRows_ += r.height();
    dispatch(WM_PAINT, fromPtr(&req), 0);
    overlay_.paint(painter, h);
}

void ClientWidget::resizeEvent(QResizeEvent*)
{
    dispatch(WM_SIZE, 0, makeLong(static_cast<std::uint16_t>(width()), static_cast<std::uint16_t>(height())));
}

void ClientWidget::keyPressEvent(QKeyEvent* e)
{
    // mp1 carries the Qt key, mp2 the text's first character.
    const QString t = e->text();
    if (dispatch(WM_CHAR, static_cast<MParam>(e->key()), t.isEmpty() ? 0 : static_cast<MParam>(t.at(0).unicode())) == 0)
        QWidget::keyPressEvent(e);
}

namespace {
MParam pointParam(const QWidget* w, const QPointF& p)
{
    return makeLong(static_cast<std::uint16_t>(static_cast<int>(p.x())),
                    static_cast<std::uint16_t>(w->height() - 1 - static_cast<int>(p.y())));
}
} // namespace

void ClientWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        dispatch(WM_BUTTON1DOWN, pointParam(this, e->position()), 0);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        dispatch(WM_BUTTON1UP, pointParam(this, e->position()), 0);
}

namespace {
std::vector<std::string> localFiles(const QMimeData* mime)
{
    std::vector<std::string> paths;
    if (mime)
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return paths;
}
} // namespace

void ClientWidget::dragEnterEvent(QDragEnterEvent* e)
{
    if (!localFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}

void ClientWidget::dropEvent(QDropEvent* e)
{
    const std::vector<std::string> paths = localFiles(e->mimeData());
    if (paths.empty())
        return;
    e->acceptProposedAction();
    dispatch(WM_DROPFILES, fromPtr(&paths), 0);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* e)
{
    dispatch(WM_MOUSEMOVE, pointParam(this, e->position()), 0);
}

Frame::Frame(const QString& title, const MenuTable& table, WindowProc proc)
{
    setWindowTitle(title);
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    client_ = new ClientWidget(this, std::move(proc));
    vscroll_ = new QScrollBar(Qt::Vertical, central);
    hscroll_ = new QScrollBar(Qt::Horizontal, central);
    grid->addWidget(client_, 0, 0);
    grid->addWidget(vscroll_, 0, 1);
    grid->addWidget(hscroll_, 1, 0);
    setCentralWidget(central);
    menu_ = new Menu(menuBar(), table, [this](std::uint32_t id) { platform::post(hwnd(), WM_COMMAND, id, 0); });

    auto scroll = [this](QScrollBar* bar, std::uint32_t msg) {
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, msg](int action) {
            std::uint16_t cmd = 0;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: cmd = SB_LINEUP; break;
            case QAbstractSlider::SliderSingleStepAdd: cmd = SB_LINEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: cmd = SB_PAGEUP; break;
            case QAbstractSlider::SliderPageStepAdd: cmd = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderMove: cmd = SB_SLIDERTRACK; break;
            default: return;
            }
            client_->dispatch(msg, 0, makeLong(static_cast<std::uint16_t>(bar->sliderPosition()), cmd));
        });
        connect(bar, &QScrollBar::sliderReleased, this, [this, bar, msg] {
            client_->dispatch(msg, 0, makeLong(static_cast<std::uint16_t>(bar->sliderPosition()), SB_SLIDERPOSITION));
            client_->dispatch(msg, 0, makeLong(0, SB_ENDSCROLL));
        });
    };
    vscroll_->setTracking(false);
    hscroll_->setTracking(false);
    scroll(vscroll_, WM_VSCROLL);
    scroll(hscroll_, WM_HSCROLL);
}

Frame::~Frame()
{
    const Hwnd h = hwnd();
    {
        std::lock_guard lock(framesMutex);
        frames.erase(h);
    }
    unregisterWindow(h);
}

void Frame::closeEvent(QCloseEvent* e)
{
    if (closable_) {
        e->accept();
        return;
    }
    // The procedure decides; the frame stays until it is destroyed.
    e->ignore();
    client_->dispatch(WM_CLOSE, 0, 0);
}

Frame* createFrame(const QString& title, const MenuTable& menu, WindowProc proc)
{
    auto* frame = new Frame(title, menu, std::move(proc));
    auto target = std::make_shared<GuiTarget>();
    target->client = frame->client();
    const Hwnd h = registerWindow(target);
    frame->client()->setHwnd(h);
    {
        std::lock_guard lock(framesMutex);
        frames[h] = frame;
    }
    frame->client()->dispatch(WM_CREATE, 0, 0);
    return frame;
}

} // namespace platform
