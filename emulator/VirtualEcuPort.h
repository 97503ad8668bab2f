// A virtual ECU inside the tester's process: a pseudo-terminal pair whose
// master side is served by the emulator on a thread of its own, so the
// tester opens the slave path with the same serial code as a real adapter.
#pragma once

#include "EcuEmulator.h"
#include "PortEndpoint.h"
#include "PtyEcuServer.h"

#include <functional>
#include <memory>
#include <mutex>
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
    // Takes the adapter away under the tester, as when a USB adapter is
    // pulled out: the emulator stops and the master closes, so the open
    // slave hangs up.  Any thread; the port stays an empty shell.
    void unplug();

private:
    std::unique_ptr<emu::PtyEcuServer> server_;
    std::thread thread_;
    mutable std::mutex unplugMutex_; // the thread and the master against unplug()
    QString error_;
};

// The virtual ECU the window offers for a type (0 ML4.1, 1 M1.5): default
// identification and faults, and paced like a car (every byte ten bit times
// at the type's baud rate, the ECU's byte, block and sync delays, a real
// unit's idle timeout), so refresh rates, reports and load are the ones a
// car gives; the car drives the tour (emu::tourDrive()).  Tests and benchmarks that want speed ask for it with the
// environment variable KALVERIN_VIRTUAL_ECU=fast: as fast as the line allows.
emu::EmuConfig offeredVirtualEcuConfig(int ecuType);
// True when KALVERIN_VIRTUAL_ECU=fast is set.
bool virtualEcuFastRequested();
// Makes virtual ports with offeredVirtualEcuConfig(ecuType).
PortEndpointFactory virtualEcuFactory(int ecuType);
// Same with a full configuration; created, if given, sees each new
// emulator (on the thread that makes the port).
PortEndpointFactory virtualEcuFactory(
    emu::EmuConfig config,
    std::function<void(std::shared_ptr<emu::EcuEmulator>)> created = {});

} // namespace kalverin
