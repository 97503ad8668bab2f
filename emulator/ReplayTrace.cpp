#include "ReplayTrace.h"

#include "Block.h"

#include <QFile>

#include <algorithm>
#include <cctype>

namespace kalverin::emu {

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Ev { TX, TC, RX, RC, EC, RA, TA, Timeout, Break, Baud, Open, OpenFail, Close, Purge, Mark, Block, Lost, Fail };

// Argument lists of the events that take a name.
const char *const kRoles[] = {"RX", "RC", "EC", "RA", "TX", "TC"};
const char *const kBreaks[] = {"ON", "OFF", "FAIL-ON", "FAIL-OFF"};
const char *const kMarks[] = {"wake-up", "sync", "key-bytes", "dialogue"};
const char *const kLosses[] = {"no-answer", "wrong-complement", "no-echo", "length-out-of-range",
                               "port-gone", "stopped", "none"};
const char *const kFails[] = {"port", "open", "break", "no-sync", "wrong-sync", "key-bytes", "no-echo", "stopped"};
enum { RoleRX = 0, RoleRC = 1, RoleEC = 2 };
enum { MarkSync = 1, MarkDialogue = 3 };

struct Event {
    int line = 0;
    qint64 us = 0;
    Ev kind = Ev::TX;
    int a = 0;  // byte, rate, name index, or block number
    int b = -1; // WANT byte; for BLOCK the side (0 ECU, 1 TESTER)
};

template <std::size_t N>
int indexOf(const char *const (&names)[N], const QByteArray &word)
{
    for (std::size_t i = 0; i < N; ++i)
        if (word == names[i])
            return int(i);
    return -1;
}

int hexByte(const QByteArray &w)
{
    if (w.size() != 2)
        return -1;
    bool ok = false;
    const int v = w.toInt(&ok, 16);
    return ok && std::isxdigit(static_cast<unsigned char>(w[0])) && std::isxdigit(static_cast<unsigned char>(w[1]))
               ? v
               : -1;
}

int decimal(const QByteArray &w, int max)
{
    if (w.isEmpty() || w.size() > 10 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const qint64 v = w.toLongLong();
    return v <= max ? int(v) : -1;
}

// One event line into ev; an empty reason when it is an unknown event.
bool parseEvent(const QList<QByteArray> &w, Event &ev, QString *why, bool *skip)
{
    *skip = false;
    const QByteArray &name = w[1];
    const int args = int(w.size()) - 2;
    auto needArgs = [&](int n) {
        if (args == n)
            return true;
        *why = QStringLiteral("%1 takes %2 argument%3").arg(QString::fromLatin1(name)).arg(n).arg(n == 1 ? "" : "s");
        return false;
    };
    auto byteArg = [&](int i, int *out) {
        *out = hexByte(w[2 + i]);
        if (*out < 0)
            *why = QStringLiteral("bad byte \"%1\"").arg(QString::fromLatin1(w[2 + i]));
        return *out >= 0;
    };
    auto nameArg = [&](auto &names) {
        ev.a = indexOf(names, w[2]);
        if (ev.a < 0)
            *why = QStringLiteral("bad argument \"%1\" of %2").arg(QString::fromLatin1(w[2]), QString::fromLatin1(name));
        return ev.a >= 0;
    };
    static const std::pair<const char *, Ev> plain[] = {{"TX", Ev::TX}, {"TC", Ev::TC}, {"RX", Ev::RX},
                                                        {"RA", Ev::RA}, {"TA", Ev::TA}};
    for (const auto &[n, k] : plain) {
        if (name == n) {
            ev.kind = k;
            return needArgs(1) && byteArg(0, &ev.a);
        }
    }
    if (name == "RC" || name == "EC") {
        ev.kind = name == "RC" ? Ev::RC : Ev::EC;
        if (args == 3 && w[3] == "WANT")
            return byteArg(0, &ev.a) && byteArg(2, &ev.b);
        return needArgs(1) && byteArg(0, &ev.a);
    }
    static const std::pair<const char *, Ev> rates[] = {{"BAUD", Ev::Baud}, {"OPEN", Ev::Open}, {"OPEN-FAIL", Ev::OpenFail}};
    for (const auto &[n, k] : rates) {
        if (name == n) {
            ev.kind = k;
            if (!needArgs(1))
                return false;
            ev.a = decimal(w[2], 65535);
            if (ev.a < 0)
                *why = QStringLiteral("bad rate \"%1\"").arg(QString::fromLatin1(w[2]));
            return ev.a >= 0;
        }
    }
    if (name == "CLOSE" || name == "PURGE") {
        ev.kind = name == "CLOSE" ? Ev::Close : Ev::Purge;
        return needArgs(0);
    }
    if (name == "TIMEOUT") {
        ev.kind = Ev::Timeout;
        return needArgs(1) && nameArg(kRoles);
    }
    if (name == "BREAK") {
        ev.kind = Ev::Break;
        return needArgs(1) && nameArg(kBreaks);
    }
    if (name == "MARK") {
        ev.kind = Ev::Mark;
        return needArgs(1) && nameArg(kMarks);
    }
    if (name == "LOST") {
        ev.kind = Ev::Lost;
        return needArgs(1) && nameArg(kLosses);
    }
    if (name == "FAIL") {
        ev.kind = Ev::Fail;
        return needArgs(1) && nameArg(kFails);
    }
    if (name == "BLOCK") {
        ev.kind = Ev::Block;
        if (!needArgs(2))
            return false;
        ev.b = w[2] == "ECU" ? 0 : w[2] == "TESTER" ? 1 : -1;
        ev.a = decimal(w[3], 65535);
        if (ev.b < 0 || ev.a < 0)
            *why = QStringLiteral("bad block \"%1 %2\"").arg(QString::fromLatin1(w[2]), QString::fromLatin1(w[3]));
        return ev.b >= 0 && ev.a >= 0;
    }
    *skip = true; // a later version's event
    return true;
}

bool parseHeader(const QByteArray &line, ReplayScript *out, QString *why)
{
    const QList<QByteArray> w = line.split(' ');
    if (w[0] != "KALVERIN-LINK-TRACE" || w.size() < 2) {
        *why = QStringLiteral("not a link trace");
        return false;
    }
    if (w[1] != "1") {
        *why = QStringLiteral("trace format version \"%1\" is not known").arg(QString::fromLatin1(w[1]));
        return false;
    }
    for (int i = 2; i < w.size(); ++i) {
        const int eq = int(w[i].indexOf('='));
        if (eq <= 0) {
            *why = QStringLiteral("bad header field \"%1\"").arg(QString::fromLatin1(w[i]));
            return false;
        }
        const QByteArray key = w[i].left(eq), value = w[i].mid(eq + 1);
        if (key == "ecu") {
            if (value == "ML4.1")
                out->ecu = EcuML41;
            else if (value == "M1.5")
                out->ecu = EcuM15;
            else if (value == "none")
                out->ecu = EcuNone;
            else {
                *why = QStringLiteral("bad ECU type \"%1\"").arg(QString::fromLatin1(value));
                return false;
            }
        } else if (key == "baud") {
            out->baud = decimal(value, 65535);
            if (out->baud < 0) {
                *why = QStringLiteral("bad rate \"%1\"").arg(QString::fromLatin1(value));
                return false;
            }
        }
    }
    return true;
}

// Walks the events and keeps the ECU's side.
class Builder {
public:
    explicit Builder(ReplayScript &s) : s_(s), ecuBaud_(s.ecu == EcuNone ? 0 : s.ecu == EcuM15 ? kBaudM15 : kBaudML41) {}

    void take(const Event &e)
    {
        switch (e.kind) {
        case Ev::Open: openBaud_ = e.a; break;
        case Ev::Purge:
            endDialogue();
            wake_ = -1;
            if (ecuBaud_ > 0 && openBaud_ == ecuBaud_) {
                s_.wakes.emplace_back();
                wake_ = int(s_.wakes.size()) - 1;
                afterComplement_ = false;
            }
            break;
        case Ev::Close: endDialogue(); wake_ = -1; break;
        case Ev::Lost: endDialogue(); break;
        case Ev::Fail: endDialogue(); wake_ = -1; break;
        case Ev::Mark:
            if (e.a == MarkSync && wake_ >= 0)
                s_.wakes[std::size_t(wake_)].observed = true;
            if (e.a == MarkDialogue && wake_ >= 0) {
                s_.wakes[std::size_t(wake_)].complete = true;
                wake_ = -1;
                inDialogue_ = true;
                ++s_.sessions;
                ecuNo_ = testerNo_ = 0;
                prevEcu_.clear();
                request_.clear();
                cur_ = Cur::None;
            }
            break;
        case Ev::Block:
            if (!inDialogue_)
                break;
            finishBlock();
            if (e.b == 0) {
                cur_ = Cur::Ecu;
                ++ecuNo_;
                ecu_ = {};
            } else {
                cur_ = Cur::Tester;
                ++testerNo_;
                tester_.clear();
            }
            break;
        case Ev::RX:
            if (inDialogue_) {
                if (cur_ == Cur::Ecu) {
                    push(ecu_, e);
                    const Bytes &b = ecu_.bytes;
                    if (b[0] >= 3 && b[0] <= kMaxBlockLength && int(b.size()) == b[0] + 1)
                        finishBlock();
                }
            } else if (wake_ >= 0) {
                ReplayWake &w = s_.wakes[std::size_t(wake_)];
                w.observed = true;
                push(afterComplement_ ? w.second : w.first, e);
            }
            break;
        case Ev::TC:
            if (!inDialogue_ && wake_ >= 0)
                afterComplement_ = true;
            break;
        case Ev::TX:
            if (inDialogue_ && cur_ == Cur::Tester) {
                tester_.push_back(std::uint8_t(e.a));
                if (tester_[0] >= 3 && int(tester_.size()) == tester_[0] + 1)
                    request_ = tester_; // whole: its answer comes next
            }
            break;
        case Ev::RC:
            if (inDialogue_ && cur_ == Cur::Tester && !tester_.empty()) {
                complementGaps_.push_back(gap(e.us));
                if (e.b >= 0)
                    fault(ReplayTesterFault::WrongComplement, e.a);
            }
            break;
        case Ev::EC:
            if (inDialogue_ && cur_ == Cur::Tester && !tester_.empty() && e.b >= 0) {
                // The ECU's complement read in the echo's place: the echo was missing.
                if (e.a == (~e.b & 0xFF))
                    fault(ReplayTesterFault::NoEcho, 0);
                else
                    fault(ReplayTesterFault::WrongEcho, e.a);
            }
            break;
        case Ev::Timeout:
            if (inDialogue_) {
                if (e.a == RoleRX && cur_ == Cur::Ecu)
                    cut();
                else if (cur_ == Cur::Tester && !tester_.empty() && (e.a == RoleRC || e.a == RoleEC))
                    fault(e.a == RoleRC ? ReplayTesterFault::NoComplement : ReplayTesterFault::NoEcho, 0);
            } else if (wake_ >= 0 && e.a == RoleRX) {
                s_.wakes[std::size_t(wake_)].observed = true;
            }
            break;
        default: break;
        }
        switch (e.kind) {
        case Ev::TX: case Ev::TC: case Ev::RX: case Ev::RC: case Ev::EC: case Ev::RA: case Ev::TA:
        case Ev::Break: case Ev::Open: case Ev::Purge:
            lastLineUs_ = e.us;
            break;
        default: break;
        }
    }

    void finish()
    {
        endDialogue();
        if (!complementGaps_.empty()) {
            auto mid = complementGaps_.begin() + std::ptrdiff_t(complementGaps_.size() / 2);
            std::nth_element(complementGaps_.begin(), mid, complementGaps_.end());
            s_.complementGapMs = *mid;
        } else {
            s_.complementGapMs = -1;
        }
    }

private:
    enum class Cur { None, Ecu, Tester };

    double gap(qint64 us) const
    {
        const double wire = openBaud_ > 0 ? 10'000.0 / openBaud_ : 0.0;
        return std::max(0.0, double(us - lastLineUs_) / 1000.0 - wire);
    }
    void push(ReplayBytes &to, const Event &e)
    {
        to.bytes.push_back(std::uint8_t(e.a));
        to.gapsMs.push_back(gap(e.us));
    }
    void fault(ReplayTesterFault::Kind kind, int byte)
    {
        s_.testerFaults.push_back({s_.sessions, testerNo_, int(tester_.size()) - 1, kind, std::uint8_t(byte)});
    }
    void cut()
    {
        s_.cuts.push_back({s_.sessions, ecuNo_, ecu_});
        cur_ = Cur::None;
    }
    // A whole ECU block becomes an answer.  One whose length byte no block
    // can have is where the tester gave up, whatever ended it in the trace
    // (the close and LOST come after a purge): played as recorded, then
    // silence.  Anything else cut short by the tester itself (stopped, port
    // gone) tells nothing about the ECU.
    void finishBlock()
    {
        if (cur_ == Cur::Ecu) {
            const Bytes &b = ecu_.bytes;
            if (!b.empty() && b[0] >= 3 && b[0] <= kMaxBlockLength && int(b.size()) == b[0] + 1) {
                const int idx = int(s_.answers.size());
                s_.answers.push_back(ecu_);
                for (int level = 0; level < kReplayKeyLevels; ++level)
                    s_.byKey[replayKey(level, prevEcu_, request_)].push_back(idx);
                prevEcu_ = b;
                request_.clear();
            } else if (!b.empty() && b[0] > kMaxBlockLength) {
                cut();
            }
        }
        cur_ = Cur::None;
    }
    void endDialogue()
    {
        finishBlock();
        inDialogue_ = false;
    }

    ReplayScript &s_;
    const int ecuBaud_;
    int openBaud_ = 0;
    qint64 lastLineUs_ = 0;
    int wake_ = -1;
    bool afterComplement_ = false;
    bool inDialogue_ = false;
    int ecuNo_ = 0, testerNo_ = 0;
    Cur cur_ = Cur::None;
    ReplayBytes ecu_;
    Bytes tester_, prevEcu_, request_;
    std::vector<double> complementGaps_;
};

} // namespace

QByteArray replayKey(int level, const std::vector<std::uint8_t> &prev, const std::vector<std::uint8_t> &request)
{
    // Title and data: from position 2 up to the end byte.
    auto body = [](const Bytes &b) {
        return b.size() < 4 ? QByteArray() : QByteArray(reinterpret_cast<const char *>(b.data()) + 2, qsizetype(b.size()) - 3);
    };
    QByteArray key = QByteArray::number(level) + ':';
    if (level == 0)
        key += body(prev).toHex();
    else if (level == 1)
        key += prev.size() > 2 ? QByteArray::number(prev[2], 16) : QByteArray("-");
    return key + '|' + body(request).toHex();
}

bool parseReplayTrace(const QByteArray &text, ReplayScript *out, QString *error)
{
    ReplayScript s;
    const QList<QByteArray> lines = text.split('\n');
    auto fail = [&](int line, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return false;
    };
    QString why;
    if (lines.isEmpty() || !parseHeader(lines[0].trimmed(), &s, &why))
        return fail(1, why.isEmpty() ? QStringLiteral("not a link trace") : why);

    Builder builder(s);
    qint64 lastUs = 0;
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> w = line.split(' ');
        if (w.size() < 2 || std::any_of(w.begin(), w.end(), [](const QByteArray &x) { return x.isEmpty(); }))
            return fail(i + 1, QStringLiteral("expected \"<time> <EVENT> [arguments]\" separated by single spaces"));
        Event ev;
        ev.line = i + 1;
        bool ok = false;
        ev.us = w[0].toLongLong(&ok);
        if (!ok || ev.us < 0 || !std::all_of(w[0].begin(), w[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(i + 1, QStringLiteral("bad time \"%1\"").arg(QString::fromLatin1(w[0])));
        if (ev.us < lastUs)
            return fail(i + 1, QStringLiteral("time %1 goes back (after %2)").arg(ev.us).arg(lastUs));
        lastUs = ev.us;
        bool skip = false;
        if (!parseEvent(w, ev, &why, &skip))
            return fail(i + 1, why);
        if (!skip)
            builder.take(ev);
    }
    builder.finish();
    if (out)
        *out = std::move(s);
    return true;
}

bool loadReplayTrace(const QString &path, ReplayScript *out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return parseReplayTrace(f.readAll(), out, error);
}

} // namespace kalverin::emu
