// The in-process virtual ECU as the live suites use it: the emulator of the
// newest connection within the test's reach, and the connect every live
// case starts with, for the session alone and for the main window.
#pragma once

#include "EcuEmulator.h"
#include "EmuConfig.h"
#include "Session.h"
#include "VirtualEcuPort.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <mutex>

namespace kalverin {

// How long a connect to the virtual ECU may take up to a complete
// identification; generous for a loaded machine.
constexpr int kConnectMs = 30000;

// Keeps the emulator of the newest virtual connection.  The connection's
// thread makes the emulator, the test reads it, hence the mutex.
class EmuHandle {
public:
    std::shared_ptr<emu::EcuEmulator> get()
    {
        std::lock_guard l(m_);
        return emu_;
    }
    void set(std::shared_ptr<emu::EcuEmulator> e)
    {
        std::lock_guard l(m_);
        emu_ = std::move(e);
    }
    // Virtual ports made from cfg whose emulators land here.  The handle
    // must outlive every connect made with it.
    PortEndpointFactory factory(emu::EmuConfig cfg)
    {
        return virtualEcuFactory(std::move(cfg), [this](std::shared_ptr<emu::EcuEmulator> e) { set(std::move(e)); });
    }

private:
    std::mutex m_;
    std::shared_ptr<emu::EcuEmulator> emu_;
};

// Connects the session to f and waits for the complete identification.
inline bool connectAndIdentify(Session &s, PortEndpointFactory f, int timeoutMs = kConnectMs)
{
    QSignalSpy ident(&s, &Session::identificationCompleted);
    if (!s.connectTo(std::move(f), true)) {
        qWarning("the session refused the connect");
        return false;
    }
    if (!ident.wait(timeoutMs)) {
        qWarning("no identification within %d ms", timeoutMs);
        return false;
    }
    return s.isConnected();
}

} // namespace kalverin

// Suites that link the window get its overload; the session's suite does
// not see the window's headers.
#if __has_include("TFormMain.h")
#include "TFormMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kalverin {

// Clicks connect and waits until the identification is complete and shown:
// the interpreter unlocks the tabs before the window has handled the queued
// updates of the boxes, so the ECU name box is waited for as well.  On a
// timeout the window's info line is logged, so the failure says why.
inline bool connectAndIdentify(TFormMain &w, int timeoutMs = kConnectMs)
{
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btConn")), Qt::LeftButton);
    auto *ecu = w.findChild<QLineEdit *>(QStringLiteral("edECU"));
    if (QTest::qWaitFor([&] { return w.isConnected() && w.session().tabChangeAllowed() && !ecu->text().isEmpty(); },
                        timeoutMs))
        return true;
    const auto *info = w.findChild<QLabel *>(QStringLiteral("lInfo"));
    qWarning("not identified within %d ms: connected %d, tabs unlocked %d; info line '%s'", timeoutMs,
             int(w.isConnected()), int(w.session().tabChangeAllowed()), info ? qPrintable(info->text()) : "");
    return false;
}

} // namespace kalverin
#endif
