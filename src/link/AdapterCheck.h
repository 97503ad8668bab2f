// The adapter check: what can be learnt about a serial adapter without an
// ECU.  From sysfs: the USB driver and chip, the FTDI latency timer; from
// the port itself: permission to open it, whether 8861 and 9600 baud are
// taken and what the driver really set, whether our bytes come back as the
// echo, and how long setting and clearing the break takes.  Each finding
// has a verdict and, where something is to be done, what to do: English
// source texts with their figures, put into words of the interface
// language where they are shown (AdapterCheckTexts).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace kalverin {

enum class CheckVerdict : std::uint8_t {
    Ok,      // nothing to do
    Note,    // worth knowing, not a fault (no echo without a car, a pseudo-terminal)
    Warning, // may keep the link from working; the advice says how to mend it
    Problem, // the link cannot work this way
};

// A finding's words: the English source (context "AdapterCheck") and the
// values that fill its %1, %2 ...
struct AdapterText {
    const char *source = nullptr;
    QStringList args;
    bool isEmpty() const { return source == nullptr; }
};

struct AdapterCheckItem {
    // "driver", "latency", "permission", "baud-8861", "baud-9600", "echo", "break"
    QString id;
    CheckVerdict verdict = CheckVerdict::Note;
    AdapterText found;  // what was found
    AdapterText todo;   // what to do; none when nothing
    // Figures for scripts: driver, chip, vendor_id, product_id, latency_ms,
    // baud_asked, baud_set, errno, echoed, set_ms, clear_ms ...
    QVariantMap values;
};

// What sysfs says about a tty.
struct TtySysfsInfo {
    QString name;         // ttyUSB0
    bool known = false;   // the tty is listed under class/tty
    QString driver;       // ftdi_sio, pl2303, ch341-uart, cp210x, cdc_acm, ...
    bool usb = false;     // a USB device was found above the tty
    QString vendorId, productId, product, manufacturer;
    QString latencyPath;  // the FTDI latency_timer file, if any
    int latencyMs = -1;   // its value, -1 when there is none or it cannot be read
};

// The port path's device name (symbolic links such as /dev/serial/by-id/...
// followed) looked up under sysfsRoot ("/sys" on a running system).
TtySysfsInfo inspectTty(const QString &port, const QString &sysfsRoot);

// The driver/chip and latency findings from sysfs alone.
std::vector<AdapterCheckItem> checkSysfs(const TtySysfsInfo &info);

// The permission finding for an open that failed with openErrno (0: it
// succeeded).  group is the device file's group, inGroup whether the user
// is a member.
AdapterCheckItem permissionItem(const QString &port, int openErrno, const QString &group, bool inGroup);

struct AdapterCheckOptions {
    QString port;
    QString sysfsRoot = QStringLiteral("/sys");
    // Open the port and try the rates, the echo and the break.  Sends a few
    // bytes and a short break: only without an ECU that is awake.
    bool probeLine = true;
    // How long to wait for the echo of our bytes.
    int echoWaitMs = 300;
};

std::vector<AdapterCheckItem> checkAdapter(const AdapterCheckOptions &options);

// The worst verdict among the findings.
CheckVerdict worstVerdict(const std::vector<AdapterCheckItem> &items);

// The rate the driver set on an open descriptor (read back with the kernel's
// own call), -1 if it cannot be read.
int readBackBaud(int fd);

} // namespace kalverin
