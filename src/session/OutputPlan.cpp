/*
 * Checks every file a job plans to write before it starts, and turns the findings into a decision
 * and messages. checkOutputs walks the outputs in order and gives each one at most one refusal,
 * from the first test that fails. Existing regular files are only listed, not refused. planOutputs
 * runs that check, stops on any refusal, and otherwise applies the ExistingFiles policy, calling
 * ask at most once. The text functions give kind names, refusal reasons and the overwrite question
 * in the language asked for.
 */
#include "OutputPlan.h"

#include "Eprom.h"
#include "Translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include "WinSerialLine.h"

#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kalverin {

namespace {

// The system's message for an errno value, decoded from the local 8-bit encoding. Codes picked
// here (ENAMETOOLONG, EISDIR, …) use it too, so refusals read like the system's own.
QString osText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Compared without case: a workshop's USB stick ignores it.
QString resolvedKey(const QString &path) { return resolvedFilePath(path).toCaseFolded(); }

#ifdef _WIN32
// NTFS and FAT take 255 characters a name; paths stop at MAX_PATH for a
// program that has not declared itself long-path aware.
constexpr long kPathMax = MAX_PATH;

// On Windows the folder is not consulted; every name may have 255 characters.
long nameMax(const QByteArray &) { return 255; }

// Whether the folder takes a new file, by making one that goes when closed.
QString probeFolder(const QString &dir)
{
    // The process id in the name keeps two running instances apart. CREATE_NEW fails rather than
    // opening an existing file, and delete-on-close removes the probe at CloseHandle.
    const std::wstring name =
        QDir::toNativeSeparators(dir + QStringLiteral("/.kalverin-probe-%1").arg(GetCurrentProcessId())).toStdWString();
    HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_EXISTS)
            return QString(); // a probe of ours that was left behind: the folder takes files
        // Any other failure gives the system's text; a non-empty string marks the folder as not
        // writable.
        return winErrorText(e);
    }
    CloseHandle(f);
    return QString();
}
#else
constexpr long kPathMax = PATH_MAX;

long nameMax(const QByteArray &dir)
{
    errno = 0;
    // Asks the folder's own file system for its longest name ("." for an empty folder name). A
    // failing or non-positive answer falls back to 255.
    const long n = ::pathconf(dir.isEmpty() ? "." : dir.constData(), _PC_NAME_MAX);
    return n > 0 ? n : 255;
}

// Whether the folder takes a new file, by making one: permissions, a
// read-only mount and a full inode table all show only this way.
QString probeFolder(const QString &dir)
{
    QByteArray tmpl = QFile::encodeName(dir) + "/.kalverin-probe-XXXXXX";
    // mkstemp replaces the six X's with a unique suffix and creates the file exclusively. The file
    // is closed and unlinked at once.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return osText(errno);
    ::close(fd);
    ::unlink(tmpl.constData());
    return QString();
}
#endif

} // namespace

// Uses the same case-folded resolved keys as checkOutputs' SameFile test.
bool sameOutputFile(const QString &a, const QString &b) { return resolvedKey(a) == resolvedKey(b); }

// Worked cases: "nul.csv" gives stem "NUL", a DeviceName; "Com3.log" gives "COM3", a DeviceName;
// "COM0" and "COM10" pass; "report." is a BadEnding.
OutputRefusal::Why windowsNameProblem(const QString &fileName)
{
    if (fileName.endsWith(QLatin1Char('.')) || fileName.endsWith(QLatin1Char(' ')))
        return OutputRefusal::Why::BadEnding;
    // The device names count with any extension ("nul.csv" is NUL) and
    // with spaces before it.
    const QString stem = fileName.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem))
        return OutputRefusal::Why::DeviceName;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9'))
        return OutputRefusal::Why::DeviceName;
    return OutputRefusal::Why::Exists;
}

