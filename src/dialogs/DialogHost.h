// What the four tester dialogs (parameter set, settings, additional
// parameters, actuators) need of the main window.  The window implements
// this interface; the dialogs never reach into the window otherwise, so a
// test can stand in for the window with an object that keeps real state.
//
// Everything here is called on the window thread.
#pragma once


#include "InterpretTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSettings;
class QWidget;

namespace kalverin {

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // ---- language
    // The current interface language.
    virtual Lang interfaceLanguage() const = 0;
    // Sets the interface language and applies it to the whole program at
    // once (ChangeIFace: captions, hints, shared texts, help file, fault
    // descriptions).
    virtual void changeInterfaceLanguage(Lang lang) = 0;

    // ---- stored settings
    // The settings store ("COMPort", "IFace", "DetermType", "AxisY",
    // "PortPath" and the thirteen parameter flags, at the top level of the
    // store).  Booleans are written as 0 / 1.
    virtual QSettings &settings() = 0;

    // ---- ECU type
    // Result of the last connection attempt: 0 ML4.1, 1 M1.5, 2 none
    // (0 before the first attempt).
    virtual int detectedEcuType() const = 0;
    // The type the next connection attempt looks for: 0 ML4.1, 1 M1.5,
    // 2 Auto.
    virtual int ecuTypeSetting() const = 0;
    virtual void setEcuTypeSetting(int setting) = 0;

    // ---- switch states and actuators (the session's actions)
    // The switch-state queries join the live ones / leave again (those the
    // live display needs stay).
    virtual void startSwitchReading() = 0;
    virtual void stopSwitchReading() = 0;
    // Item 0 injector, 1 adsorber, 2 idle air control: a running display
    // stops, then only the actuator query and the acknowledge go out.
    // False when the ECU has no such actuator (nothing is switched).
    virtual bool actuatorOn(int item) = 0;
    // Every actuator query goes; the ECU's answer to the query after it
    // confirms the actuator is off.
    virtual void actuatorOff() = 0;
    virtual bool isActuatorOn() const = 0;
    // Off was asked and the ECU has not answered the query after it yet.
    virtual bool isActuatorOffPending() const = 0;
    // The block dialogue with an ECU runs: without it nothing asked
    // reaches an ECU and nothing shown of one is confirmed.
    virtual bool linkUp() const = 0;
    // The last link ended without the user asking for it (until the next
    // connection).
    virtual bool linkLost() const = 0;

    // ---- live display
    // Whether Play is down (live display running).
    virtual bool isPlaying() const = 0;
    // The Stop action: empties the list, adds qAck, hands it over; shows
    // Stop down and Play up.
    virtual void stopPlaying() = 0;
    // The Play action, with Play shown down.
    virtual void startPlaying() = 0;

    // ---- selected parameters and plot strips
    // Codes (0..12) of SelectedParams, in list order.
    virtual QList<int> selectedParamCodes() const = 0;
    // Empties SelectedParams, then binds the parameter of each code, in the
    // given order, to the next free strip (AddSelectedParam).
    virtual void rebuildSelectedParams(const QList<int> &codes) = 0;
    // Lays the strips out over the plot area: n = number of selected
    // parameters, each strip height = plot area height / n, the rest hidden.
    virtual void layoutStrips() = 0;
    // The next completed sweep gets sample number 51 again.
    virtual void resetSampleIndex() = 0;
    // Shows (true) or hides the tick labels of the value axis of all seven
    // plots.
    virtual void setValueAxisLabelsVisible(bool visible) = 0;

    // ---- ports
    // Captions of the ports the settings dialog lists, in the order whose
    // positions "COMPort" stores: the virtual ECUs, the detected ports
    // sorted by name as text, and typedPath last when it is not empty
    // (see buildPortList in PortList.h).
    virtual QStringList portCaptions(const QString &typedPath) const = 0;

    // Whether the session holds this device now (a link runs on it).
    virtual bool portInUse(const QString &device) const = 0;

    // ---- help
    // Opens the help window at a topic of the current language.
    virtual void showHelpTopic(int topic) = 0;
};

// Help topics of the dialogs (F1).
namespace helptopic {
constexpr int Settings = 4;
constexpr int Parameters = 8;  // parameter-set and additional-parameters dialogs
constexpr int Actuators = 9;
} // namespace helptopic

// Names of the stored settings the dialogs use.
namespace settingname {
inline constexpr const char *ComPort = "COMPort";
inline constexpr const char *PortPath = "PortPath";
inline constexpr const char *IFace = "IFace";
inline constexpr const char *DetermType = "DetermType";
inline constexpr const char *AxisY = "AxisY";
// Every session kept in the recordings folder, and the folder's limits.
inline constexpr const char *KeepSessions = "KeepSessions";
inline constexpr const char *KeepLimitMB = "KeepLimitMB";
inline constexpr const char *KeepLimitSessions = "KeepLimitSessions";
} // namespace settingname

// Guarded reads of the settings store: a value that is missing or cannot be
// read as its type is replaced by the default, which is written back.
// present (when given) tells whether a usable value was stored.
bool readSettingBool(QSettings &s, const QString &name, bool def, bool *present = nullptr);
int readSettingInt(QSettings &s, const QString &name, int def, bool *present = nullptr);
QString readSettingString(QSettings &s, const QString &name, const QString &def, bool *present = nullptr);
void writeSettingBool(QSettings &s, const QString &name, bool value);

// What a stored value may hold; anything else is garbage, rewritten with
// the default as on a first start.
namespace settingrange {
inline constexpr int ComPortMax = 9999;        // positions in the port list
inline constexpr int DetermTypeMin = 1, DetermTypeMax = 3;
inline constexpr int PortPathMaxLength = 4096;   // PATH_MAX
inline constexpr int IFaceMaxLength = 16;
inline constexpr int KeepLimitMBDefault = 500, KeepLimitMBMin = 1, KeepLimitMBMax = 1024 * 1024;
inline constexpr int KeepLimitSessionsDefault = 1000, KeepLimitSessionsMin = 1, KeepLimitSessionsMax = 1000000;
} // namespace settingrange
// An integer read that also rewrites a number outside lo..hi with def.
int readSettingIntInRange(QSettings &s, const QString &name, int def, int lo, int hi, bool *present = nullptr);
// "PortPath": a device path or a port caption, at most PortPathMaxLength
// characters without control characters; default empty.
QString readSettingPortPath(QSettings &s, bool *present = nullptr);
// "IFace": a short word without control characters; default "RUS".
QString readSettingLanguage(QSettings &s);

// Makes F1 in w open the help topic through host.
void installHelpKey(QWidget *w, DialogHost *host, int topic);
// The dialogs' design font: a narrow sans serif at 11 pixels, the size
// every place and width of the dialogs was laid out for.  A dialog is a
// window of its own and does not take the main window's font.
void applyDesignFont(QWidget *w);
// Centres w on the screen it will appear on.
void centreOnScreen(QWidget *w);

} // namespace kalverin
