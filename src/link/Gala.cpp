#include "Gala.h"

#include <QThread>

#ifdef _WIN32
#include <windows.h>
#include <timeapi.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <thread>

namespace kalverin {

Worker::Worker(Theater *theater) : theater_(theater)
{
    if (theater)
        theater->add(this);
}

Worker::~Worker()
{
    // The derived part is gone by now: a thread still running (or not yet
    // joined) may be reading it.  Every derived destructor joins first.
    if (thread_)
        qFatal("kalverin: a worker was destroyed before its thread was joined");
    if (Theater *t = theater_.load())
        t->remove(this);
}

void Worker::start(bool highPriority)
{
    if (thread_)
        return;
    highPriority_ = highPriority;
    exit_ = std::make_shared<ExitState>();
    thread_ = QThread::create([this, ex = exit_] {
        run();
        // From here on only the shared exit state: the owner may already
        // be destroying the worker.
        {
            std::lock_guard<std::mutex> lock(ex->mutex);
            ex->done = true;
        }
        ex->cv.notify_all();
    });
    if (!threadName_.isEmpty())
        thread_->setObjectName(threadName_);
    thread_->start(highPriority ? QThread::HighPriority : QThread::InheritPriority);
}

void Worker::run()
{
#ifdef _WIN32
    // Windows' timer ticks every 15.6 ms unless a program asks for finer
    // ones; the wake-up's edges and the ECU's 50 ms for a complement need
    // 1 ms, for as long as the connection runs.  The thread goes to the
    // time-critical class, which the system grants without rights.
    if (highPriority_) {
        timeBeginPeriod(1);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    }
    struct TimerPeriod {
        bool on;
        ~TimerPeriod()
        {
            if (on)
                timeEndPeriod(1);
        }
    } period{highPriority_};
#else
    if (highPriority_) {
        // The ECU waits about 50 ms for each complement and the wake-up
        // needs millisecond edges.  Under the normal scheduler a busy
        // machine delays a waking thread by whole ticks, so ask for a low
        // real-time priority where the system permits it (root,
        // CAP_SYS_NICE or an RTPRIO limit); else a lower nice value; else
        // nothing.  A real-time thread never busy-waits: on a machine with
        // few cores a spinning real-time thread takes the core from the
        // window, the emulator and everything else.
        sched_param sp{};
        sp.sched_priority = 10;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0) {
            realtime_.store(true, std::memory_order_release);
        } else {
            const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
            ::setpriority(PRIO_PROCESS, tid, -10);
        }
        // Timed waits end at their deadline, not up to 50 us later.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    }
#endif
    try {
        body();
    } catch (const PrematureTermination &) {
        // Asked to stop while waiting: a quiet end.
    } catch (const std::exception &e) {
        if (errorHandler_)
            errorHandler_(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (errorHandler_)
            errorHandler_(QStringLiteral("Unknown error in a worker thread"));
    }
    // Copied first: once finished() is true the owner may destroy the
    // worker, and the end report must not read it any more.
    const std::function<void()> end = endHandler_;
    finished_.store(true, std::memory_order_release);
    if (end)
        end();
}

void Worker::requestTerminate()
{
    terminate_.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(waitMutex_);
    if (waitingOn_)
        waitingOn_->wakeAll();
    waitCv_.notify_all();
}

void Worker::setWaitingOn(Container *c)
{
    std::lock_guard<std::mutex> lock(waitMutex_);
    waitingOn_ = c;
}

bool Worker::awaitExit(int ms)
{
    std::unique_lock<std::mutex> lock(exit_->mutex);
    const auto done = [this] { return exit_->done; };
    if (ms < 0) {
        exit_->cv.wait(lock, done);
        return true;
    }
    return exit_->cv.wait_for(lock, std::chrono::milliseconds(ms), done);
}

void Worker::join()
{
    join(-1);
}

bool Worker::join(int ms)
{
    if (!thread_)
        return true;
    if (!awaitExit(ms))
        return false;
    // The thread function has returned; what is left is Qt's own end of
    // the thread, which takes no time.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    return true;
}

void Worker::waitMs(int ms)
{
    waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

void Worker::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    // A real-time thread is woken on time by the kernel (it preempts every
    // ordinary thread), so it sleeps all the way; spinning there would
    // starve the other threads on its core.  An ordinary thread may wake
    // several milliseconds late on a busy machine, and the wake-up
    // pattern's bits need millisecond edges: it sleeps until shortly
    // before the deadline and spins the rest, which costs nobody anything
    // the scheduler cannot take back.
    const auto spin = realtime() ? milliseconds(0) : milliseconds(10);
    {
        std::unique_lock<std::mutex> lock(waitMutex_);
        if (waitCv_.wait_until(lock, deadline - spin, [this] { return terminated(); }))
            throw PrematureTermination();
    }
    // A plain spin: yielding would hand the core to any runnable process
    // for up to a scheduler tick (4 ms).
    while (steady_clock::now() < deadline)
        checkTerminated();
    checkTerminated();
}

Theater::~Theater()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (Worker *w : workers_)
        w->theater_.store(nullptr);
    workers_.clear();
}

void Theater::add(Worker *w)
{
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.push_back(w);
}

void Theater::remove(Worker *w)
{
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.erase(std::remove(workers_.begin(), workers_.end(), w), workers_.end());
}

void Theater::terminateAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (Worker *w : workers_)
        w->requestTerminate();
}

void Theater::awaitAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (Worker *w : workers_)
        w->join();
}

bool Theater::awaitAll(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Worker *w : workers_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!w->join(static_cast<int>(std::max<long long>(left.count(), 0))))
            return false;
    }
    return true;
}

bool Theater::allEnded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::all_of(workers_.begin(), workers_.end(),
                       [](const Worker *w) { return !w->started() || w->finished(); });
}

int Theater::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(workers_.size());
}

} // namespace kalverin
