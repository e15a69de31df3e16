#include "platform/messaging.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/syscall.h>

#include <unordered_map>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<Hwnd, std::shared_ptr<Target>> windows;
    std::unordered_map<Hwnd, void*> words;
    Hwnd next = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<Target> lookup(Hwnd hwnd)
{
    if (hwnd == 0)
        return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(hwnd);
    return it == r.windows.end() ? nullptr : it->second;
}

class RegistryPoster : public Poster {
public:
    bool post(Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2) override
    {
        return platform::post(hwnd, msg, mp1, mp2);
    }
};

} // namespace

Poster& windowPoster()
{
    static RegistryPoster poster;
    return poster;
}

Hwnd registerWindow(std::shared_ptr<Target> target)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Hwnd h = r.next++;
    r.windows.emplace(h, std::move(target));
    return h;
}

void unregisterWindow(Hwnd hwnd)
{
    std::shared_ptr<Target> gone;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(hwnd);
    if (it != r.windows.end()) {
        gone = std::move(it->second);
        r.windows.erase(it);
    }
    r.words.erase(hwnd);
}

void setWindowPtr(Hwnd hwnd, void* p)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.words[hwnd] = p;
}

void* windowPtr(Hwnd hwnd)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.words.find(hwnd);
    return it == r.words.end() ? nullptr : it->second;
}

bool post(Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2)
{
    auto t = lookup(hwnd);
    if (!t)
        return false;
    t->post(Message{msg, mp1, mp2});
    return true;
}

MResult send(Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2)
{
    auto t = lookup(hwnd);
    return t ? t->send(Message{msg, mp1, mp2}) : 0;
}

bool isWindow(Hwnd hwnd)
{
    return lookup(hwnd) != nullptr;
}

void MessageQueue::put(const Message& m)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(m);
    }
    ready_.notify_one();
}

Message MessageQueue::get()
{
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !queue_.empty(); });
    Message m = queue_.front();
    queue_.pop_front();
    return m;
}

bool MessageQueue::takeIf(std::uint32_t msg, Message& out)
{
    std::lock_guard lock(mutex_);
    if (queue_.empty() || queue_.front().msg != msg)
        return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

std::size_t MessageQueue::size() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Posting queues; sending runs the procedure on the caller's thread.
struct ObjectWindow::QueueTarget : Target {
    std::shared_ptr<SharedQueue> queue;
    ObjectWindow* owner;
    void post(const Message& m) override { queue->q.put(m); }
    MResult send(const Message& m) override { return owner->dispatch(m); }
};

ObjectWindow::ObjectWindow(WindowProc proc, ThreadPriority priority, Loop loop)
    : proc_(std::move(proc)), queue_(std::make_shared<SharedQueue>())
{
    auto target = std::make_shared<QueueTarget>();
    target->queue = queue_;
    target->owner = this;
    hwnd_ = registerWindow(target);
    if (!loop)
        loop = &ObjectWindow::defaultLoop;
    thread_ = std::thread([this, priority, loop] {
        setCurrentThreadPriority(priority);
        dispatch(Message{WM_CREATE, 0, 0});
        loop(*this);
        unregisterWindow(hwnd_);
    });
}

ObjectWindow::~ObjectWindow()
{
    join();
}

void ObjectWindow::join()
{
    if (thread_.joinable())
        thread_.join();
}

void ObjectWindow::defaultLoop(ObjectWindow& w)
{
    for (;;) {
        Message m = w.queue().get();
        if (m.msg == WM_QUIT)
            return;
        w.dispatch(m);
    }
}

void setCurrentThreadPriority(ThreadPriority priority)
{
    // Real-time classes need privileges; a niceness change is what an
    // ordinary user may do, and a refusal leaves the thread as it was.
    switch (priority) {
    case ThreadPriority::Idle: {
        sched_param sp{};
        if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &sp) != 0)
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        break;
    }
    case ThreadPriority::TimeCritical: setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -10); break;
    case ThreadPriority::Normal: break;
    }
}

} // namespace platform
