// The guided checks' table shared by the session and command-line suites:
// each check with the emulated car that drives it into a good and a bad
// outcome, and what the result must then say.
#pragma once

#include "EmuConfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace kalverin::checktable {

// A figure's expected range.
struct Range {
    // The name looked up with the result's figure(); a row fails when the result has no figure
    // under this key.
    QString key;
    // Both bounds are inclusive. Equal bounds demand an exact value, as with crossings 0 to 0, and
    // 1e9 serves as an open upper bound for counts.
    double lo, hi;
};

// One scenario: a check run against an emulated car set up by these options, and what its result
// must then say. Empty texts or figures mean nothing of that kind is checked beyond the tag.
struct Row {
    // Becomes the data-driven test row's name, so it should say which case failed.
    const char *name;
    // Passed to checkFromName and dereferenced at once, so it must be a name that function knows.
    QString check;              // machine name
    // Chooses "--ecu m15" for EcuM15 and "--ecu ml41" for anything else.
    EcuType ecu;
    // Appended after the --ecu option; a parse error stops the whole run through qFatal.
    QStringList simArgs;        // kalverin-ecusim's options for the car
    // When true, c20neList() is written as BN.lst into a temporary folder that is then loaded;
    // when false, the folder stays empty. Only with the engine known does the idle check compare
    // against 800 ± 80 rpm; "idle, engine not known" therefore ends in [FIGURES].
    bool engineListed;          // BN.lst names the unit's engine a C20NE
    // Compared with the result's tag(); the result's differs() must be true exactly when this is
    // "[DIFFERS]".
    QString tag;
    // Each must be a substring of the result's summary line.
    QStringList texts;          // in the English result
    // Each key must be present in the result and lie within its range.
    QList<Range> figures;
};

// The list file that names the default ML4.1's engine (current folder).
inline QByteArray c20neList() { return "0261200104,Motronic ML4.1,C20NE Cavalier 2.0i\n"; }

