#include "ReplayTrace.h"

#include "Block.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>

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

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A word of a line as the reader keeps it: its first kKeep bytes and, when
// it is longer, "..." after them, so that it matches no name, byte or
// number of the format and still shows in a message.  Its length and its
// first '=' count every byte.
class Word {
public:
    static constexpr int kKeep = 64;

    void clear() { size_ = 0, eq_ = -1; }
    void add(char c)
    {
        if (size_ < kKeep)
            text_[size_] = c;
        else if (size_ == kKeep)
            std::memcpy(text_ + kKeep, "...", 3);
        if (c == '=' && eq_ < 0)
            eq_ = size_;
        ++size_;
    }
    // Appends a run of blanks (no '=' in it).
    void add(const Word &blanks)
    {
        for (qint64 i = 0; i < std::min<qint64>(blanks.size_, kKeep); ++i)
            add(blanks.text_[i]);
        if (blanks.size_ > kKeep) { // past kKeep now: only the count changes
            size_ += blanks.size_ - kKeep;
            std::memcpy(text_ + kKeep, "...", 3);
        }
    }
    qint64 size() const { return size_; }
    qint64 eq() const { return eq_; }
    // Valid while the word is unchanged.
    QByteArray view() const { return QByteArray::fromRawData(text_, size_ <= kKeep ? size_ : kKeep + 3); }

private:
    char text_[kKeep + 3]{};
    qint64 size_ = 0;
    qint64 eq_ = -1;
};

