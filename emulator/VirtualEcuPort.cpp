#include "VirtualEcuPort.h"

#include "InProcessLine.h"

#ifndef _WIN32
#include "PtyEcuServer.h"

#include <pthread.h>
#include <sched.h>
#endif

namespace kalverin {

#ifndef _WIN32

VirtualEcuPort::VirtualEcuPort(emu::EmuConfig config)
    : server_(std::make_unique<emu::PtyEcuServer>(std::move(config)))
{
    if (!server_->open(&error_)) {
        error_ = QStringLiteral("Virtual ECU: %1").arg(error_);
        return;
    }
    thread_ = std::thread([s = server_.get()] {
        // A new thread takes over the policy of the thread that made it:
        // made by the tester's real-time connection worker, the emulator
        // would run at the worker's priority and compete with it for the
        // core.  It starts as an ordinary thread (a paced server raises
        // itself in run()).
        sched_param sp{};
        sp.sched_priority = 0;
        ::pthread_setschedparam(::pthread_self(), SCHED_OTHER, &sp);
        // Named so that a profile or /proc tells it from the tester's own.
        ::pthread_setname_np(::pthread_self(), "kalverin-vecu");
        s->run();
    });
}

VirtualEcuPort::~VirtualEcuPort()
{
    std::lock_guard lock(unplugMutex_);
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset(); // closes the master and the stop descriptor
}

QString VirtualEcuPort::devicePath() const
{
    std::lock_guard lock(unplugMutex_);
    if (!thread_.joinable())
        return QString();
    // A copy of its own: the string goes to the connection worker, and
    // unplug() drops ours on another thread.
    const QString path = server_->slavePath();
    return QString(path.constData(), path.size());
}

std::shared_ptr<emu::EcuEmulator> VirtualEcuPort::emulator() const
{
    std::lock_guard lock(unplugMutex_);
    return thread_.joinable() ? server_->sharedEmulator() : nullptr;
}

emu::PaceStats VirtualEcuPort::paceStats() const { return server_->paceStats(); }

void VirtualEcuPort::unplug()
{
    std::lock_guard lock(unplugMutex_);
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_->closeLine();
}
#endif

bool virtualEcuFastRequested()
{
    return qgetenv("KALVERIN_VIRTUAL_ECU").trimmed().toLower() == "fast";
}

emu::EmuConfig offeredVirtualEcuConfig(int ecuType)
{
    emu::EmuConfig c = emu::defaultConfig(ecuType == 1 ? EcuM15 : EcuML41);
    // The car drives the tour: a new user trying the guided checks meets
    // each one's conditions within a few minutes, whichever they start.
    emu::useTour(c.engine);
    if (!virtualEcuFastRequested()) {
        c.realtime = true;
        c.idleTimeoutMs = 1100.0; // as a real unit, and as kalverin-ecusim --realtime
    }
    return c;
}

PortEndpointFactory virtualEcuFactory(int ecuType)
{
    return virtualEcuFactory(offeredVirtualEcuConfig(ecuType));
}

PortEndpointFactory virtualEcuFactory(emu::EmuConfig config,
                                      std::function<void(std::shared_ptr<emu::EcuEmulator>)> created)
{
    // Windows has no pseudo-terminals: there the emulator sits behind a
    // line in the process (elsewhere too on request, to test that road).
#ifdef _WIN32
    const bool inProcess = true;
#else
    const bool inProcess = qgetenv("KALVERIN_VIRTUAL_LINE").trimmed().toLower() == "inprocess";
#endif
    if (inProcess) {
        return [config = std::move(config), created = std::move(created)]() -> std::unique_ptr<PortEndpoint> {
            auto port = std::make_unique<emu::InProcessEcuPort>(
                config, QString::fromLatin1(config.ecu == EcuM15 ? "virtual:m15" : "virtual:ml41"));
            if (created)
                created(port->emulator());
            return port;
        };
    }
#ifdef _WIN32
    return {};
#else
    return [config = std::move(config), created = std::move(created)]() -> std::unique_ptr<PortEndpoint> {
        auto port = std::make_unique<VirtualEcuPort>(config);
        if (created && port->emulator())
            created(port->emulator());
        return port;
    };
#endif
}

} // namespace kalverin
