// Kept to the kernel's own termios2 (any rate); <termios.h> is not used.
#include "RawFdLine.h"

#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kalverin {

// close() comes first, so opening again releases any descriptor still held. O_NONBLOCK makes read
// and write return EAGAIN instead of blocking, and the waiting is left to poll in read() and
// write().
bool RawFdLine::open(const QString &device, int baud)
{
    close();
    fd_ = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct termios2 t {};
    if (ioctl(fd_, TCGETS2, &t) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    // Raw 8N1, no flow control, any rate.
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // BOTHER, with c_ispeed and c_ospeed, has the kernel take the rate as a plain number (such as
    // 8861) instead of one of the fixed B-constants. Shifting BOTHER by IBSHIFT sets the input
    // rate the same way.
    t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(baud);
    // With VMIN and VTIME both zero, a read returns at once with whatever is buffered; read()
    // enforces its timeout through poll instead.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (ioctl(fd_, TCSETS2, &t) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    // Drops anything already queued in either direction before the first exchange.
    purge();
    return true;
}

void RawFdLine::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int RawFdLine::read(std::uint8_t *buf, int n)
{
    using namespace std::chrono;
    if (fd_ < 0 || n <= 0)
        return 0;
    // One deadline covers the whole call, not each byte. When kReadTimeoutMs runs out, read
    // returns a short count, possibly 0, rather than throwing.
    const auto until = steady_clock::now() + milliseconds(kReadTimeoutMs);
    int got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, buf + got, std::size_t(n - got));
        if (r > 0) {
            got += int(r);
            continue;
        }
        // A return of 0, EAGAIN or EINTR falls through to the wait below; only other errors throw.
        if (r < 0 && errno != EAGAIN && errno != EINTR)
            throw SerialLineError(std::strerror(errno));
        const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        // duration_cast truncates, so left can be up to 1 ms short of the real time remaining; the
        // extra millisecond covers that.
        const int pr = ::poll(&p, 1, int(left) + 1);
        if (pr == 0)
            break;
        // If POLLIN is set as well, the loop reads the pending bytes before it reports a hang-up.
        if (pr > 0 && !(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            throw SerialLineError("hang-up");
    }
    return got;
}

int RawFdLine::write(const std::uint8_t *buf, int n)
{
    if (fd_ < 0 || n <= 0)
        return 0;
    int put = 0;
    while (put < n) {
        const ssize_t w = ::write(fd_, buf + put, std::size_t(n - put));
        if (w > 0) {
            put += int(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            throw SerialLineError(std::strerror(errno));
        // Each wait for room is bounded by kWriteConstantMs; a timeout returns the count written
        // so far.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, kWriteConstantMs) <= 0)
            break;
    }
    return put;
}

void RawFdLine::purge()
{
    if (fd_ >= 0)
        ioctl(fd_, TCFLSH, TCIOFLUSH);
}

void RawFdLine::setBreak(bool on)
{
    if (fd_ >= 0)
        ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
}

} // namespace kalverin
