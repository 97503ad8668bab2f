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
#include <unistd.h>

namespace kalverin {

namespace {

QString osText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Compared without case: a workshop's USB stick ignores it.
QString resolvedKey(const QString &path) { return resolvedFilePath(path).toCaseFolded(); }

long nameMax(const QByteArray &dir)
{
    errno = 0;
    const long n = ::pathconf(dir.isEmpty() ? "." : dir.constData(), _PC_NAME_MAX);
    return n > 0 ? n : 255;
}

// Whether the folder takes a new file, by making one: permissions, a
// read-only mount and a full inode table all show only this way.
int probeFolder(const QString &dir)
{
    QByteArray tmpl = QFile::encodeName(dir) + "/.kalverin-probe-XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(tmpl.constData());
    return 0;
}

} // namespace

bool sameOutputFile(const QString &a, const QString &b) { return resolvedKey(a) == resolvedKey(b); }

OutputCheck checkOutputs(const QList<PlannedOutput> &outputs)
{
    OutputCheck c;
    QStringList keys;
    for (const PlannedOutput &o : outputs)
        keys.append(resolvedKey(o.path));

    for (int i = 0; i < outputs.size(); ++i) {
        const PlannedOutput &o = outputs[i];
        OutputRefusal r;
        r.kind = o.kind;
        r.path = o.path;
        const auto refuse = [&](OutputRefusal::Why why, const QString &reason = QString()) {
            r.why = why;
            r.osReason = reason;
            c.refusals.append(r);
        };

        bool clash = false;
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
        if (encodedName.size() > limit || encodedDir.size() + 1 + encodedName.size() >= PATH_MAX) {
            refuse(OutputRefusal::Why::TooLong, osText(ENAMETOOLONG));
            continue;
        }
        if (fi.fileName().isEmpty() || fi.isDir()) {
            refuse(OutputRefusal::Why::IsFolder, osText(EISDIR));
            continue;
        }
        const QFileInfo di(dir);
        if (!di.exists()) {
            refuse(OutputRefusal::Why::NoFolder, osText(ENOENT));
            continue;
        }
        if (!di.isDir()) {
            refuse(OutputRefusal::Why::NoFolder, osText(ENOTDIR));
            continue;
        }
        if (const int e = probeFolder(dir)) {
            refuse(OutputRefusal::Why::NotWritable, osText(e));
            continue;
        }
        if (fi.exists()) {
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
    if (!c.refusals.isEmpty()) {
        d.refusals = c.refusals;
        return d;
    }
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
    default:
        return r.osReason;
    }
}

QString replaceFilesQuestion(const QStringList &existing, Lang lang)
{
    if (existing.size() == 1)
        return overwriteQuestion(existing.first(), lang);
    return TextsIn(lang).translate("OutputPlan", "These files exist: %1. Overwrite?")
        .arg(existing.join(QStringLiteral(", ")));
}

} // namespace kalverin
