// A virtual ECU inside the tester's process: a pseudo-terminal pair whose
// master side is served by the emulator on a thread of its own, so the
// tester opens the slave path with the same serial code as a real adapter.
#pragma once

#include "EcuEmulator.h"
#include "PortEndpoint.h"
#include "PtyEcuServer.h"

#include <functional>
#include <memory>
#include <thread>

namespace kalverin {

class VirtualEcuPort final : public PortEndpoint {
public:
    explicit VirtualEcuPort(emu::EmuConfig config);
    // Stops the emulator thread and closes every descriptor.
    ~VirtualEcuPort() override;
    VirtualEcuPort(const VirtualEcuPort &) = delete;
    VirtualEcuPort &operator=(const VirtualEcuPort &) = delete;

    QString devicePath() const override;
    QString errorString() const override { return error_; }

    // The emulator behind the port (thread-safe observers: faults(),
    // actuators(), eprom(), setSilent() ...); empty if the port failed.
    std::shared_ptr<emu::EcuEmulator> emulator() const;
    emu::PaceStats paceStats() const;

private:
    std::unique_ptr<emu::PtyEcuServer> server_;
    std::thread thread_;
    QString error_;
};

// Makes virtual ports of one type (0 ML4.1, 1 M1.5) with the default
// identification and faults.
PortEndpointFactory virtualEcuFactory(int ecuType);
// Same with a full configuration; created, if given, sees each new
// emulator (on the thread that makes the port).
PortEndpointFactory virtualEcuFactory(
    emu::EmuConfig config,
    std::function<void(std::shared_ptr<emu::EcuEmulator>)> created = {});

} // namespace kalverin
