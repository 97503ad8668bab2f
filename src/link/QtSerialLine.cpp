#include "QtSerialLine.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kalverin {

namespace {
constexpr const char *kHangUp = "The serial device has hung up or reports an error";
}

QtSerialLine::QtSerialLine() = default;

QtSerialLine::~QtSerialLine()
{
    close();
}

bool QtSerialLine::open(const QString &device, int baud)
{
    close();
    error_.clear();
    port_.setPortName(device);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setBaudRate(baud);
    if (!port_.open(QIODevice::ReadWrite)) {
        const auto err = port_.error();
        error_ = port_.errorString();
        if (err == QSerialPort::PermissionError) {
            // Qt reports a lock it could not make (a name too long for a
            // lock file, say) as a permission error too: only a device the
            // user really may not open gets the group advice.
            const QByteArray native = device.toLocal8Bit();
            errno = 0;
            const int rc = ::access(native.constData(), R_OK | W_OK);
            const int why = errno;
            if (rc != 0 && why != EACCES && why != EPERM) {
                const QString shown = device.size() > 80 ? device.left(77) + QStringLiteral("...") : device;
                error_ = QString::fromLocal8Bit(std::strerror(why)) + QStringLiteral(": ") + shown;
            } else if (rc != 0) {
                error_ += QStringLiteral(" (the user must be a member of the \"dialout\" group: "
                                         "sudo usermod -aG dialout $USER, then log in again)");
            } else {
                // The user may open the device, yet Qt could not lock it:
                // another program (or another tester) holds the lock.
                const QString shown = device.size() > 80 ? device.left(77) + QStringLiteral("...") : device;
                error_ = QString::fromLocal8Bit(std::strerror(EBUSY)) + QStringLiteral(": ") + shown
                    + QStringLiteral(" (another program has the port open)");
            }
        }
        port_.clearError();
        return false;
    }
    // The baud rate goes last, after the other line settings, and is read
    // back: a rate the driver cannot make is a failed open.
    if (!port_.setBaudRate(baud) || port_.baudRate() != baud) {
        error_ = QStringLiteral("Cannot set %1 baud on %2: %3").arg(baud).arg(device, port_.errorString());
        port_.close();
        port_.clearError();
        return false;
    }
    port_.clear(QSerialPort::AllDirections);
    // The line runs with RTS control off, but the system raises RTS (and
    // DTR) on open; some adapters take their mode or their power from RTS.
    // A driver without modem lines refuses; that changes nothing here.
    if (!port_.setRequestToSend(false))
        port_.clearError();
    // A pseudo-terminal has no modem lines and refuses DTR; that is not a
    // failure of the line.  Any other DTR failure is.
    if (!port_.setDataTerminalReady(true) && port_.error() != QSerialPort::UnsupportedOperationError) {
        error_ = port_.errorString();
        port_.close();
        port_.clearError();
        return false;
    }
    port_.clearError();
    return true;
}

void QtSerialLine::close()
{
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialLine::isOpen() const
{
    return port_.isOpen();
}

// Reads and writes go to the port's descriptor directly: the Qt port's
// own path (a second poll, FIONREAD, copies through its buffers) adds tens
// of microseconds to every reaction, and the ECU waits for each one.  The
// port stays in charge of opening, the line settings, the control lines
// and purging; its buffers stay empty since nothing reads through it.
int QtSerialLine::read(std::uint8_t *buf, int n)
{
    if (!port_.isOpen() || n <= 0)
        return 0;
    const int fd = static_cast<int>(port_.handle());
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    int got = 0;
    // Wait first, then read: at a car's pace the next byte is almost never
    // there yet, and a read that finds nothing is a system call per byte
    // for nothing.  A byte already there makes the wait return at once.
    // The echo and the byte after it are not awaited together through
    // VMIN: the terminal layer wakes its reader for every byte that comes
    // in whatever VMIN says (two scheduler runs per pair with VMIN 2 as with
    // VMIN 0), and on FTDI adapters every change of the line settings is a
    // USB control request that would hold up our next reaction.
    for (;;) {
        const auto left = deadline - Clock::now();
        const auto ns = std::max<std::int64_t>(
            0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
        const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p{fd, POLLIN, 0};
        const int pr = ::ppoll(&p, 1, &ts, nullptr);
        if (pr < 0) {
            if (errno == EINTR)
                continue;
            throw SerialLineError(std::strerror(errno));
        }
        if (pr == 0)
            return got;
        // A hang-up or an error without data: no byte will come.  With
        // data, the read below takes it first.
        if (!(p.revents & POLLIN)) {
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
                throw SerialLineError(kHangUp);
            continue;
        }
        const ssize_t r = ::read(fd, buf + got, static_cast<std::size_t>(n - got));
        if (r > 0) {
            got += static_cast<int>(r);
            if (got >= n)
                return got;
            continue;
        }
        // End of file where the poll promised data: the device has gone.
        if (r == 0)
            throw SerialLineError(kHangUp);
        if (errno != EAGAIN && errno != EINTR) {
            // EIO: the other end has gone (unplugged adapter, ended
            // emulator); bytes that came before it were read above.
            throw SerialLineError(errno == EIO ? kHangUp : std::strerror(errno));
        }
    }
}

int QtSerialLine::write(const std::uint8_t *buf, int n)
{
    if (!port_.isOpen() || n <= 0)
        return 0;
    const int fd = static_cast<int>(port_.handle());
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteConstantMs + kWritePerByteMs * n);
    int put = 0;
    while (put < n) {
        const ssize_t w = ::write(fd, buf + put, static_cast<std::size_t>(n - put));
        if (w > 0) {
            put += static_cast<int>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN)
            throw SerialLineError(errno == EIO ? kHangUp : std::strerror(errno));
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p{fd, POLLOUT, 0};
        const int pr = ::ppoll(&p, 1, &ts, nullptr);
        if (pr < 0 && errno != EINTR)
            throw SerialLineError(std::strerror(errno));
        if (pr > 0 && !(p.revents & POLLOUT) && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            throw SerialLineError(kHangUp);
    }
    if (put < n) {
        // Timed out: what was not handed over is dropped here, and what the
        // driver still holds is dropped with it, so that none of it goes
        // out ahead of the next exchange.
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
            queued = 0;
        ::tcflush(fd, TCOFLUSH);
        put = std::max(0, put - queued);
    }
    return put;
}

void QtSerialLine::purge()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::AllDirections);
}

void QtSerialLine::setBreak(bool on)
{
    setBreakChecked(on);
}

bool QtSerialLine::setBreakChecked(bool on)
{
    if (!port_.isOpen()) {
        error_ = QStringLiteral("The port is not open");
        return false;
    }
    if (port_.setBreakEnabled(on))
        return true;
    error_ = port_.errorString();
    port_.clearError();
    return false;
}

int QtSerialLine::actualBaudRate() const
{
    return port_.baudRate();
}

} // namespace kalverin
