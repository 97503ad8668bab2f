// Command line of kalverin-ecusim, parsed into an emulator configuration.
#pragma once

#include "EmuConfig.h"

#include <QString>
#include <QStringList>

namespace kalverin::emu {

struct CommandLine {
    EmuConfig config;
    QString linkPath;   // --link: symlink to the slave
    bool trace = false;
    bool help = false;
    bool version = false;
    QString replayPath; // --replay: the recorded trace
    QString error;      // set when the command line is unusable
    bool badTrace = false; // the error is the trace's own (one line, naming it)
};

// args without the program name.
CommandLine parseCommandLine(const QStringList &args);
QString usageText();

} // namespace kalverin::emu
