// Shared pieces of the end-to-end suites: the real main window with its
// settings in a temporary folder, optionally wired to an in-process virtual
// ECU through an EmuHandle, and a driver for the modal dialogs its buttons
// open.
#pragma once

#include "../mainwindow/WindowTestEnv.h"

#include "EcuEmulator.h"
#include "EmuConfig.h"
#include "QueryCatalogue.h"
#include "TFormMain.h"
#include "VirtualEcuHandle.h"
#include "VirtualEcuPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace integ {

// A shown main window; with a handle, every connect goes to a virtual ECU
// made from cfg whatever the port setting says.
// asCar: the emulator stands in for a car on an adapter (the window does
// not know it as a virtual ECU), as the database export needs.
inline std::unique_ptr<kalverin::TFormMain> makeWindow(kalverin::EmuHandle *handle,
                                                        kalverin::emu::EmuConfig cfg
                                                        = kalverin::emu::defaultConfig(kalverin::EcuML41),
                                                        bool asCar = false)
{
    using namespace kalverin;
    auto w = std::make_unique<TFormMain>();
    if (handle) {
        w->setEndpointChooser([handle, cfg, asCar](int, bool *isVirtual, QString *) {
            *isVirtual = !asCar;
            return handle->factory(cfg);
        });
    }
    w->resize(900, 700);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

// Runs `act` on the modal dialog named `name` once it is up (polled from the
// event loop the dialog's exec() runs).  Whatever `act` does, the dialog is
// rejected after a generous limit so that a failing step cannot hang the
// suite; `seen` tells afterwards whether the dialog came up at all.
class ModalDriver {
public:
    ModalDriver(QString name, std::function<void(QDialog *)> act) : name_(std::move(name)), act_(std::move(act))
    {
        poll();
    }
    bool seen() const { return seen_; }
    bool timedOut() const { return timedOut_; }

private:
    void poll()
    {
        QTimer::singleShot(20, ctx_.get(), [this] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (d && d->objectName() == name_ && d->isVisible()) {
                seen_ = true;
                QPointer<QDialog> guard(d);
                act_(d);
                if (guard && guard->isVisible()) {
                    // Still open: give it a last chance, then force it shut.
                    QTimer::singleShot(20000, ctx_.get(), [this, guard] {
                        if (guard && guard->isVisible()) {
                            timedOut_ = true;
                            guard->reject();
                        }
                    });
                }
                return;
            }
            if (++tries_ < 1000)
                poll();
        });
    }

    // Timers die with the driver.
    std::unique_ptr<QObject> ctx_ = std::make_unique<QObject>();
    QString name_;
    std::function<void(QDialog *)> act_;
    bool seen_ = false;
    bool timedOut_ = false;
    int tries_ = 0;
};

template <class T> T *child(QWidget *w, const char *name)
{
    return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace integ
