// A file's bytes for a test's comparisons; a file that cannot be opened
// reads as a marker no real content equals.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<cannot open>");
    return f.readAll();
}