// Built afresh on each call in a fixed order, so an index taken from one call picks the same row
// in the next.
inline QList<Row> rows()
{
    // Coolant starts at 85 °C, already above the idle check's 80 °C condition, so the check can
    // begin measuring without waiting for warmth.
    const QStringList warmIdle{"--coolant-start", "85", "--drive", "idle"};
    // Also warm enough for the oxygen check's 70 °C and held at 2000 rpm, inside its 1700 to 2300
    // rpm band.
    const QStringList warm2000{"--coolant-start", "85", "--drive", "2000"};
    // Engine off at an ambient of 10 °C, so coolant and air both read about 10; the sound row
    // therefore expects 8 to 12 °C and a difference within ±2.
    const QStringList coldOff{"--ambient", "10", "--drive", "off"};
    // Phases long enough for the connect and a window of 1.5 s each, with
    // room for a loaded machine.
    const QStringList supply{"--drive", "off:8,idle:5,2000"};
    // Eight seconds at idle give the released step its window before the pedal phase begins.
    const QStringList pedal{"--drive", "idle:8,pedal"};
    // Faults are added by appending options to a preset. For example, warmIdle with "--idle-rpm
    // 1000" should average 960 to 1040 rpm, above 880, the top of 800 ± 80, hence [DIFFERS]. The
    // oxygen rows share one band: a switching signal dips to 379 mV or below and rises to 631 or
    // above, while a stuck one stays between 380 and 630.
    return {
        {"idle, C20NE within", "idle", EcuML41, warmIdle, true, "[AGREES]",
         {"specified idle speed of the C20NE: 800 ± 80 rpm", "the average is within the specified range"},
         {{"rpm_mean", 800, 900}, {"coolant_C", 80, 95}}},
        {"idle, C20NE too fast", "idle", EcuML41, warmIdle + QStringList{"--idle-rpm", "1000"}, true, "[DIFFERS]",
         {"the average is outside the specified range"}, {{"rpm_mean", 960, 1040}}},
        {"idle, engine not known", "idle", EcuML41, warmIdle, false, "[FIGURES]",
         {"no idle speed is known for this engine"}, {{"rpm_mean", 800, 900}}},
        {"o2 switching", "o2", EcuML41, warm2000, false, "[AGREES]", {"the signal left that band"},
         {{"o2_min_mV", 0, 379}, {"o2_max_mV", 631, 1000}, {"crossings", 2, 100}}},
        {"o2 stuck", "o2", EcuM15, warm2000 + QStringList{"--o2", "stuck"}, false, "[DIFFERS]",
         {"fault 13", "the signal stayed within that band"},
         {{"o2_min_mV", 380, 450}, {"o2_max_mV", 450, 630}, {"crossings", 0, 0}}},
        {"o2 lean", "o2", EcuML41, warm2000 + QStringList{"--o2", "lean"}, false, "[DIFFERS]",
         {"fault 44", "the signal stayed below 0.09 V throughout"}, {{"o2_max_mV", 0, 89}}},
        {"coolant agrees with the air", "coolant", EcuML41, coldOff, false, "[FIGURES]",
         {"no verdict on the difference: no published figure says how close coolant and intake air must read",
          "sound sensors differ by a few degrees"},
         {{"coolant_C", 8, 12}, {"air_C", 8, 12}, {"difference_C", -2, 2}}},
        {"coolant reads 25 degrees off", "coolant", EcuM15, coldOff + QStringList{"--coolant-offset", "25"}, false,
         "[FIGURES]", {"no verdict on the difference"}, {{"difference_C", 21, 29}}},
        {"coolant sensor open", "coolant", EcuML41, coldOff + QStringList{"--coolant-sensor", "open"}, false,
         "[DIFFERS]", {"in fault 15's range"}, {{"coolant_C", -40, -36}}},
        {"coolant sensor shorted", "coolant", EcuM15, coldOff + QStringList{"--coolant-sensor", "short"}, false,
         "[DIFFERS]", {"in fault 14's range"}, {{"coolant_C", 180, 200}}},
        {"supply charging", "supply", EcuML41, supply, false, "[AGREES]", {"charging, and below 17 V"},
         {{"off_V", 12.2, 13.0}, {"idle_V", 13.6, 14.4}, {"rpm2000_V", 13.6, 14.4}}},
        {"supply above 17 V", "supply", EcuM15, supply + QStringList{"--charge", "17.3"}, false, "[DIFFERS]",
         {"above 17 V (fault 49's range)"}, {{"max_V", 17.01, 17.5}}},
        {"supply not charging", "supply", EcuML41, supply + QStringList{"--charge", "12.0"}, false, "[DIFFERS]",
         {"not charging"}, {{"idle_V", 11.6, 12.4}}},
        {"throttle switch good", "throttle", EcuM15, pedal, false, "[AGREES]", {"it does both"},
         {{"left_idle_V", 0.45, 5}, {"released_idle", 1, 1e9}, {"pressed_readings", 2, 1e9}, {"pressed_idle", 0, 0}}},
        {"throttle switch good, ML4.1", "throttle", EcuML41, pedal, false, "[AGREES]",
         {"it does both", "as the engine speed showed the pedal"}, {{"pressed_readings", 2, 1e9}, {"rest_readings", 2, 1e9}}},
        {"throttle switch stuck at idle", "throttle", EcuML41, pedal + QStringList{"--throttle-switch", "stuck-idle"},
         false, "[DIFFERS]", {"the pedal was pressed and the switch stayed at IDLE"},
         {{"pressed_readings", 2, 1e9}, {"moved_idle", 1, 1e9}}},
        {"throttle switch never at idle", "throttle", EcuM15, pedal + QStringList{"--throttle-switch", "never-idle"},
         false, "[DIFFERS]", {"the switch never read IDLE: it does not close at IDLE", "at rest IDLE in 0 of"},
         {{"rest_readings", 2, 1e9}, {"rest_idle", 0, 0}}},
    };
}

