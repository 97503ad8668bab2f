// A serial line that records everything passing through another one into
// a link trace: bytes with their role, time-outs, break, purge, baud, open
// and close, and where blocks begin.  Runs on the connection worker only.
#pragma once

#include "LinkTrace.h"
#include "SerialLine.h"

#include <memory>

namespace kalverin {

class TracingLine final : public SerialLine {
public:
    TracingLine(std::unique_ptr<SerialLine> inner, std::shared_ptr<LinkTrace> trace);

    bool open(const QString &device, int baud) override;
    void close() override;
    bool isOpen() const override { return inner_->isOpen(); }
    int read(std::uint8_t *buf, int n) override;
    int write(const std::uint8_t *buf, int n) override;
    void purge() override;
    void setBreak(bool on) override { setBreakChecked(on); }
    bool setBreakChecked(bool on) override;
    QString errorString() const override { return inner_->errorString(); }
    void role(ByteRole r) override
    {
        role_ = r;
        inner_->role(r);
    }
    void mark(LineMark m) override;

    SerialLine &inner() { return *inner_; }
    LinkTrace &trace() { return *trace_; }

private:
    std::unique_ptr<SerialLine> inner_;
    std::shared_ptr<LinkTrace> trace_;
    ByteRole role_ = ByteRole::Any;
    int ecuBlocks_ = 0;
    int testerBlocks_ = 0;
    int lastWritten_ = -1;    // for the echo check
    int lastTesterByte_ = -1; // for the complement check
};

} // namespace kalverin
