// The serial line done with bare system calls on the descriptor: poll,
// read, write, one ioctl for the rate.  The benchmark runs the same
// dialogue over it and over the Qt port, so the difference between the
// two runs is what the Qt port costs, and this run is the floor the
// pseudo-terminal itself allows.
#pragma once

#include "SerialLine.h"

namespace kalverin {

class RawFdLine final : public SerialLine {
public:
    ~RawFdLine() override { close(); }
    bool open(const QString &device, int baud) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    int read(std::uint8_t *buf, int n) override;
    int write(const std::uint8_t *buf, int n) override;
    void purge() override;
    void setBreak(bool on) override;
    QString errorString() const override { return error_; }

private:
    int fd_ = -1;
    QString error_;
};

} // namespace kalverin
