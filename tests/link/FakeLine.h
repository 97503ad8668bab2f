// A scripted in-memory serial line that plays the single-wire adapter (the
// echo of every written byte) and an ECU (wake-up answer, key bytes and the
// acknowledged block exchange), and records every call with its time.
#pragma once

#include "SerialLine.h"

#include <chrono>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace kalverin::test {

struct FakeCall {
    enum Op { Open, Close, Read, Write, Purge, BreakOn, BreakOff };
    Op op;
    int value = 0;               // Open: baud; Read: bytes asked
    std::vector<std::uint8_t> data; // Write: bytes; Read: bytes got
    double ms = 0;               // since the fake was made
};

class FakeLine : public SerialLine {
public:
    // The ECU's side of the script.
    std::set<int> answerBauds;            // baud rates at which it answers a wake-up
    std::set<int> refuseOpenBauds;        // opens at these rates fail
    QString refuseReason = QStringLiteral("Permission denied");
    std::uint8_t syncByte = 0x55;
    std::vector<std::uint8_t> keyBytes{0x0A, 0x8A};
    std::vector<std::vector<std::uint8_t>> blocks; // blocks it sends, in turn
    int silentAfterBytes = -1; // in the last block, go silent after this many bytes
    // Reads throw SerialLineError once the tester has sent this many blocks.
    int failAfterTesterBlocks = -1;
    // The adapter echoes every written byte (a single-wire adapter with power).
    bool echo = true;
    // The driver refuses the break condition with this reason (empty: takes it).
    QString refuseBreak;
    // Called (on the line's thread) with every complete block the tester
    // sent and its index.
    std::function<void(int, const std::vector<std::uint8_t> &)> onTesterBlock;

    std::vector<std::vector<std::uint8_t>> testerBlocks() const
    {
        std::lock_guard<std::mutex> l(m_);
        return received_;
    }
    std::vector<FakeCall> calls() const
    {
        std::lock_guard<std::mutex> l(m_);
        return calls_;
    }

    bool open(const QString &, int baud) override
    {
        std::lock_guard<std::mutex> l(m_);
        log(FakeCall::Open, baud);
        if (refuseOpenBauds.count(baud)) {
            error_ = refuseReason;
            return false;
        }
        open_ = true;
        baud_ = baud;
        breakSeen_ = false;
        rx_.clear();
        state_ = Idle;
        return true;
    }
    void close() override
    {
        std::lock_guard<std::mutex> l(m_);
        log(FakeCall::Close, 0);
        open_ = false;
        rx_.clear();
        state_ = Idle;
    }
    bool isOpen() const override
    {
        std::lock_guard<std::mutex> l(m_);
        return open_;
    }
    int read(std::uint8_t *buf, int n) override
    {
        std::lock_guard<std::mutex> l(m_);
        if (failAfterTesterBlocks >= 0 && int(received_.size()) >= failAfterTesterBlocks)
            throw SerialLineError("Input/output error");
        int got = 0;
        while (got < n && !rx_.empty()) {
            buf[got++] = rx_.front();
            rx_.pop_front();
        }
        log(FakeCall::Read, n, std::vector<std::uint8_t>(buf, buf + got));
        return got;
    }
    int write(const std::uint8_t *buf, int n) override
    {
        std::vector<std::vector<std::uint8_t>> done;
        {
            std::lock_guard<std::mutex> l(m_);
            log(FakeCall::Write, n, std::vector<std::uint8_t>(buf, buf + n));
            if (!open_)
                return 0;
            for (int i = 0; i < n; ++i)
                onByte(buf[i], done);
        }
        // The hook runs outside the lock: it may hand over queries.
        for (const auto &b : done) {
            if (onTesterBlock)
                onTesterBlock(testerCount_++, b);
        }
        return n;
    }
    void purge() override
    {
        std::lock_guard<std::mutex> l(m_);
        log(FakeCall::Purge, 0);
        rx_.clear();
        // The purge that ends a wake-up pattern: the ECU answers.
        if (open_ && breakSeen_ && state_ == Idle && answerBauds.count(baud_)) {
            rx_.push_back(syncByte);
            keyIndex_ = 0;
            if (keyBytes.empty()) {
                state_ = Silent;
            } else {
                state_ = Keys;
                rx_.push_back(keyBytes[0]);
            }
        }
    }
    void setBreak(bool on) override
    {
        std::lock_guard<std::mutex> l(m_);
        log(on ? FakeCall::BreakOn : FakeCall::BreakOff, 0);
        if (on)
            breakSeen_ = true;
    }
    bool setBreakChecked(bool on) override
    {
        {
            std::lock_guard<std::mutex> l(m_);
            if (!refuseBreak.isEmpty()) {
                log(on ? FakeCall::BreakOn : FakeCall::BreakOff, -1);
                error_ = refuseBreak;
                return false;
            }
        }
        setBreak(on);
        return true;
    }
    QString errorString() const override { return error_; }

