// Identification blocks and the two list files that name the ECU.
#pragma once

#include "InterpretTypes.h"

#include <Block.h>
#include <QueryCatalogue.h>

#include <QByteArray>

#include <mutex>

namespace kalverin {

// ---- pure text rules

// Data bytes B[3]..B[L-1] of a block (none when L < 4; never past the
// block).
QByteArray identDataBytes(const Block &b);
// One byte per character (Windows-1251, so files and blocks agree).
QString identBytesToText(const QByteArray &bytes);
// Blocks 1 and 2: the bytes reversed, in groups of three counted from the
// end, a space before every group ('gfedcba' -> 'a bcd efg', 'fedcba' ->
// ' abc def').
QString identGrouped(const QByteArray &data);
// Block 3: reversed; the first two characters are the alpha code, the rest
// regrouped from its end like blocks 1 and 2.
void identSplitBlock3(const QByteArray &data, QString &alphaCode, QString &rest);

// One list-file line: false for an empty or comment line; else the three
// untrimmed fields (missing commas give empty fields).
bool parseIdentListLine(const QString &line, IdentListRecord &rec);
// A whole list file's text, in file order.
QList<IdentListRecord> parseIdentList(const QString &text);

// The default ECU name when no list matches.
QString ecuTypeName(EcuType ecu);

// BoschList and ACodeList.  Loaded by the window at start-up, read by the
// interpreter; a mutex keeps a late reload safe.
class IdentLists {
public:
    // LoadIdentLists: "BN.lst" when it exists, and only then "AC.lst"
    // when it exists; looked up with findDataFile.  Returns the files left
    // unread for their size (kMaxListFileBytes); "AC.lst" is not read when
    // "BN.lst" was too large.
    QStringList load();
    // Loads from file paths (empty path: not present).
    QStringList loadFiles(const QString &bnPath, const QString &acPath);
    void set(const QList<TBosch_SE> &bosch, const QList<TACode_SE> &acode);

    QList<TBosch_SE> boschList() const;
    QList<TACode_SE> aCodeList() const;

    // Lookup order: Bosch number with its spaces removed, then the alpha
    // code, then the ECU type name with an empty engine.
    void lookup(const QString &boschShown, const QString &alphaCode, EcuType ecu,
                QString &ecuText, QString &engineText) const;

private:
    mutable std::mutex mutex_;
    QList<TBosch_SE> bosch_;
    QList<TACode_SE> acode_;
};

} // namespace kalverin
