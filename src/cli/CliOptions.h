// The command line of kalverin-cli: subcommands, options and their texts.
#pragma once

#include "InterpretTypes.h"
#include "SharedFlags.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kalverin::cli {

struct Options {
    QString command;                 // ports, ident, faults, switches, live, eprom, actuator, adapter
    bool help = false;               // --help (program or subcommand)
    bool version = false;            // --version
    QString port;
    EcuTypeSetting ecu = SettingAuto;
    Lang lang = Lang::English;
    bool json = false;
    bool erase = false;
    bool guide = false;              // faults: what to check under each fault
    bool force = false;              // replace existing output files without asking
    QList<int> params;               // live: parameter codes, ascending
    int sweeps = 0;                  // live: 0 = no limit
    double seconds = 0;              // live: 0 = no limit; actuator: 1..10; check: window
    double wait = 0;                 // check: 0 = the check's own
    QString check;                   // check: its name
    bool csvGiven = false;
    QString csv;                     // live: file name or "-"
    bool noProvenance = false;       // live: no '#' lines before the CSV header
    QString out;                     // eprom
    int actuator = -1;               // 0 injector, 1 adsorber, 2 iac
    QString trace;                   // link subcommands: the link trace file
    QString sysfsRoot = QStringLiteral("/sys"); // adapter: where the USB facts are read
};

struct ParseResult {
    Options options;
    QString error;                   // non-empty: a usage error (status 2)
};

// args without the program name.
ParseResult parseCommandLine(const QStringList &args);

// The usage line(s) of one subcommand ("" for the whole program).
QString usageLine(const QString &command);
// --help text of one subcommand, or of the program for "".
QString helpText(const QString &command);
// Parameter codes of a comma-separated list of flag names; error says what
// is wrong.
QList<int> parseParamList(const QString &list, QString *error);

} // namespace kalverin::cli
