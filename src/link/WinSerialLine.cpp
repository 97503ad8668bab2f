#include "WinSerialLine.h"

#include <windows.h>

namespace kalverin {

QString winErrorText(unsigned long code)
{
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString s = n ? QString::fromWCharArray(text, int(n)).trimmed() : QStringLiteral("Error %1").arg(code);
    if (text)
        LocalFree(text);
    return s;
}

namespace {

HANDLE h(void *p)
{
    return static_cast<HANDLE>(p);
}

// Errors of a port whose device has gone (an adapter pulled out).
bool deviceGone(DWORD e)
{
    return e == ERROR_ACCESS_DENIED || e == ERROR_BAD_COMMAND || e == ERROR_DEVICE_REMOVED
        || e == ERROR_GEN_FAILURE || e == ERROR_OPERATION_ABORTED || e == ERROR_INVALID_HANDLE
        || e == ERROR_FILE_NOT_FOUND;
}

} // namespace

QString WinSerialLine::devicePathFor(const QString &name)
{
    if (name.startsWith(QLatin1String("\\\\.\\")))
        return name;
    if (name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return QStringLiteral("\\\\.\\") + name;
    return name;
}

WinSerialLine::~WinSerialLine()
{
    close();
}

bool WinSerialLine::open(const QString &device, int baud)
{
    close();
    error_.clear();
    const std::wstring path = devicePathFor(device).toStdWString();
    HANDLE port = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        error_ = winErrorText(e) + QStringLiteral(": ") + device;
        if (e == ERROR_ACCESS_DENIED)
            error_ += QStringLiteral(" (another program has the port open)");
        return false;
    }
    handle_ = port;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) {
        error_ = winErrorText(GetLastError()) + QStringLiteral(": ") + device;
        close();
        return false;
    }
    dcb.BaudRate = DWORD(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fAbortOnError = FALSE;
    // The control lines are set below, where a driver without them may
    // refuse without failing the open.
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    if (!SetCommState(port, &dcb)) {
        error_ = QStringLiteral("Cannot set %1 baud on %2: %3").arg(baud).arg(device, winErrorText(GetLastError()));
        close();
        return false;
    }
    // The rate is read back: a driver that quietly makes another rate
    // would never reach the ECU, and the user should hear why.
    const int made = actualBaudRate();
    if (made != baud) {
        error_ = QStringLiteral("Cannot set %1 baud on %2: the driver made %3 baud").arg(baud).arg(device).arg(made);
        close();
        return false;
    }
    // A read of n bytes returns when they are there or after the read
    // time-out; a write gives up after the write time-out.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = 0;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = kReadTimeoutMs;
    t.WriteTotalTimeoutMultiplier = kWritePerByteMs;
    t.WriteTotalTimeoutConstant = kWriteConstantMs;
    if (!SetCommTimeouts(port, &t)) {
        error_ = winErrorText(GetLastError()) + QStringLiteral(": ") + device;
        close();
        return false;
    }
    PurgeComm(port, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    // RTS low, DTR high (some adapters take their power from DTR).  A line
    // without modem lines (a pseudo-terminal behind Wine) refuses both;
    // that is not a failure of the line.
    EscapeCommFunction(port, CLRRTS);
    EscapeCommFunction(port, SETDTR);
    return true;
}

void WinSerialLine::close()
{
    if (handle_) {
        CloseHandle(h(handle_));
        handle_ = nullptr;
    }
}

int WinSerialLine::read(std::uint8_t *buf, int n)
{
    if (!handle_ || n <= 0)
        return 0;
    DWORD got = 0;
    if (!ReadFile(h(handle_), buf, DWORD(n), &got, nullptr)) {
        const DWORD e = GetLastError();
        if (deviceGone(e))
            throw SerialLineError("The serial device has hung up or reports an error");
        throw SerialLineError(winErrorText(e).toLocal8Bit().constData());
    }
    return int(got);
}

int WinSerialLine::write(const std::uint8_t *buf, int n)
{
    if (!handle_ || n <= 0)
        return 0;
    DWORD put = 0;
    if (!WriteFile(h(handle_), buf, DWORD(n), &put, nullptr)) {
        const DWORD e = GetLastError();
        if (deviceGone(e))
            throw SerialLineError("The serial device has hung up or reports an error");
        throw SerialLineError(winErrorText(e).toLocal8Bit().constData());
    }
    if (int(put) < n) {
        // Timed out: what the driver still holds goes too, so that none of
        // it goes out ahead of the next exchange.
        PurgeComm(h(handle_), PURGE_TXABORT | PURGE_TXCLEAR);
    }
    return int(put);
}

void WinSerialLine::purge()
{
    if (handle_)
        PurgeComm(h(handle_), PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
}

void WinSerialLine::setBreak(bool on)
{
    setBreakChecked(on);
}

bool WinSerialLine::setBreakChecked(bool on)
{
    if (!handle_) {
        error_ = QStringLiteral("The port is not open");
        return false;
    }
    if (on ? SetCommBreak(h(handle_)) : ClearCommBreak(h(handle_)))
        return true;
    error_ = winErrorText(GetLastError());
    return false;
}

int WinSerialLine::actualBaudRate() const
{
    if (!handle_)
        return -1;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h(handle_), &dcb))
        return -1;
    return int(dcb.BaudRate);
}

} // namespace kalverin
