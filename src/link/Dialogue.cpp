#include "Dialogue.h"

#include "QtSerialLine.h"

namespace kalverin {

bool EcuConnector::OpenPortAt(int baud)
{
    if (line_.open(device_, baud))
        return true;
    if (openError_.isEmpty())
        openError_ = line_.errorString();
    return false;
}

void EcuConnector::WakeEcu()
{
    // The edges are timed from the first one, so a late wake-up at one edge
    // does not shift the following ones.
    using std::chrono::milliseconds;
    line_.setBreak(true);
    const auto t0 = std::chrono::steady_clock::now();
    self_.waitUntil(t0 + milliseconds(1000));
    line_.setBreak(false);
    self_.waitUntil(t0 + milliseconds(1200));
    line_.setBreak(true);
    self_.waitUntil(t0 + milliseconds(1800));
    line_.setBreak(false);
    // Purge before the wait, so a sync byte arriving meanwhile is kept.
    line_.purge();
    self_.waitMs(100);
}

bool EcuConnector::ReadSync()
{
    self_.checkTerminated();
    std::uint8_t b = 0;
    line_.readByte(b);
    return b == 0x55;
}

EcuType EcuConnector::DetectEcu(EcuTypeSetting setting)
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
    for (const Attempt &a : attempts) {
        self_.checkTerminated();
        if (!OpenPortAt(a.baud))
            continue;
        line_.purge();
        self_.waitMs(1000);
        WakeEcu();
        if (ReadSync())
            return a.type;
        line_.close();
    }
    return EcuNone;
}

bool EcuConnector::exchangeKeyBytes()
{
    BlockLink link(line_);
    for (int k = 0; k < 2; ++k) {
        // A stop between the key bytes ends the attempt at once instead of
        // after the next read's time-out.
        self_.checkTerminated();
        link.ReceiveByte();
        if (link.LinkTimeout) {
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
    if (!lines_)
        lines_ = [] { return std::make_unique<QtSerialLine>(); };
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
    QString errorText;
    std::unique_ptr<PortEndpoint> endpoint;
    std::unique_ptr<SerialLine> line;
    const auto noConnection = [&](const QString &reason) {
        reported = true;
        if (events_.noConnection)
            events_.noConnection(reason);
    };
    try {
        endpoint = endpoints_ ? endpoints_() : nullptr;
        const QString device = endpoint ? endpoint->devicePath() : QString();
        if (device.isEmpty()) {
            flags_.DetectedEcuType = EcuNone;
            noConnection(endpoint && !endpoint->errorString().isEmpty() ? endpoint->errorString()
                                                                         : QStringLiteral("No serial port chosen"));
        } else {
            line = lines_();
            EcuConnector connector(*line, *this, device);
            const EcuType type = connector.DetectEcu(setting_);
            flags_.DetectedEcuType = type;
            if (type == EcuNone) {
                noConnection(connector.openError());
            } else if (!connector.exchangeKeyBytes()) {
                noConnection(QString());
            } else {
                established = true;
                BlockLink link(*line, terminateFlag());
                DialogueLoop loop(link, queries_, answers_, flags_);
                loop.run(*this, [&] {
                    if (events_.connected)
                        events_.connected(type);
                });
            }
        }
    } catch (const PrematureTermination &) {
        // Asked to stop: the teardown below still runs.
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
        if (failed && events_.error)
            events_.error(errorText);
        if (events_.connectionLost)
            events_.connectionLost();
    } else if (!reported) {
        noConnection(failed ? errorText : QString());
    }
}

} // namespace kalverin
