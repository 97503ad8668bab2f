// Where a connection's serial device comes from.  A real adapter is just a
// device path; a virtual ECU is a pseudo-terminal whose emulator must live
// exactly as long as the connection has the port open.  The connection
// worker makes the endpoint before it opens the port and destroys it after
// it has closed the port, on its own thread.
#pragma once

#include "SerialLine.h"

#include <QString>

#include <functional>
#include <memory>

namespace kalverin {

class PortEndpoint {
public:
    virtual ~PortEndpoint() = default;
    // Device path to open, such as /dev/ttyUSB0 or /dev/pts/7.  Empty when
    // the endpoint could not be made; errorString() then says why.
    virtual QString devicePath() const = 0;
    virtual QString errorString() const { return {}; }
    // A line of the endpoint's own instead of a serial device, for a
    // virtual ECU where the system has no pseudo-terminals; null for a
    // device the connection opens with its usual line.
    virtual std::unique_ptr<SerialLine> makeLine() { return nullptr; }
};

// A plain device path.
class DevicePathEndpoint final : public PortEndpoint {
public:
    explicit DevicePathEndpoint(QString path) : path_(std::move(path)) {}
    QString devicePath() const override { return path_; }

private:
    QString path_;
};

using PortEndpointFactory = std::function<std::unique_ptr<PortEndpoint>()>;

} // namespace kalverin
