#include "Eprom.h"

#include "TextFiles.h"
#include "Translations.h"

#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace kalverin {

int epromBytesPerAnswer(EcuType ecu)
{
    switch (ecu) {
    case EcuML41: return 13;
    case EcuM15: return 32;
    default: return 0;
    }
}

int epromCompletionCount(EcuType ecu)
{
    switch (ecu) {
    // The last ML4.1 answer carries 8 bytes but 13 are taken, so the 32768
    // image bytes are followed by the end byte and four zeros.
    case EcuML41: return 32773;
    case EcuM15: return kEpromImageSize;
    default: return 0;
    }
}

void EpromDownload::start()
{
    std::lock_guard lock(mutex_);
    length_ = 0;
}

EpromDownload::Taken EpromDownload::take(const Block &b, EcuType ecu)
{
    const int n = epromBytesPerAnswer(ecu);
    const int complete = epromCompletionCount(ecu);
    std::lock_guard lock(mutex_);
    Taken t;
    t.length = length_;
    // No plan (a block left over from an earlier connection), or the
    // download is already complete: nothing more goes into the buffer.
    if (n == 0 || length_ >= complete || length_ + n > kEpromBufferSize)
        return t;
    std::copy_n(b.begin() + 3, n, buffer_.begin() + length_);
    length_ += n;
    t.taken = true;
    t.length = length_;
    t.completed = length_ == complete;
    return t;
}

int EpromDownload::length() const
{
    std::lock_guard lock(mutex_);
    return length_;
}

QByteArray EpromDownload::image() const
{
    std::lock_guard lock(mutex_);
    return QByteArray(reinterpret_cast<const char *>(buffer_.data()), kEpromImageSize);
}

QString epromMessage(EpromMessage m, Lang lang, const QString &fileName)
{
    const TextsIn in(lang);
    switch (m) {
    case EpromMessage::Started:
        return in.translate("Eprom", "EPROM downloading, wait please...");
    case EpromMessage::Done:
        return in.translate("Eprom", "Process done");
    case EpromMessage::Failure:
        return in.translate("Eprom", "Download failure!");
    case EpromMessage::Saved:
        return (in.translate("Eprom", "EPROM was saved in file "))
            + fileName;
    }
    return {};
}

EpromCaptions EpromCaptions::forLang(Lang lang)
{
    const TextsIn in(lang);
    return {QStringLiteral("EPROM"), in.translate("Eprom", "EPROM file name"), in.translate("Eprom", "Download"),
            in.translate("Eprom", "Save"), in.translate("Eprom", "Exit")};
}

QString defaultEpromFileName(const QString &epromFileBase)
{
    // The text comes from the ECU: keep only what is safe in a file name in
    // the current folder.
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString base;
    base.reserve(epromFileBase.size());
    for (const QChar c : epromFileBase) {
        if (c == QLatin1Char(' ') || c.unicode() < 32 || c.unicode() == 127 || unsafe.contains(c)
            || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.isSurrogate() || c == QChar(0xFFFD))
            base += QLatin1Char('_');
        else
            base += c;
    }
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    return base + QStringLiteral(".bin");
}

namespace {
// Two names stand for one file when their resolved paths match, letter case
// aside (a case-insensitive file system, or a user who does not mind case).
bool sameFile(const QString &a, const QString &b)
{
    return resolvedFilePath(a).compare(resolvedFilePath(b), Qt::CaseInsensitive) == 0;
}
} // namespace

QString resolvedFilePath(const QString &path)
{
    // Links are followed even where they lead to no file yet: writing
    // through one creates its target.
    QFileInfo fi(path);
    for (int hops = 0; hops < 40 && fi.isSymLink(); ++hops)
        fi = QFileInfo(fi.symLinkTarget());
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString dir = fi.absoluteDir().canonicalPath();
    return dir.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : dir + QLatin1Char('/') + fi.fileName();
}

QString epromInfoFileName(const QString &imageName)
{
    // The last three characters of the name give way to "txt", as long as
    // that leaves a name of its own: at least one character before "txt" in
    // the file's own name, and not the image file itself.  Otherwise ".txt"
    // is appended, which always names another file.
    const int slash = static_cast<int>(imageName.lastIndexOf(QLatin1Char('/')));
    const QString own = imageName.mid(slash + 1);
    if (own.size() > 3) {
        const QString ruled = imageName.left(imageName.size() - 3) + QStringLiteral("txt");
        if (!sameFile(ruled, imageName))
            return ruled;
    }
    return imageName + QStringLiteral(".txt");
}

