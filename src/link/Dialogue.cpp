#include "Dialogue.h"

#ifdef _WIN32
#include "WinSerialLine.h"
#else
#include "QtSerialLine.h"
#endif
#include "TracingLine.h"

#include <optional>

namespace kalverin {

bool EcuConnector::OpenPortAt(int baud)
{
    if (line_.open(device_, baud))
        return true;
    lastOsReason_ = line_.errorString();
    if (openError_.isEmpty())
        openError_ = lastOsReason_;
    return false;
}

bool EcuConnector::WakeEcu()
{
    // The edges are timed from the first one, so a late wake-up at one edge
    // does not shift the following ones.
    using std::chrono::milliseconds;
    line_.mark(LineMark::WakeUp);
    const auto edge = [this](bool on) {
        if (line_.setBreakChecked(on))
            return true;
        lastOsReason_ = line_.errorString();
        if (openError_.isEmpty())
            openError_ = QStringLiteral("Cannot %1 the break condition on %2: %3")
                             .arg(on ? QStringLiteral("set") : QStringLiteral("clear"), device_, lastOsReason_);
        // Leave the line at the mark level if the driver lets us.
        if (on)
            line_.setBreakChecked(false);
        return false;
    };
    if (!edge(true))
        return false;
    const auto t0 = std::chrono::steady_clock::now();
    self_.waitUntil(t0 + milliseconds(1000));
    if (!edge(false))
        return false;
    self_.waitUntil(t0 + milliseconds(1200));
    if (!edge(true))
        return false;
    self_.waitUntil(t0 + milliseconds(1800));
    if (!edge(false))
        return false;
    // Purge before the wait, so a sync byte arriving meanwhile is kept.
    line_.purge();
    self_.waitMs(100);
    return true;
}

bool EcuConnector::ReadSync()
{
    self_.checkTerminated();
    line_.mark(LineMark::Sync);
    line_.role(ByteRole::EcuByte);
    std::uint8_t b = 0;
    lastSync_ = line_.readByte(b) ? b : -1;
    return b == 0x55;
}

EcuType EcuConnector::DetectEcu(EcuTypeSetting setting, EcuType firstOnAuto)
{
    struct Attempt {
        int baud;
        EcuType type;
    };
    const Attempt m15{kBaudM15, EcuM15};
    const Attempt ml41{kBaudML41, EcuML41};
    std::vector<Attempt> attempts;
    if (setting == SettingM15 || setting == SettingAuto)
        attempts.push_back(m15);
    if (setting == SettingML41 || setting == SettingAuto)
        attempts.push_back(ml41);
    // The type that answered here last time is tried first: a repeat
    // connect to an ML4.1 then skips the silent M1.5 attempt.
    if (setting == SettingAuto && firstOnAuto == EcuML41)
        std::swap(attempts[0], attempts[1]);
    failure_ = ConnectFailure{};
    failure_.setting = setting;
    for (const Attempt &a : attempts) {
        self_.checkTerminated();
        ConnectAttempt rec;
        rec.baud = a.baud;
        if (!OpenPortAt(a.baud)) {
            rec.stage = ConnectStage::Open;
            rec.osReason = lastOsReason_;
            failure_.attempts.push_back(rec);
            continue;
        }
        line_.purge();
        self_.waitMs(1000);
        if (!WakeEcu()) {
            rec.stage = ConnectStage::Break;
            rec.osReason = lastOsReason_;
            failure_.attempts.push_back(rec);
            line_.close();
            continue;
        }
        if (ReadSync()) {
            failure_.attempts.push_back(rec);
            return a.type;
        }
        rec.stage = lastSync_ < 0 ? ConnectStage::NoSync : ConnectStage::WrongSync;
        rec.byteSeen = lastSync_;
        failure_.attempts.push_back(rec);
        line_.close();
    }
    // The most telling attempt names the stage: a wrong byte says more than
    // silence, and silence more than a port that would not open.
    const auto rank = [](ConnectStage s) {
        switch (s) {
        case ConnectStage::WrongSync: return 4;
        case ConnectStage::Break: return 3;
        case ConnectStage::NoSync: return 2;
        case ConnectStage::Open: return 1;
        default: return 0;
        }
    };
    const ConnectAttempt *best = nullptr;
    for (const ConnectAttempt &a : failure_.attempts) {
        if (!best || rank(a.stage) > rank(best->stage))
            best = &a;
    }
    if (best) {
        failure_.stage = best->stage;
        failure_.baud = best->baud;
        failure_.byteSeen = best->byteSeen;
        failure_.osReason = best->osReason;
    }
    return EcuNone;
}

bool EcuConnector::exchangeKeyBytes()
{
    line_.mark(LineMark::KeyBytes);
    BlockLink link(line_);
    for (int k = 0; k < 2; ++k) {
        // A stop between the key bytes ends the attempt at once instead of
        // after the next read's time-out.
        self_.checkTerminated();
        link.ReceiveByte();
        if (link.LinkTimeout) {
            // A missing or wrong echo of our complement explains the missing
            // key byte better than the ECU does.
            const LossReason &a = link.anomaly();
            failure_.baud = failure_.attempts.empty() ? 0 : failure_.attempts.back().baud;
            if (a.kind == LossKind::NoEcho) {
                failure_.stage = ConnectStage::NoEcho;
                failure_.expected = a.expected;
                failure_.byteSeen = a.seen;
            } else {
                failure_.stage = ConnectStage::KeyBytes;
            }
            failure_.keyByte = k + 1;
            line_.close();
            return false;
        }
    }
    return true;
}

bool DialogueLoop::run(Worker &self, const std::function<void()> &started)
{
    flags_.DialogueRunning = true;
    flags_.IdentBlockCount = 0;
    flags_.ClearPending = false;
    if (started)
        started();
    while (!self.terminated()) {
        link_.LinkTimeout = false;
        link_.ReceiveBlock(buf_);
        if (link_.LinkTimeout)
            return !self.terminated();
        const auto counter = static_cast<std::uint8_t>(buf_[1] + 1);
        TAnswerRec answer;
        answer.code = lastCode_;
        answer.block = buf_;
        answers_.AnswerPut(&self, answer);
        if (pending_.empty())
            queries_.QueryTake(self, pending_);
        const TQueryRec next = queries_.snapshot(pending_.front());
        pending_.pop_front();
        link_.SendBlock(next, counter);
        lastCode_ = next.code;
        if (flags_.ClearPending.exchange(false))
            pending_.clear();
    }
    return false;
}

void TProcessDialogue::body()
{
    if (loop_.run(*this)) {
        if (onLinkLost)
            onLinkLost();
        requestTerminate();
    }
}

ConnectionWorker::ConnectionWorker(PortEndpointFactory endpoints, SerialLineFactory lines, EcuTypeSetting setting,
                                   TQueryContainer &queries, TAnswerContainer &answers, SharedFlags &flags,
                                   ConnectionEvents events, Theater *theater)
    : Worker(theater), endpoints_(std::move(endpoints)), lines_(std::move(lines)), setting_(setting),
      queries_(queries), answers_(answers), flags_(flags), events_(std::move(events))
{
    if (!lines_) {
#ifdef _WIN32
        lines_ = [] { return std::make_unique<WinSerialLine>(); };
#else
        lines_ = [] { return std::make_unique<QtSerialLine>(); };
#endif
    }
    // Reported once the worker counts as finished, so the receiver can
    // always reap it.
    if (events_.ended)
        setEndHandler(events_.ended);
}

void ConnectionWorker::body()
{
    if (events_.connecting)
        events_.connecting();
    bool established = false;
    bool reported = false;
    bool failed = false;
    bool portGone = false;
    QString errorText;
    std::unique_ptr<PortEndpoint> endpoint;
    std::unique_ptr<SerialLine> line;
    std::optional<EcuConnector> connector;
    std::optional<BlockLink> link;
    ConnectFailure failure;
    failure.setting = setting_;
    LossReason loss;
    const auto noConnection = [&](const QString &reason) {
        reported = true;
        if (trace_)
            trace_->record(TraceKind::Failed, std::uint16_t(failure.stage));
        if (events_.connectFailed)
            events_.connectFailed(failure);
        if (events_.noConnection)
            events_.noConnection(reason);
    };
    try {
        endpoint = endpoints_ ? endpoints_() : nullptr;
        const QString device = endpoint ? endpoint->devicePath() : QString();
        if (device.isEmpty()) {
            flags_.DetectedEcuType = EcuNone;
            const QString reason = endpoint && !endpoint->errorString().isEmpty() ? endpoint->errorString()
                                                                                  : QStringLiteral("No serial port chosen");
            failure.stage = ConnectStage::Port;
            failure.osReason = reason;
            noConnection(reason);
        } else {
            line = endpoint->makeLine();
            if (!line)
                line = lines_();
            if (trace_)
                line = std::make_unique<TracingLine>(std::move(line), trace_);
            connector.emplace(*line, *this, device);
            const EcuType type = connector->DetectEcu(setting_, firstOnAuto_);
            flags_.DetectedEcuType = type;
            if (type == EcuNone) {
                failure = connector->failure();
                noConnection(connector->openError());
            } else if (!connector->exchangeKeyBytes()) {
                failure = connector->failure();
                noConnection(QString());
            } else {
                established = true;
                if (trace_)
                    trace_->setSession(type, type == EcuM15 ? kBaudM15 : kBaudML41);
                if (counters_)
                    counters_->connects.fetch_add(1, std::memory_order_relaxed);
                link.emplace(*line, terminateFlag(), counters_.get());
                line->mark(LineMark::Dialogue);
                DialogueLoop loop(*link, queries_, answers_, flags_);
                const bool lostByLink = loop.run(*this, [&] {
                    if (events_.connected)
                        events_.connected(type);
                });
                if (lostByLink)
                    loss = link->lossReason();
            }
        }
    } catch (const PrematureTermination &) {
        // Asked to stop: the teardown below still runs.
    } catch (const SerialLineError &e) {
        failed = true;
        portGone = true;
        errorText = QString::fromLocal8Bit(e.what());
    } catch (const std::exception &e) {
        failed = true;
        errorText = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failed = true;
        errorText = QStringLiteral("Unknown error in the connection worker");
    }

    // The worker closes the port itself, so nothing ever closes it under a
    // running read; then the endpoint (a virtual ECU) goes.
    if (line && line->isOpen()) {
        try {
            // A stop during the wake-up may leave the break set.
            line->setBreak(false);
            line->purge();
        } catch (...) {
        }
        line->close();
    }
    line.reset();
    endpoint.reset();

    if (established) {
        flags_.DialogueRunning = false;
        if (portGone) {
            loss = LossReason{};
            loss.kind = LossKind::PortGone;
            loss.osReason = errorText;
        } else if (loss.kind == LossKind::None && !failed) {
            loss.kind = LossKind::Stopped;
        }
        if (link) {
            loss.ecuBlocks = loss.ecuBlocks ? loss.ecuBlocks : link->ecuBlocks();
            loss.testerBlocks = loss.testerBlocks ? loss.testerBlocks : link->testerBlocks();
        }
        if (trace_)
            trace_->record(TraceKind::Lost, std::uint16_t(loss.kind));
        if (counters_ && loss.kind != LossKind::Stopped)
            counters_->losses.fetch_add(1, std::memory_order_relaxed);
        if (failed && events_.error)
            events_.error(errorText);
        if (events_.linkLost)
            events_.linkLost(loss);
        if (events_.connectionLost)
            events_.connectionLost();
    } else if (!reported) {
        if (connector)
            failure = connector->failure();
        failure.setting = setting_;
        if (failed) {
            failure.stage = portGone ? ConnectStage::Open : ConnectStage::Port;
            failure.osReason = errorText;
        } else {
            failure.stage = ConnectStage::Stopped;
        }
        noConnection(failed ? errorText : QString());
    }
}

} // namespace kalverin
