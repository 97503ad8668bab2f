// Every file a job will write, checked together before the job touches the
// ECU: a download that takes minutes must not end in "cannot write", and
// two outputs must never land in one file.  The window and the command-line
// tester use the same checks and the same policy for existing files.
#pragma once

#include "InterpretTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kalverin {

enum class OutputKind { Image, Description, Trace, Recording, Report };

struct PlannedOutput {
    OutputKind kind = OutputKind::Image;
    QString path;
    // Written through a temporary file beside it (the name must leave room
    // for the temporary suffix); false for a file written in place.
    bool atomic = true;
};

struct OutputRefusal {
    enum class Why {
        SameFile,     // two outputs resolve to one file (other names it)
        IsFolder,     // the name is a folder
        NoFolder,     // the folder does not exist
        NotWritable,  // the folder takes no files (osReason says why)
        TooLong,      // the name or the path is longer than the system takes
        NotRegular,   // a device, pipe or socket where a file is replaced
        Exists,       // an existing file the policy does not replace
        DeviceName,   // a name Windows keeps for a device (CON, NUL, COM1 ...)
        BadEnding     // a name ending in a dot or a space, which Windows drops
    };
    Why why = Why::Exists;
    OutputKind kind = OutputKind::Image;
    QString path;
    OutputKind otherKind = OutputKind::Image;
    QString otherPath;
    QString osReason;
};

struct OutputCheck {
    QList<OutputRefusal> refusals;   // problems no answer can mend
    QStringList existing;            // regular files the job would replace
};

// Looks at every output; touches nothing but a probe file per folder, which
// it removes.
OutputCheck checkOutputs(const QList<PlannedOutput> &outputs);

enum class ExistingFiles {
    Ask,      // ask once, naming every existing file
    Replace,  // replace them (the user said so beforehand)
    Refuse    // nobody to ask: refuse
};

struct OutputDecision {
    bool go = false;
    bool declined = false;         // the user said no to replacing
    QList<OutputRefusal> refusals; // why not (the kept files when declined)
};

// The whole check with the policy applied.  ask gets the existing files and
// returns whether to replace them; it is called at most once and only for
// ExistingFiles::Ask.
OutputDecision planOutputs(const QList<PlannedOutput> &outputs, ExistingFiles policy, Lang lang,
                           const std::function<bool(const QStringList &existing, const QString &question)> &ask);

// What one output is, for messages ("ECU description").
QString outputKindName(OutputKind kind, Lang lang);
// Why an output is refused, without the file's name ("the same file as the
// link trace", "No such file or directory").
QString outputRefusalReason(const OutputRefusal &r, Lang lang);
// The one question about replacing existing files.
QString replaceFilesQuestion(const QStringList &existing, Lang lang);

// What Windows would make of a file name (no folder): DeviceName for the
// names it keeps for devices, whatever the extension (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9), BadEnding for a trailing dot or space, else Exists as
// "nothing wrong".  Checked on Windows only, where such a file would be
// written to a device or under another name.
OutputRefusal::Why windowsNameProblem(const QString &fileName);

// Two paths that name one file once resolved (symlinks, "..", case, since
// a workshop's USB stick ignores case).
bool sameOutputFile(const QString &a, const QString &b);

} // namespace kalverin