OutputCheck checkOutputs(const QList<PlannedOutput> &outputs)
{
    OutputCheck c;
    // Each path is resolved once, so every output can be compared by key with all earlier ones.
    QStringList keys;
    for (const PlannedOutput &o : outputs)
        keys.append(resolvedKey(o.path));

    for (int i = 0; i < outputs.size(); ++i) {
        const PlannedOutput &o = outputs[i];
        OutputRefusal r;
        r.kind = o.kind;
        r.path = o.path;
        // Records why and appends the refusal. Every branch that calls this then continues, so no
        // output is refused twice.
        const auto refuse = [&](OutputRefusal::Why why, const QString &reason = QString()) {
            r.why = why;
            r.osReason = reason;
            c.refusals.append(r);
        };

        bool clash = false;
        // Only earlier outputs are compared, so the later of a pair is refused and names the
        // earlier one as other.
        for (int j = 0; j < i && !clash; ++j) {
            if (keys[j] == keys[i]) {
                r.otherKind = outputs[j].kind;
                r.otherPath = outputs[j].path;
                refuse(OutputRefusal::Why::SameFile);
                clash = true;
            }
        }
        if (clash)
            continue;

        const QFileInfo fi(o.path);
        const QString dir = fi.absolutePath();
        const QByteArray encodedName = QFile::encodeName(fi.fileName());
        const QByteArray encodedDir = QFile::encodeName(dir);
        // QSaveFile names its temporary file NAME.XXXXXX.
        const long limit = nameMax(encodedDir) - (o.atomic ? 7 : 0);
        if (encodedName.size() > limit || encodedDir.size() + 1 + encodedName.size() >= kPathMax) {
            refuse(OutputRefusal::Why::TooLong, osText(ENAMETOOLONG));
            continue;
        }
        // An empty file name means the path ends in a separator.
        if (fi.fileName().isEmpty() || fi.isDir()) {
            refuse(OutputRefusal::Why::IsFolder, osText(EISDIR));
            continue;
        }
        const QFileInfo di(dir);
        if (!di.exists()) {
            refuse(OutputRefusal::Why::NoFolder, osText(ENOENT));
            continue;
        }
        // A path component that is a file is still NoFolder, but with the "not a directory" text.
        if (!di.isDir()) {
            refuse(OutputRefusal::Why::NoFolder, osText(ENOTDIR));
            continue;
        }
#ifdef _WIN32
        if (const auto why = windowsNameProblem(fi.fileName()); why != OutputRefusal::Why::Exists) {
            refuse(why);
            continue;
        }
#endif
        // Probing comes after the name tests, so no probe file is made for an output already
        // refused.
        if (const QString e = probeFolder(dir); !e.isEmpty()) {
            refuse(OutputRefusal::Why::NotWritable, e);
            continue;
        }
        if (fi.exists()) {
            // A non-regular target written in place is neither refused nor listed, so nobody is
            // asked about it.
            if (!fi.isFile()) {
                // A pipe or a terminal takes a file written in place; a
                // rename over it would replace the device node itself.
                if (o.atomic)
                    refuse(OutputRefusal::Why::NotRegular);
                continue;
            }
            c.existing.append(o.path);
        }
    }
    return c;
}

OutputDecision planOutputs(const QList<PlannedOutput> &outputs, ExistingFiles policy, Lang lang,
                           const std::function<bool(const QStringList &, const QString &)> &ask)
{
    OutputDecision d;
    const OutputCheck c = checkOutputs(outputs);
    // Any refusal ends planning before the policy, so nobody is asked about files for a job that
    // cannot run.
    if (!c.refusals.isEmpty()) {
        d.refusals = c.refusals;
        return d;
    }
    // Each existing output becomes an Exists refusal, ready to return if replacing is not allowed.
    if (!c.existing.isEmpty() && policy != ExistingFiles::Replace) {
        QList<OutputRefusal> kept;
        for (const PlannedOutput &o : outputs) {
            if (!c.existing.contains(o.path))
                continue;
            OutputRefusal r;
            r.why = OutputRefusal::Why::Exists;
            r.kind = o.kind;
            r.path = o.path;
            r.osReason = osText(EEXIST);
            kept.append(r);
        }
        // Ask without a callback behaves like Refuse.
        if (policy == ExistingFiles::Ask && ask) {
            if (!ask(c.existing, replaceFilesQuestion(c.existing, lang))) {
                d.declined = true;
                d.refusals = kept;
                return d;
            }
        } else {
            d.refusals = kept;
            return d;
        }
    }
    // Reached only with no refusals and either no existing files, Replace, or a yes from ask.
    d.go = true;
    return d;
}

QString outputKindName(OutputKind kind, Lang lang)
{
    const TextsIn in(lang);
    switch (kind) {
    case OutputKind::Image: return in.translate("OutputPlan", "EPROM image");
    case OutputKind::Description: return in.translate("OutputPlan", "ECU description");
    case OutputKind::Trace: return in.translate("OutputPlan", "link trace");
    case OutputKind::Recording: return in.translate("OutputPlan", "recording");
    case OutputKind::Report: return in.translate("OutputPlan", "report");
    }
    return QString();
}

QString outputRefusalReason(const OutputRefusal &r, Lang lang)
{
    const TextsIn in(lang);
    switch (r.why) {
    case OutputRefusal::Why::SameFile:
        return in.translate("OutputPlan", "the same file as the %1 (%2)")
            .arg(outputKindName(r.otherKind, lang), r.otherPath);
    case OutputRefusal::Why::NotRegular:
        return in.translate("OutputPlan", "not a regular file");
    case OutputRefusal::Why::DeviceName:
        return in.translate("OutputPlan", "a name Windows keeps for a device");
    case OutputRefusal::Why::BadEnding:
        return in.translate("OutputPlan", "a name ending in a dot or a space, which Windows drops");
    // NotWritable, TooLong, IsFolder, NoFolder and Exists carry the system's text in osReason.
    default:
        return r.osReason;
    }
}

QString replaceFilesQuestion(const QStringList &existing, Lang lang)
{
    // A single file gets overwriteQuestion; more files are joined with ", " into one question.
    if (existing.size() == 1)
        return overwriteQuestion(existing.first(), lang);
    return TextsIn(lang).translate("OutputPlan", "These files exist: %1. Overwrite?")
        .arg(existing.join(QStringLiteral(", ")));
}

} // namespace kalverin
