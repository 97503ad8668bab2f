// The serial line as the link sees it: 8N1, no flow control, reads and
// writes of a few bytes with fixed time-outs, purge, DTR and break.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kalverin {

// A port failure other than a time-out (device unplugged, I/O error).
// It ends the connection worker.
class SerialLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the next reads and writes carry, and where the exchange stands.  A
// plain line ignores these; a tracing line records them with the bytes.
enum class ByteRole : std::uint8_t {
    Any = 0,
    EcuByte,          // a byte of the ECU's block, the sync or a key byte
    EcuComplement,    // the ECU's complement of our byte
    Echo,             // our own byte coming back on the single wire
    TesterByte,       // a byte of our block
    TesterComplement, // our complement of the ECU's byte
};
enum class LineMark : std::uint8_t {
    EcuBlock = 0,  // an ECU block begins
    TesterBlock,   // one of our blocks begins
    WakeUp,        // the wake-up pattern begins
    Sync,          // the sync byte is awaited
    KeyBytes,      // the key-byte exchange begins
    Dialogue,      // the block dialogue begins
};

class SerialLine {
public:
    // A read of n bytes gives up this long after it started.
    static constexpr int kReadTimeoutMs = 500;
    // A write of n bytes gives up after n * 100 ms + 1000 ms.
    static constexpr int kWritePerByteMs = 100;
    static constexpr int kWriteConstantMs = 1000;

    virtual ~SerialLine() = default;

    // Opens the device at the baud rate (8N1, no flow control), purges both
    // buffers and raises DTR.  False on failure; errorString() then keeps
    // the system's reason.
    virtual bool open(const QString &device, int baud) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Reads up to n bytes; returns how many came before the time-out.
    virtual int read(std::uint8_t *buf, int n) = 0;
    // Writes n bytes; returns how many were sent before the time-out.
    virtual int write(const std::uint8_t *buf, int n) = 0;
    // Empties the receive and the transmit buffer.
    virtual void purge() = 0;
    // Holds the transmit line at the space level (true) or releases it.
    virtual void setBreak(bool on) = 0;
    // Same, but says whether the driver took it; errorString() then keeps
    // the reason.  Lines that cannot fail keep this default.
    virtual bool setBreakChecked(bool on)
    {
        setBreak(on);
        return true;
    }
    virtual QString errorString() const = 0;

    // Tells the line what the following reads and writes are for.
    virtual void role(ByteRole) {}
    virtual void mark(LineMark) {}

    bool readByte(std::uint8_t &b) { return read(&b, 1) == 1; }
    void writeByte(std::uint8_t b) { write(&b, 1); }
};

using SerialLineFactory = std::function<std::unique_ptr<SerialLine>()>;

} // namespace kalverin
