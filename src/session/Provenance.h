// Where a session's data came from: what a user needs to trust a file or a
// page made from it.  The session keeps it; every artifact (recording,
// report, EPROM description, link trace) writes the same fields.
#pragma once

#include "InterpretTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace kalverin {

struct Provenance {
    enum class Source { None, Port, Virtual, File };
    Source source = Source::None;
    // The device path, the virtual ECU's name ("virtual:ml41"), or the
    // recording file a review shows.
    QString port;
    int ecuType = 2;   // 0 ML4.1, 1 M1.5, 2 not known
    int baud = 0;
    IdentTexts ident;
    QString program;   // "Kalverin 1.21"
    QDateTime started; // UTC
    // The guided checks finished on the connection, one line each (title,
    // tag, what was measured, the reference, what follows).
    QStringList checks;

    bool isVirtual() const { return source == Source::Virtual; }
    bool isEmpty() const { return source == Source::None; }

    // key/value pairs in file order; values on one line.
    QList<QPair<QString, QString>> fields() const;
    // Reads what fields() wrote; unknown keys are ignored.
    static Provenance fromFields(const QList<QPair<QString, QString>> &fields);
};

// The program's name and version, as every file names it.
QString programVersionText();

// "# key: value" lines for the top of a CSV, one per field.
QByteArray provenanceCommentLines(const Provenance &p);
// Reads one such line (without its line end); false if it is none.
bool parseProvenanceLine(QByteArrayView line, QPair<QString, QString> *field);

// The EPROM description file: the six identification lines, the virtual
// mark when emulated, then port, link, program and start time.
QByteArray epromDescriptionText(const Provenance &p);

// "ECU: …; engine: …; Bosch: …" in the language, for a page or a box;
// only the fields that are known.
QStringList provenanceTextLines(const Provenance &p, Lang lang);

} // namespace kalverin
