// Data files read by bare name, and their text encoding.
#pragma once

#include "InterpretTypes.h"

#include <QByteArray>
#include <QString>

namespace kalverin {

// Full path of a data file given by its bare name, or "" when none exists.
// Looked up in the current directory, then beside the program
// (<bin>/../share/kalverin), then in the installed data folder, then, only
// for a program run from inside its build tree, in the source tree's data
// folder.
QString findDataFile(const QString &name);

// Bytes to text: UTF-8 when the bytes are valid UTF-8, else Windows-1251
// (files brought over from Windows).  A UTF-8 byte-order mark is dropped.
QString decodeText(const QByteArray &bytes);
// Windows-1251 bytes to text (0x98, unused in the code page, gives U+FFFD).
QString decodeWindows1251(const QByteArray &bytes);

// Reads and decodes a whole file; false when it cannot be opened or read.
bool readTextFile(const QString &path, QString &text);

// The list files (BN.lst, AC.lst, ErrR.lst, ErrE.lst) hold a few hundred
// lines; one beyond this size is no list, and reading it would hold up the
// window's start.
constexpr qint64 kMaxListFileBytes = 4 * 1024 * 1024;

enum class ReadStatus { Ok, Unreadable, TooLarge };

// Reads and decodes a list file of at most kMaxListFileBytes.
ReadStatus readListFile(const QString &path, QString &text);
// The message naming a list file that was not read for its size.
QString listFileTooLargeText(const QString &path, Lang lang);

// Splits text into lines at LF, CR LF or a lone CR.
QStringList splitLines(const QString &text);

// Trims characters with codes up to 32 at both ends.
QString trimControl(const QString &s);

} // namespace kalverin
