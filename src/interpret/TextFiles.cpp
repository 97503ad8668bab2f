#include "TextFiles.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace kalverin {

namespace {

#if defined(KALVERIN_SOURCE_DATADIR) && defined(KALVERIN_BUILD_DIR)
bool runFromBuildTree()
{
    static const bool inside = [] {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString build = QFileInfo(QStringLiteral(KALVERIN_BUILD_DIR)).canonicalFilePath();
        return !exe.isEmpty() && !build.isEmpty() && exe.startsWith(build + QLatin1Char('/'));
    }();
    return inside;
}
#endif

} // namespace

QString findDataFile(const QString &name)
{
    if (name.isEmpty())
        return {};
    QStringList dirs;
    dirs << QDir::currentPath();
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kalverin");
#ifdef KALVERIN_DATADIR
    dirs << QStringLiteral(KALVERIN_DATADIR);
#endif
#if defined(KALVERIN_SOURCE_DATADIR) && defined(KALVERIN_BUILD_DIR)
    // The source tree only for a program run from its own build tree: an
    // installed copy must not read whatever the build machine's folder
    // holds now.
    if (runFromBuildTree())
        dirs << QStringLiteral(KALVERIN_SOURCE_DATADIR);
#endif
    for (const QString &d : std::as_const(dirs)) {
        const QFileInfo fi(QDir(d), name);
        if (fi.isFile())
            return QDir::cleanPath(fi.absoluteFilePath());
    }
    return {};
}

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder cp1251("windows-1251");
    if (cp1251.isValid())
        return cp1251.decode(bytes);
    return QString::fromLatin1(bytes);
}

bool readTextFile(const QString &path, QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    text = decodeText(bytes);
    return true;
}

ReadStatus readListFile(const QString &path, QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ReadStatus::Unreadable;
    // One byte past the limit tells an oversize file without holding it
    // (a device or a pipe has no size to ask for).
    const QByteArray bytes = f.read(kMaxListFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return ReadStatus::Unreadable;
    if (bytes.size() > kMaxListFileBytes) {
        qWarning("%s is larger than %lld bytes and was not read", qPrintable(QDir::toNativeSeparators(path)),
                 static_cast<long long>(kMaxListFileBytes));
        return ReadStatus::TooLarge;
    }
    text = decodeText(bytes);
    return ReadStatus::Ok;
}

QString listFileTooLargeText(const QString &path, Lang lang)
{
    const QString file = QDir::toNativeSeparators(path);
    return TextsIn(lang).translate("TextFiles", "File %1 is larger than 4 MB and was not read").arg(file);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString trimControl(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

} // namespace kalverin
