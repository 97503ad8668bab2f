// Data files read by bare name, and their text encoding.
#pragma once

#include <QByteArray>
#include <QString>

namespace kalverin {

// Full path of a data file given by its bare name, or "" when none exists.
// Looked up in the current directory, then beside the program
// (<bin>/../share/kalverin), then in the installed data folder, then (for
// runs from a build tree) in the source tree's data folder.
QString findDataFile(const QString &name);

// Bytes to text: UTF-8 when the bytes are valid UTF-8, else Windows-1251
// (files brought over from Windows).  A UTF-8 byte-order mark is dropped.
QString decodeText(const QByteArray &bytes);

// Reads and decodes a whole file; false when it cannot be opened or read.
bool readTextFile(const QString &path, QString &text);

// Splits text into lines at LF, CR LF or a lone CR.
QStringList splitLines(const QString &text);

// Trims characters with codes up to 32 at both ends.
QString trimControl(const QString &s);

} // namespace kalverin
