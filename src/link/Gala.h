// A small worker/container layer: workers on their own threads whose
// terminate request wakes any wait, containers with one lock and a change
// signal whose guarded sends may have a time limit, and a theater that
// stops and awaits every worker at program close.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class QThread;

namespace kalverin {

class Container;
class Theater;

// Raised inside a worker whose terminate request ends a wait; the worker
// then ends quietly.
class PrematureTermination : public std::exception {
public:
    const char *what() const noexcept override { return "worker terminated"; }
};

// Raised by a channel send whose time limit ran out.
class GalaTimeout : public std::runtime_error {
public:
    GalaTimeout() : std::runtime_error("channel time limit expired") {}
};

// A worker runs body() on a thread of its own from start() until body()
// returns or throws.  PrematureTermination ends it quietly; any other
// exception ends it and goes to the error handler (on the worker thread).
//
// Derived classes must call stopAndJoin() in their own destructor, so that
// body() never runs on a half-destroyed object; a worker destroyed with its
// thread not joined is a programming error and stops the program at once
// (a use after free later would be far harder to find).
class Worker {
    friend class Theater;
public:
    using ErrorHandler = std::function<void(const QString &)>;

    explicit Worker(Theater *theater = nullptr);
    virtual ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
    // Called on the worker thread after finished() has become true, as the
    // very last thing it does: a receiver told of the end finds the worker
    // finished and can join it at once.  The handler is copied before the
    // worker counts as finished, so it may run while the owner already
    // destroys the worker: it must not use the worker itself.
    void setEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }

    // Starts the thread; a worker is started at most once.  highPriority
    // asks for above-normal scheduling where the system permits it.
    void start(bool highPriority = false);
    // Before start: the thread's name in the system (top, /proc, a
    // profile), at most 15 characters.
    void setThreadName(const QString &name) { threadName_ = name; }
    // Sets the terminate flag and wakes the worker out of any channel wait
    // or waitMs.  Any thread; a second request changes nothing.
    void requestTerminate();
    bool terminated() const { return terminate_.load(std::memory_order_acquire); }
    // Address of the terminate flag, for loops that poll it cheaply.
    const std::atomic<bool> *terminateFlag() const { return &terminate_; }
    bool started() const { return thread_ != nullptr; }
    // True once body() has returned or thrown.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Waits for the thread to end; no-op if never started or already joined.
    // Must not be called from the worker's own thread.
    void join();
    // Waits at most ms milliseconds (no limit when negative); true if the
    // thread has ended.
    bool join(int ms);
    void stopAndJoin()
    {
        requestTerminate();
        join();
    }

    // Waits ms milliseconds on the steady clock; a terminate request ends
    // the wait with PrematureTermination.  Worker thread only.
    void waitMs(int ms);
    // The same up to a point in time: a pattern of several steps measured
    // from one start does not add up the late wake-ups of each step.
    void waitUntil(std::chrono::steady_clock::time_point deadline);
    // True once the thread runs under a real-time policy (start(true) on a
    // system that permits it).
    bool realtime() const { return realtime_.load(std::memory_order_acquire); }
    // Throws PrematureTermination if a terminate request is pending.
    void checkTerminated() const
    {
        if (terminated())
            throw PrematureTermination();
    }

protected:
    virtual void body() = 0;

private:
    friend class Container;
    void run();
    // Waits until the thread function has returned; false on timeout.
    bool awaitExit(int ms);
    // The container whose change signal this worker waits for, so that a
    // terminate request can wake it.
    void setWaitingOn(Container *c);

    std::atomic<Theater *> theater_;
    bool highPriority_ = false;
    // Set on the worker thread once it runs under a real-time policy.
    std::atomic<bool> realtime_{false};
    ErrorHandler errorHandler_;
    std::function<void()> endHandler_;
    QThread *thread_ = nullptr;
    // Set by the thread function after run() has returned, under a plain
    // mutex: joining through it gives the join a happens-before edge that
    // thread checkers see (QThread::wait waits on Qt's own futexes, which
    // they cannot), and the thread function holds its own reference, so it
    // never touches the worker after run().
    struct ExitState {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    std::shared_ptr<ExitState> exit_;
    QString threadName_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> finished_{false};
    std::mutex waitMutex_; // guards waitingOn_ and the waitMs condition
    std::condition_variable waitCv_;
    Container *waitingOn_ = nullptr;
};

// One lock and one change signal.  Every channel action runs under the
// lock and raises the signal, waking every waiter to re-test its guard.
class Container {
public:
    Container() = default;
    virtual ~Container() = default;
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    // Runs action once guard() holds, both under the lock, then raises the
    // change signal.  sender may be null (a caller that is not a worker);
    // its wait can then not be interrupted.  timeLimitMs < 0: no limit;
    // expiry throws GalaTimeout; a terminate request of the sender throws
    // PrematureTermination.
    template <class Guard, class Action>
    void send(Worker *sender, Guard &&guard, Action &&action, int timeLimitMs = -1)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!guard()) {
            waitFor(lock, sender, guard, timeLimitMs);
        }
        action();
        lock.unlock();
        cv_.notify_all();
    }

    // Runs f under the lock without raising the change signal (reads and
    // in-place rewrites of shared data that no guard depends on).
    template <class F>
    auto locked(F &&f) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return f();
    }

private:
    friend class Worker;
    template <class Guard>
    void waitFor(std::unique_lock<std::mutex> &lock, Worker *sender, Guard &guard, int timeLimitMs);
    void wakeAll()
    {
        { std::lock_guard<std::mutex> lock(mutex_); }
        cv_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable cv_;
};

template <class Guard>
void Container::waitFor(std::unique_lock<std::mutex> &lock, Worker *sender, Guard &guard, int timeLimitMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs < 0 ? 0 : timeLimitMs);
    if (sender) {
        // Registered before the lock is held again, so that a terminate
        // request arriving from here on takes this lock and notifies.
        lock.unlock();
        sender->setWaitingOn(this);
        lock.lock();
    }
    struct Unregister {
        Worker *w;
        std::unique_lock<std::mutex> &l;
        ~Unregister()
        {
            if (w) {
                const bool wasLocked = l.owns_lock();
                if (wasLocked)
                    l.unlock();
                w->setWaitingOn(nullptr);
                if (wasLocked)
                    l.lock();
            }
        }
    } unregister{sender, lock};
    for (;;) {
        if (sender && sender->terminated())
            throw PrematureTermination();
        if (guard())
            return;
        if (timeLimitMs < 0) {
            cv_.wait(lock);
        } else if (cv_.wait_until(lock, deadline) == std::cv_status::timeout) {
            if (sender && sender->terminated())
                throw PrematureTermination();
            if (guard())
                return;
            throw GalaTimeout();
        }
    }
}

// Keeps every live worker; stops and awaits them all at program close.
class Theater {
public:
    Theater() = default;
    ~Theater();
    Theater(const Theater &) = delete;
    Theater &operator=(const Theater &) = delete;

    void terminateAll();
    // Waits until every worker has ended.
    void awaitAll();
    // Waits at most ms; true when every worker has ended.  The window calls
    // this with a short limit between event-loop turns.
    bool awaitAll(int ms);
    bool allEnded() const;
    int size() const;

private:
    friend class Worker;
    void add(Worker *w);
    void remove(Worker *w);

    mutable std::mutex mutex_;
    std::vector<Worker *> workers_;
};

} // namespace kalverin
