#include "QtSerialLine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <poll.h>

#include <algorithm>
#include <cerrno>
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
            error_ += QStringLiteral(" (the user must be a member of the \"dialout\" group: "
                                     "sudo usermod -aG dialout $USER, then log in again)");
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

void QtSerialLine::failIfBroken()
{
    const auto err = port_.error();
    if (err == QSerialPort::NoError || err == QSerialPort::TimeoutError) {
        if (err == QSerialPort::TimeoutError)
            port_.clearError();
        return;
    }
    const QString text = port_.errorString();
    port_.clearError();
    throw SerialLineError(text.toStdString());
}

int QtSerialLine::read(std::uint8_t *buf, int n)
{
    if (!port_.isOpen() || n <= 0)
        return 0;
    QDeadlineTimer deadline(kReadTimeoutMs, Qt::PreciseTimer);
    int got = 0;
    for (;;) {
        // Bytes already in Qt's buffer first: waitForReadyRead only reports
        // bytes it reads itself.
        if (port_.bytesAvailable() > 0) {
            const qint64 r = port_.read(reinterpret_cast<char *>(buf) + got, n - got);
            if (r > 0)
                got += static_cast<int>(r);
            if (got >= n)
                return got;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return got;
        // Block in poll() ourselves first: QSerialPort's own wait keeps
        // polling without sleeping while the descriptor reports a hang-up
        // or an error but no data, which at real-time priority takes the
        // whole core until the time-out.
        pollfd p{static_cast<int>(port_.handle()), POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw SerialLineError(std::strerror(errno));
        }
        if (r == 0)
            return got;
        const bool broken = p.revents & (POLLHUP | POLLERR | POLLNVAL);
        if (!(p.revents & POLLIN)) {
            if (broken)
                throw SerialLineError(kHangUp);
            continue;
        }
        if (!port_.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))) {
            // Bytes that came before a hang-up are still read; after them
            // the port's own error text would be a stale errno.
            if (broken) {
                port_.clearError();
                throw SerialLineError(kHangUp);
            }
            failIfBroken();
        }
    }
}

int QtSerialLine::write(const std::uint8_t *buf, int n)
{
    if (!port_.isOpen() || n <= 0)
        return 0;
    const qint64 w = port_.write(reinterpret_cast<const char *>(buf), n);
    if (w < 0) {
        failIfBroken();
        return 0;
    }
    QDeadlineTimer deadline(kWriteConstantMs + kWritePerByteMs * n, Qt::PreciseTimer);
    while (port_.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        if (!port_.waitForBytesWritten(static_cast<int>(left)))
            failIfBroken();
    }
    return static_cast<int>(w - port_.bytesToWrite());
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
