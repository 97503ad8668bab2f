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
    return decodeWindows1251(bytes);
}

QString decodeWindows1251(const QByteArray &bytes)
{
    // The upper half of the code page; C0-FF are the Cyrillic letters in
    // Unicode's own order.  A table of our own, so the decoding does not
    // depend on a codec library the platform's Qt may lack.
    static constexpr char16_t kHigh[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98 (98 unused)
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
        0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    };
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            *d++ = QChar(b);
        else if (b < 0xC0)
            *d++ = QChar(kHigh[b - 0x80]);
        else
            *d++ = QChar(char16_t(0x0410 + (b - 0xC0)));
    }
    return out;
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
