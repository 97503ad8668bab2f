#include "VirtualEcuPort.h"

#include "PtyEcuServer.h"

namespace kalverin {

VirtualEcuPort::VirtualEcuPort(emu::EmuConfig config)
    : server_(std::make_unique<emu::PtyEcuServer>(std::move(config)))
{
    if (!server_->open(&error_)) {
        error_ = QStringLiteral("Virtual ECU: %1").arg(error_);
        return;
    }
    thread_ = std::thread([s = server_.get()] { s->run(); });
}

VirtualEcuPort::~VirtualEcuPort()
{
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset(); // closes the master and the stop descriptor
}

QString VirtualEcuPort::devicePath() const
{
    return thread_.joinable() ? server_->slavePath() : QString();
}

std::shared_ptr<emu::EcuEmulator> VirtualEcuPort::emulator() const
{
    return thread_.joinable() ? server_->sharedEmulator() : nullptr;
}

emu::PaceStats VirtualEcuPort::paceStats() const { return server_->paceStats(); }

PortEndpointFactory virtualEcuFactory(int ecuType)
{
    return virtualEcuFactory(emu::defaultConfig(ecuType == 1 ? EcuM15 : EcuML41));
}

PortEndpointFactory virtualEcuFactory(emu::EmuConfig config,
                                      std::function<void(std::shared_ptr<emu::EcuEmulator>)> created)
{
    return [config = std::move(config), created = std::move(created)]() -> std::unique_ptr<PortEndpoint> {
        auto port = std::make_unique<VirtualEcuPort>(config);
        if (created && port->emulator())
            created(port->emulator());
        return port;
    };
}

} // namespace kalverin
