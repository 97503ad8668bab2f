// A virtual ECU without a pseudo-terminal: the emulator sits directly
// behind a SerialLine in the tester's process, with the same wire timing
// as the pseudo-terminal server (each byte ten bit times at the line's
// rate, the adapter's echo, the ECU's own delays).  Windows has no
// pseudo-terminals, so its virtual ECUs take this road; the connection
// still runs its wake-up, key bytes and block dialogue over the line.
#pragma once

#include "EcuEmulator.h"
#include "PortEndpoint.h"
#include "SerialLine.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace kalverin::emu {

class InProcessLine final : public SerialLine {
public:
    explicit InProcessLine(std::shared_ptr<EcuEmulator> emu);
    ~InProcessLine() override;

    bool open(const QString &device, int baud) override;
    void close() override;
    bool isOpen() const override { return open_; }
    int read(std::uint8_t *buf, int n) override;
    int write(const std::uint8_t *buf, int n) override;
    void purge() override;
    // The break cannot be seen on this line, as on a pseudo-terminal: the
    // emulator takes the purge after the wake-up pattern for the wake-up.
    void setBreak(bool) override {}
    QString errorString() const override { return {}; }

private:
    struct Pending {
        std::int64_t dueNs;
        std::uint8_t byte;
    };
    void schedule(std::int64_t lineNs);
    double byteTimeNs() const;

    std::shared_ptr<EcuEmulator> emu_;
    bool open_ = false;
    int baud_ = 0;
    std::deque<Pending> pending_;
    std::int64_t cursorNs_ = 0;       // when our last scheduled byte has left the wire
    std::int64_t rxWireNs_ = 0;       // when the tester's last byte has left the wire
    std::int64_t lastReadNs_ = 0;     // when the tester took our last byte
    std::int64_t lastReadDueNs_ = 0;  // when that byte was due
};

// The endpoint the connection opens: it owns the emulator for the
// connection's lifetime and hands out the line.
class InProcessEcuPort final : public PortEndpoint {
public:
    InProcessEcuPort(EmuConfig config, QString name);
    QString devicePath() const override { return name_; }
    std::unique_ptr<SerialLine> makeLine() override;
    std::shared_ptr<EcuEmulator> emulator() const { return emu_; }

private:
    std::shared_ptr<EcuEmulator> emu_;
    QString name_;
};

} // namespace kalverin::emu
