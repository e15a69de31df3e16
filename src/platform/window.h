// Picture windows over Qt: a frame (title, menu bar, scroll bars) around a
// client widget whose window procedure receives the program's messages.
// Coordinates given to and from the procedure are the program's own: x to
// the right, y upwards, origin at the client's lower-left corner.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/menu.h"
#include "platform/messaging.h"
#include "platform/overlay.h"

class QScrollBar;
class QPainter;

namespace platform {

class Frame;

// Handed to the procedure with WM_PAINT (mp1): where to paint and what.
struct PaintRequest {
    QPainter* painter = nullptr;
    // The update rectangle in program coordinates: left and bottom inclusive,
    // right and top exclusive.
    int left = 0, bottom = 0, right = 0, top = 0;
};

// Extra messages of the Qt layer.
enum : std::uint32_t {
    WM_VSCROLL = 0x0031,
    WM_HSCROLL = 0x0032,
    WM_CHAR = 0x007A,
    WM_MOUSEMOVE = 0x0070,
    WM_BUTTON1DOWN = 0x0071,
    WM_BUTTON1UP = 0x0072,
    // Files dropped on the client: mp1 a const std::vector<std::string>* of
    // local paths, valid during the call.
    WM_DROPFILES = 0x0233,
};

// Scroll-bar commands carried in the high half of mp2 of WM_VSCROLL/WM_HSCROLL,
// the slider position in the low half.
enum : std::uint16_t {
    SB_LINEUP = 1,
    SB_LINEDOWN = 2,
    SB_PAGEUP = 3,
    SB_PAGEDOWN = 4,
    SB_SLIDERTRACK = 5,
    SB_SLIDERPOSITION = 6,
    SB_ENDSCROLL = 7,
    SB_LINELEFT = 1,
    SB_LINERIGHT = 2,
    SB_PAGELEFT = 3,
    SB_PAGERIGHT = 4,
};

// A posted message reaches a widget through Qt's event queue of the
// widget's thread: postToWidget queues it, postedMessage finds it again in
// the widget's event() (null for any other event).
void postToWidget(QObject* receiver, const Message& m);
const Message* postedMessage(const QEvent* e);

class ClientWidget : public QWidget {
    Q_OBJECT
public:
    ClientWidget(Frame* frame, WindowProc proc);
    Hwnd hwnd() const { return hwnd_; }
    void setHwnd(Hwnd h) { hwnd_ = h; }
    MResult dispatch(std::uint32_t msg, MParam mp1, MParam mp2);
    // Invalidates a rectangle given in program coordinates (right, top exclusive).
    void invalidate(int left, int bottom, int right, int top);
    // Paint calls made so far, and the rows they covered (for tests).
    long paintCount() const { return paintCount_; }
    long paintedRows() const { return paintedRows_; }
    // Feedback figures painted over the picture (the mouse tools').
    XorOverlay& overlay() { return overlay_; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    Frame* frame_;
    WindowProc proc_;
    Hwnd hwnd_ = 0;
    long paintCount_ = 0;
    long paintedRows_ = 0;
    XorOverlay overlay_;
};

class Frame : public QMainWindow {
    Q_OBJECT
public:
    Frame(const QString& title, const MenuTable& menu, WindowProc proc);
    ~Frame() override;

    Hwnd hwnd() const { return client_->hwnd(); }
    ClientWidget* client() const { return client_; }
    QScrollBar* hscroll() const { return hscroll_; }
    QScrollBar* vscroll() const { return vscroll_; }
    Menu& menu() { return *menu_; }

    // The platform-level close: the procedure gets WM_CLOSE and decides.
    void setClosable(bool closable) { closable_ = closable; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ClientWidget* client_;
    QScrollBar* hscroll_;
    QScrollBar* vscroll_;
    Menu* menu_;
    bool closable_ = false;
};

// The frame of a window handle, or nullptr.
Frame* frameOf(Hwnd hwnd);

// Creates a frame and its client, registers the client and sends it
// WM_CREATE. The frame is not shown.
Frame* createFrame(const QString& title, const MenuTable& menu, WindowProc proc);

} // namespace platform