    // Forwards to a fake the test keeps, so the connection worker can own
    // its line.
    class Proxy : public SerialLine {
    public:
        explicit Proxy(std::shared_ptr<FakeLine> f) : f_(std::move(f)) {}
        bool open(const QString &d, int baud) override { return f_->open(d, baud); }
        void close() override { f_->close(); }
        bool isOpen() const override { return f_->isOpen(); }
        int read(std::uint8_t *b, int n) override { return f_->read(b, n); }
        int write(const std::uint8_t *b, int n) override { return f_->write(b, n); }
        void purge() override { f_->purge(); }
        void setBreak(bool on) override { f_->setBreak(on); }
        bool setBreakChecked(bool on) override { return f_->setBreakChecked(on); }
        QString errorString() const override { return f_->errorString(); }

    private:
        std::shared_ptr<FakeLine> f_;
    };
    static SerialLineFactory factoryFor(const std::shared_ptr<FakeLine> &f)
    {
        return [f] { return std::make_unique<Proxy>(f); };
    }

    // Puts the ECU straight into block sending, as after the key bytes.
    void startBlocks()
    {
        std::lock_guard<std::mutex> l(m_);
        open_ = true;
        beginBlock();
    }

private:
    enum State { Idle, Keys, Sending, Receiving, Silent };

    void log(FakeCall::Op op, int value, std::vector<std::uint8_t> data = {})
    {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count();
        calls_.push_back({op, value, std::move(data), ms});
    }
    void beginBlock()
    {
        if (blockIndex_ >= blocks.size()) {
            state_ = Silent;
            return;
        }
        cur_ = blocks[blockIndex_++];
        pos_ = 0;
        sent_ = 0;
        state_ = Sending;
        pushBlockByte();
    }
    void pushBlockByte()
    {
        const bool last = blockIndex_ == blocks.size();
        if (last && silentAfterBytes >= 0 && sent_ >= silentAfterBytes) {
            state_ = Silent;
            return;
        }
        if (pos_ < cur_.size()) {
            rx_.push_back(cur_[pos_]);
            ++sent_;
        }
    }
    void onByte(std::uint8_t x, std::vector<std::vector<std::uint8_t>> &done)
    {
        if (echo)
            rx_.push_back(x); // the adapter's echo
        switch (state_) {
        case Keys:
            if (x == static_cast<std::uint8_t>(~keyBytes[keyIndex_])) {
                if (++keyIndex_ < keyBytes.size())
                    rx_.push_back(keyBytes[keyIndex_]);
                else
                    beginBlock();
            }
            break;
        case Sending:
            if (x == static_cast<std::uint8_t>(~cur_[pos_])) {
                ++pos_;
                const std::size_t len = cur_[0];
                pushBlockByte();
                if (pos_ == len && state_ == Sending) {
                    state_ = Receiving;
                    in_.clear();
                }
            }
            break;
        case Receiving:
            in_.push_back(x);
            if (in_.size() <= in_[0])
                rx_.push_back(static_cast<std::uint8_t>(~x));
            if (in_.size() == std::size_t(in_[0]) + 1u) {
                received_.push_back(in_);
                done.push_back(in_);
                beginBlock();
            }
            break;
        default:
            break;
        }
    }

    mutable std::mutex m_;
    std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
    std::vector<FakeCall> calls_;
    std::deque<std::uint8_t> rx_;
    QString error_;
    bool open_ = false;
    bool breakSeen_ = false;
    int baud_ = 0;
    State state_ = Idle;
    std::size_t keyIndex_ = 0;
    std::size_t blockIndex_ = 0;
    std::vector<std::uint8_t> cur_;
    std::size_t pos_ = 0;
    int sent_ = 0;
    std::vector<std::uint8_t> in_;
    std::vector<std::vector<std::uint8_t>> received_;
    int testerCount_ = 0;
};

} // namespace kalverin::test