// One event line into ev; an empty reason when it is an unknown event.
// words: the line's first ones (up to five, all an event takes); count:
// how many it has.
bool parseEvent(const Word *words, int count, Event &ev, QString *why, bool *skip)
{
    *skip = false;
    QByteArray w[5];
    for (int i = 0; i < std::min(count, 5); ++i)
        w[i] = words[i].view();
    const QByteArray &name = w[1];
    const int args = count - 2;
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

// Word n of the header line; false with a reason for a word that cannot be.
bool headerWord(qint64 n, const Word &word, ReplayScript *out, QString *why)
{
    const QByteArray w = word.view();
    if (n == 0) {
        if (w != "KALVERIN-LINK-TRACE")
            *why = QStringLiteral("not a link trace");
        return why->isEmpty();
    }
    if (n == 1) {
        if (w != "1")
            *why = QStringLiteral("trace format version \"%1\" is not known").arg(QString::fromLatin1(w));
        return why->isEmpty();
    }
    const qint64 eq = word.eq();
    if (eq <= 0) {
        *why = QStringLiteral("bad header field \"%1\"").arg(QString::fromLatin1(w));
        return false;
    }
    if (eq >= Word::kKeep)
        return true; // a key longer than any known
    const QByteArray key = w.left(eq), value = w.mid(eq + 1);
    if (key == "ecu") {
        if (value == "ML4.1")
            out->ecu = EcuML41;
        else if (value == "M1.5")
            out->ecu = EcuM15;
        else if (value == "none")
            out->ecu = EcuNone;
        else
            *why = QStringLiteral("bad ECU type \"%1\"").arg(QString::fromLatin1(value));
    } else if (key == "baud") {
        out->baud = decimal(value, 65535);
        if (out->baud < 0)
            *why = QStringLiteral("bad rate \"%1\"").arg(QString::fromLatin1(value));
    }
    return why->isEmpty();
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
                const bool ack = request_.size() > 2 && request_[2] == title::Ack;
                for (int level = 0; level < kReplayKeyLevels; ++level)
                    if (level != 1 || ack) // only an acknowledge is looked up after a block's title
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

namespace {

// Reads a trace as it comes, a piece at a time, and never holds a line
// whole: what it costs is what the replay keeps, not the file's size.
// Lines mean what they always did: the header is split at single spaces
// once blanks at its ends are gone; an event line loses one '\r' at its
// end, is skipped when blank or a '#' comment, and is split at single
// spaces.
class Reader {
public:
    explicit Reader(ReplayScript &s) : s_(s) {}

    // False once the trace is refused (error() says why); later input is
    // not looked at.
    bool feed(const char *p, qsizetype n)
    {
        for (qsizetype i = 0; i < n && error_.isEmpty(); ++i) {
            char c = p[i];
            if (comment_) {
                const void *nl = std::memchr(p + i, '\n', std::size_t(n - i));
                if (!nl)
                    break;
                i = static_cast<const char *>(nl) - p;
                c = '\n';
            }
            if (c == '\n') {
                pendingCr_ = false;
                endLine();
                continue;
            }
            if (pendingCr_) {
                pendingCr_ = false;
                put('\r');
            }
            if (c == '\r')
                pendingCr_ = true;
            else
                put(c);
        }
        return error_.isEmpty();
    }

    bool finish()
    {
        if (error_.isEmpty()) {
            pendingCr_ = false;
            endLine();
        }
        if (error_.isEmpty() && builder_)
            builder_->finish();
        return error_.isEmpty();
    }

    const QString &error() const { return error_; }

private:
    void fail(const QString &why) { error_ = QStringLiteral("line %1: %2").arg(line_).arg(why); }

    void put(char c)
    {
        if (line_ == 1) {
            putHeader(c);
            return;
        }
        if (bytes_++ == 0 && c == '#') {
            comment_ = true;
            return;
        }
        if (!isSpace(c))
            blank_ = false;
        if (c == ' ') {
            if (word().size() == 0)
                emptyWord_ = true;
            ++count_;
            word().clear();
        } else if (!(c == '0' && count_ == 0 && word().view() == "0")) {
            // (The time's leading zeros are read as one: they change nothing
            // and may be any number.)
            word().add(c);
        }
    }
    Word &word() { return words_[std::min<qint64>(count_, 5)]; }

    // Blanks are held back until a word's byte follows them, so that those
    // at the line's end can be dropped, like those at its start.  Of a run
    // of them, spaces split words and the rest belong to the words: those
    // before the first space to the word before, those after the last to
    // the word after, and those between the first two make a word of their
    // own, which no header can have.
    void putHeader(char c)
    {
        Word &w = words_[0];
        if (isSpace(c)) {
            if (count_ == 0 && w.size() == 0)
                return; // before the first word
            if (c == ' ') {
                if (spaces_ == 1)
                    between_ = after_;
                after_.clear();
                ++spaces_;
            } else {
                (spaces_ == 0 ? before_ : after_).add(c);
            }
            return;
        }
        if (spaces_ > 0 || before_.size() > 0) {
            w.add(before_);
            if (spaces_ > 0) {
                endHeaderWord(w);
                if (spaces_ > 1)
                    endHeaderWord(between_);
                w.clear();
                w.add(after_);
            }
            spaces_ = 0;
            before_.clear();
            between_.clear();
            after_.clear();
        }
        w.add(c);
    }
    void endHeaderWord(const Word &w)
    {
        QString why;
        if (error_.isEmpty() && !headerWord(count_++, w, &s_, &why))
            fail(why);
    }
    void endHeader()
    {
        if (count_ > 0 || words_[0].size() > 0)
            endHeaderWord(words_[0]); // the blanks after it are dropped
        if (error_.isEmpty() && count_ < 2)
            fail(QStringLiteral("not a link trace"));
        if (error_.isEmpty())
            builder_.emplace(s_);
    }

    void endLine()
    {
        if (line_ == 1)
            endHeader();
        else if (!comment_)
            endEvent();
        ++line_;
        bytes_ = 0;
        count_ = 0;
        words_[0].clear();
        blank_ = true;
        emptyWord_ = false;
        comment_ = false;
    }

    void endEvent()
    {
        if (word().size() == 0)
            emptyWord_ = true;
        const int count = int(std::min<qint64>(count_ + 1, 1000)); // beyond five, only "too many" matters
        if (blank_)
            return;
        if (count < 2 || emptyWord_)
            return fail(QStringLiteral("expected \"<time> <EVENT> [arguments]\" separated by single spaces"));
        const QByteArray time = words_[0].view();
        Event ev;
        ev.line = int(std::min<qint64>(line_, INT_MAX));
        bool ok = false;
        ev.us = time.toLongLong(&ok);
        if (!ok || ev.us < 0 || !std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(QStringLiteral("bad time \"%1\"").arg(QString::fromLatin1(time)));
        if (ev.us < lastUs_)
            return fail(QStringLiteral("time %1 goes back (after %2)").arg(ev.us).arg(lastUs_));
        lastUs_ = ev.us;
        QString why;
        bool skip = false;
        if (!parseEvent(words_, count, ev, &why, &skip))
            return fail(why);
        if (!skip && builder_)
            builder_->take(ev);
    }

    ReplayScript &s_;
    std::optional<Builder> builder_; // once the header is read
    QString error_;
    qint64 line_ = 1;
    qint64 bytes_ = 0;     // of the current line
    bool pendingCr_ = false;
    bool comment_ = false;
    bool blank_ = true;
    bool emptyWord_ = false;
    qint64 count_ = 0;     // words ended (spaces seen, in an event line)
    Word words_[6];        // the first five words; the sixth takes the rest in turn
    qint64 lastUs_ = 0;
    // The header's held-back blanks.
    int spaces_ = 0;
    Word before_, between_, after_;
};

} // namespace

bool parseReplayTrace(const QByteArray &text, ReplayScript *out, QString *error)
{
    ReplayScript s;
    Reader reader(s);
    if (!reader.feed(text.constData(), text.size()) || !reader.finish()) {
        if (error)
            *error = reader.error();
        return false;
    }
    if (out)
        *out = std::move(s);
    return true;
}

bool loadReplayTrace(const QString &path, ReplayScript *out, QString *error)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto tooLarge = [&](qint64 bytes) {
        const qint64 mib = qint64(1) << 20;
        return refuse(QStringLiteral("trace too large: %1 bytes (%2 MiB), at most %3 MiB")
                          .arg(bytes).arg((bytes + mib - 1) / mib).arg(kMaxReplayTraceBytes / mib));
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(f.errorString());
    if (!f.isSequential() && f.size() > kMaxReplayTraceBytes)
        return tooLarge(f.size());
    ReplayScript s;
    Reader reader(s);
    std::vector<char> buffer(std::size_t(1) << 20);
    qint64 total = 0;
    for (;;) {
        const qint64 n = f.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return refuse(f.errorString());
        if (n == 0)
            break;
        total += n;
        if (total > kMaxReplayTraceBytes) // grown since, or a pipe
            return tooLarge(total);
        if (!reader.feed(buffer.data(), n))
            return refuse(reader.error());
    }
    if (!reader.finish())
        return refuse(reader.error());
    if (out)
        *out = std::move(s);
    return true;
}

} // namespace kalverin::emu
