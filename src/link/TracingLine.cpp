#include "TracingLine.h"

namespace kalverin {

TracingLine::TracingLine(std::unique_ptr<SerialLine> inner, std::shared_ptr<LinkTrace> trace)
    : inner_(std::move(inner)), trace_(std::move(trace))
{
}

bool TracingLine::open(const QString &device, int baud)
{
    const auto b = std::uint16_t(baud > 0xFFFF ? 0xFFFF : baud);
    trace_->record(TraceKind::Baud, b);
    const bool ok = inner_->open(device, baud);
    trace_->record(ok ? TraceKind::Open : TraceKind::OpenFailed, b);
    role_ = ByteRole::Any;
    lastWritten_ = lastTesterByte_ = -1;
    return ok;
}

void TracingLine::close()
{
    const bool was = inner_->isOpen();
    inner_->close();
    if (was)
        trace_->record(TraceKind::Close);
}

int TracingLine::read(std::uint8_t *buf, int n)
{
    const int got = inner_->read(buf, n);
    const std::int64_t t = trace_->nowUs();
    for (int i = 0; i < got; ++i) {
        const std::uint8_t b = buf[i];
        switch (role_) {
        case ByteRole::EcuByte:
            trace_->recordAt(t, TraceKind::EcuByte, b);
            break;
        case ByteRole::Echo:
            if (lastWritten_ >= 0 && b != lastWritten_)
                trace_->recordAt(t, TraceKind::BadEcho, std::uint16_t(b | (lastWritten_ << 8)));
            else
                trace_->recordAt(t, TraceKind::Echo, b);
            break;
        case ByteRole::EcuComplement: {
            const int want = lastTesterByte_ >= 0 ? (~lastTesterByte_ & 0xFF) : -1;
            if (want >= 0 && b != want)
                trace_->recordAt(t, TraceKind::BadComplement, std::uint16_t(b | (want << 8)));
            else
                trace_->recordAt(t, TraceKind::EcuComplement, b);
            break;
        }
        default:
            trace_->recordAt(t, TraceKind::ReadOther, b);
            break;
        }
    }
    if (got < n)
        trace_->recordAt(t, TraceKind::Timeout, std::uint16_t(role_));
    return got;
}

int TracingLine::write(const std::uint8_t *buf, int n)
{
    const std::int64_t t = trace_->nowUs();
    for (int i = 0; i < n; ++i) {
        const std::uint8_t b = buf[i];
        TraceKind k = TraceKind::WriteOther;
        if (role_ == ByteRole::TesterByte) {
            k = TraceKind::TesterByte;
            lastTesterByte_ = b;
        } else if (role_ == ByteRole::TesterComplement) {
            k = TraceKind::TesterComplement;
        }
        trace_->recordAt(t, k, b);
        lastWritten_ = b;
    }
    const int sent = inner_->write(buf, n);
    if (sent < n)
        trace_->record(TraceKind::Timeout, std::uint16_t(role_));
    return sent;
}

void TracingLine::purge()
{
    trace_->record(TraceKind::Purge);
    inner_->purge();
}

bool TracingLine::setBreakChecked(bool on)
{
    const bool ok = inner_->setBreakChecked(on);
    if (ok)
        trace_->record(on ? TraceKind::BreakOn : TraceKind::BreakOff);
    else
        trace_->record(TraceKind::BreakFailed, on ? 1 : 0);
    return ok;
}

void TracingLine::mark(LineMark m)
{
    switch (m) {
    case LineMark::EcuBlock:
        trace_->record(TraceKind::EcuBlock, std::uint16_t(++ecuBlocks_));
        break;
    case LineMark::TesterBlock:
        trace_->record(TraceKind::TesterBlock, std::uint16_t(++testerBlocks_));
        break;
    case LineMark::Dialogue:
        ecuBlocks_ = testerBlocks_ = 0;
        [[fallthrough]];
    default:
        trace_->record(TraceKind::Mark, std::uint16_t(m));
        break;
    }
    inner_->mark(m);
}

} // namespace kalverin
