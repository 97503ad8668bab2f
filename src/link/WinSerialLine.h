// SerialLine over the Win32 communications API: a COM port opened for
// blocking reads and writes whose time-outs the driver keeps, so a read
// of one byte returns as soon as it arrives.  Used only on the thread that
// opened it.
#pragma once

#include "SerialLine.h"

namespace kalverin {

class WinSerialLine final : public SerialLine {
public:
    WinSerialLine() = default;
    ~WinSerialLine() override;

    bool open(const QString &device, int baud) override;
    void close() override;
    bool isOpen() const override { return handle_ != nullptr; }
    int read(std::uint8_t *buf, int n) override;
    int write(const std::uint8_t *buf, int n) override;
    void purge() override;
    void setBreak(bool on) override;
    bool setBreakChecked(bool on) override;
    QString errorString() const override { return error_; }

    // The baud rate the driver reports after opening; -1 when closed.
    int actualBaudRate() const;

    // "COM3" and "\\.\COM3" both name COM3; ports above COM9 open only
    // through the second form.
    static QString devicePathFor(const QString &name);

private:
    void *handle_ = nullptr;
    QString error_;
};

// The system's text for a Win32 error code.
QString winErrorText(unsigned long code);

} // namespace kalverin