QByteArray epromInfoText(const IdentTexts &t, bool emulated)
{
    if (emulated)
        return epromInfoText(t, false)
            + QByteArray("\r\nSource: \tVIRTUAL ECU - emulated data, not read from a car");
    return epromInfoText(t);
}

QByteArray epromInfoText(const IdentTexts &t)
{
    const QString text = QStringLiteral("ECU: \t\t") + t.ecu + QStringLiteral("\r\n")
        + QStringLiteral("Engine: \t\t") + t.engine + QStringLiteral("\r\n")
        + QStringLiteral("Alpha Code: \t") + t.aCode + QStringLiteral("\r\n")
        + QStringLiteral("Bosch#: \t\t") + t.boschN + QStringLiteral("\r\n")
        + QStringLiteral("GM#: \t\t") + t.gmn + QStringLiteral("\r\n")
        + QStringLiteral("EPROM#: \t") + t.eprom;
    return text.toUtf8();
}

QString savedInfoNote(const QString &infoName, Lang lang)
{
    return (TextsIn(lang).translate("Eprom", ", ECU description in file "))
        + infoName;
}

QString emulatedEpromFileName(const QString &epromFileBase)
{
    QString n = defaultEpromFileName(epromFileBase);
    n.insert(n.size() - 4, QStringLiteral("_VIRTUAL"));
    return n;
}

QString overwriteQuestion(const QString &name, Lang lang)
{
    return TextsIn(lang).translate("Eprom", "File %1 exists. Overwrite?").arg(name);
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QString saveFailure(const QString &file, const QString &reason, Lang lang)
{
    return (TextsIn(lang).translate("Eprom", "Cannot write file "))
        + file + QStringLiteral(": ") + reason;
}

SaveResult saveEprom(const QString &name, const QByteArray &image, const IdentTexts &ident,
                     Lang lang, bool overwriteConfirmed, bool emulated)
{
    SaveResult r;
    if (trimControl(name).isEmpty())
        return r;
    if (!overwriteConfirmed && QFileInfo::exists(name)) {
        r.step = SaveStep::AskOverwrite;
        r.message = overwriteQuestion(name, lang);
        return r;
    }
    return saveEpromFiles(name, image, epromInfoText(ident, emulated), lang);
}

SaveResult saveEpromFiles(const QString &name, const QByteArray &image, const QByteArray &infoText, Lang lang)
{
    SaveResult r;
    if (trimControl(name).isEmpty())
        return r;
    QByteArray bytes = image.left(kEpromImageSize);
    if (bytes.size() < kEpromImageSize)
        bytes.append(QByteArray(kEpromImageSize - bytes.size(), '\0'));
    const QString info = epromInfoFileName(name);
    // Both files are written in full before either replaces anything, so a
    // failure leaves neither a new image without its description nor a
    // half-written file.
    QSaveFile imageFile(name);
    QSaveFile infoFile(info);
    imageFile.setDirectWriteFallback(false);
    infoFile.setDirectWriteFallback(false);
    const auto failed = [&](QSaveFile &f, const QString &file) {
        r.step = SaveStep::Failed;
        r.message = saveFailure(file, f.errorString(), lang);
        imageFile.cancelWriting();
        infoFile.cancelWriting();
        return r;
    };
    if (!imageFile.open(QIODevice::WriteOnly) || imageFile.write(bytes) != bytes.size())
        return failed(imageFile, name);
    if (!infoFile.open(QIODevice::WriteOnly) || infoFile.write(infoText) != infoText.size())
        return failed(infoFile, info);
    const bool imageExisted = QFileInfo::exists(name);
    if (!imageFile.commit())
        return failed(imageFile, name);
    if (!infoFile.commit()) {
        r.step = SaveStep::Failed;
        r.message = saveFailure(info, infoFile.errorString(), lang);
        // A new image without its description is a file of a failed job.
        if (!imageExisted)
            QFile::remove(name);
        return r;
    }
    r.step = SaveStep::Saved;
    r.message = epromMessage(EpromMessage::Saved, lang, name) + savedInfoNote(info, lang);
    r.infoFile = info;
    return r;
}

} // namespace kalverin
