// SerialLine on QSerialPort, with reads and writes on its descriptor.  Used
// only on the thread that created it, which needs no event loop: every call
// waits by itself.
#pragma once

#include "SerialLine.h"

#include <QSerialPort>

namespace kalverin {

class QtSerialLine final : public SerialLine {
public:
    QtSerialLine();
    ~QtSerialLine() override;

    bool open(const QString &device, int baud) override;
    void close() override;
    bool isOpen() const override;
    int read(std::uint8_t *buf, int n) override;
    int write(const std::uint8_t *buf, int n) override;
    void purge() override;
    void setBreak(bool on) override;
    bool setBreakChecked(bool on) override;
    QString errorString() const override { return error_; }

    // The baud rate the port reports after opening.
    int actualBaudRate() const;
    // The port's descriptor while open, else -1 (for checks of the control
    // lines).
    int handle() const { return port_.isOpen() ? static_cast<int>(port_.handle()) : -1; }

private:
    QSerialPort port_;
    QString error_;
};

} // namespace kalverin