// What the user left undone: nothing at all, or half of what the check
// asks.  A sound car gives no [DIFFERS] here, nor does a faulty part the
// check could not see at work; each says what was missing.
inline QList<Row> userPartRows()
{
    // Appended after a drive option to fault the switch in rows where the pedal is never moved, so
    // the fault cannot show.
    const QStringList stuck{"--throttle-switch", "stuck-idle"};
    const QStringList never{"--throttle-switch", "never-idle"};
    // No row here expects [DIFFERS], and the suite also asserts that differs() is false. Almost
    // all rows carry no figures. "coolant: stopped but warm" is the exception: coolant starts at
    // 85 °C with the engine off, so the difference it reports is the engine's warmth, 50 to 80 °C.
    return {
        {"idle: engine never started", "idle", EcuML41, {"--drive", "off"}, true, "[NOT MEASURED]",
         {"the engine is not running"}, {}},
        {"idle: engine never warm", "idle", EcuM15, {"--ambient", "5", "--drive", "idle"}, true, "[NOT MEASURED]",
         {"the check needs above 80 °C"}, {}},
        {"o2: warm, left idling", "o2", EcuM15, {"--coolant-start", "85", "--drive", "idle"}, false, "[NOT MEASURED]",
         {"hold 1700 to 2300 rpm"}, {}},
        {"o2: 2000 rpm, engine cold", "o2", EcuML41, {"--ambient", "5", "--drive", "2000"}, false, "[NOT MEASURED]",
         {"the check needs above 70 °C"}, {}},
        {"coolant: engine left running", "coolant", EcuML41, {"--drive", "idle"}, false, "[NOT MEASURED]",
         {"the engine runs"}, {}},
        {"coolant: stopped but warm", "coolant", EcuM15, {"--coolant-start", "85", "--drive", "off"}, false,
         "[FIGURES]", {"no verdict on the difference", "only the engine's warmth"}, {{"difference_C", 50, 80}}},
        {"supply: engine never stopped", "supply", EcuML41, {"--drive", "idle"}, false, "[NOT MEASURED]",
         {"the engine runs"}, {}},
        {"supply: never at 2000 rpm", "supply", EcuM15, {"--drive", "off:6,idle"}, false, "[NOT MEASURED]",
         {"hold 1700 to 2300 rpm"}, {}},
        {"throttle: idling, pedal never moved", "throttle", EcuML41, {"--drive", "idle"}, false, "[NOT MEASURED]",
         {"the pedal was never seen moving"}, {}},
        {"throttle: ignition on, pedal never moved", "throttle", EcuM15, {"--drive", "off"}, false,
         "[NOT MEASURED]", {"the pedal was never seen moving"}, {}},
        {"throttle: pedal held down throughout", "throttle", EcuM15, {"--drive", "2000"}, false, "[NOT MEASURED]",
         {"the pedal was never seen released"}, {}},
        {"throttle: pedal held, then let go", "throttle", EcuML41, {"--drive", "2000:6,idle"}, false, "[AGREES]",
         {"it does both"}, {}},
        {"throttle: pedal from the start", "throttle", EcuML41, {"--drive", "pedal"}, false, "[AGREES]",
         {"it does both"}, {}},
        {"throttle: stuck switch, engine off", "throttle", EcuML41, QStringList{"--drive", "off"} + stuck, false,
         "[NOT MEASURED]", {"the pedal was never seen moving", "run the check with the engine idling"}, {}},
        {"throttle: stuck switch, pedal never moved", "throttle", EcuM15, QStringList{"--drive", "idle"} + stuck,
         false, "[NOT MEASURED]", {"the pedal was never seen moving"}, {}},
        {"throttle: open switch, engine off", "throttle", EcuML41, QStringList{"--drive", "off"} + never, false,
         "[NOT MEASURED]", {"the pedal was never seen released"}, {}},
    };
}

} // namespace kalverin::checktable
