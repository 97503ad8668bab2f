// Checks the files shipped beside the tester: identification lists, fault
// descriptions, help pages, desktop entry and the install layout.

#include <QtTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <FaultMemory.h>
#include <IdentLists.h>
#include <TextFiles.h>

namespace {

// The data folder of the source tree, whose path is fixed when the test is built; every check
// below reads the files there and not any installed copy.
const QString kDataDir = QStringLiteral(KALVERIN_SOURCE_DIR "/data");

// Every fault code the ECUs of these cars are known to store.
const QList<int> kFaultCodes = {12, 13, 14, 15, 19, 21, 22, 25, 29, 31, 37, 38, 39, 44, 45,
                                49, 51, 52, 54, 55, 56, 57, 61, 63, 69, 71, 73, 74, 75, 81};
// Codes whose meaning rests on general lists only: their texts must say so.
const QList<int> kUnconfirmedCodes = {25, 29, 37, 38, 39, 52, 54, 55, 56, 57, 61, 63, 69, 71, 75, 81};

// Nine topics, each expected as <topic>.html in every language folder; the data rows, the
// cross-language check and the install check all iterate this list.
const QStringList kTopics = {QStringLiteral("index"),  QStringLiteral("topic4"),
                             QStringLiteral("topic7"), QStringLiteral("topic8"),
                             QStringLiteral("topic9"), QStringLiteral("topic10"),
                             QStringLiteral("topic12"), QStringLiteral("topic13"),
                             QStringLiteral("topic14")};

// A missing or unreadable file gives an empty array, which the callers report as "missing or
// empty".
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Decodes strictly: a file that is not valid UTF-8 gives an error.
bool decodeUtf8(const QByteArray &bytes, QString *out)
{
    // Any invalid byte sequence sets hasError, so the result tells whether the whole input was
    // valid UTF-8.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = dec.decode(bytes);
    return !dec.hasError();
}

// Because lines are split on LF only, this trimming also drops the CR of CRLF line ends and any
// tabs, so such files parse like LF ones.
QString trimmedLine(const QString &line)
{
    // The tester trims every character up to code 32 at both ends.
    int b = 0, e = line.size();
    while (b < e && line.at(b).unicode() <= 32)
        ++b;
    while (e > b && line.at(e - 1).unicode() <= 32)
        --e;
    return line.mid(b, e - b);
}

// The three fields of an identification record, plus its 1-based line number for failure messages.
struct IdentRow
{
    QString ident, ecu, engine;
    int line = 0;
};

// One record per line: text before the first comma, text before the next,
// the rest. Returns the rows and the lines that fall short of three fields.
QList<IdentRow> parseIdentList(const QString &text, QStringList *rejected)
{
    QList<IdentRow> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = trimmedLine(lines.at(i));
        // Blank lines and lines that start with '*' carry no record and are skipped without being
        // counted as rejected.
        if (t.isEmpty() || t.startsWith(QLatin1Char('*')))
            continue;
        const int c1 = t.indexOf(QLatin1Char(','));
        // The second comma is searched only after the first one; everything after it stays in the
        // third field, so "a,b,c,d" gives the engine text "c,d".
        const int c2 = c1 < 0 ? -1 : t.indexOf(QLatin1Char(','), c1 + 1);
        if (c1 < 0 || c2 < 0) {
            rejected->append(QStringLiteral("line %1: %2").arg(i + 1).arg(t));
            continue;
        }
        // Fields keep any blanks next to the commas; identLists rejects those later.
        rows.append({t.left(c1), t.mid(c1 + 1, c2 - c1 - 1), t.mid(c2 + 1), i + 1});
    }
    return rows;
}

// One parsed fault entry; code stays -1 only for a default-built value, because each entry is
// created from a header that converted.
struct FaultText
{
    int code = -1;
    QString shortText, longText;
};

// Headers "[NN]", then the short text line, then the long text lines joined
// with LF CR. Text outside an entry and headers that do not convert are
// reported as rejected.
QList<FaultText> parseFaultList(const QString &text, QStringList *rejected)
{
    QList<FaultText> out;
    bool inEntry = false;
    bool haveShort = false;
    FaultText cur;
    // Appends the open entry, if there is one, and closes it; it runs at every header and once
    // after the last line, so the final entry is not lost.
    auto finish = [&] {
        if (inEntry)
            out.append(cur);
        inEntry = false;
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = trimmedLine(lines.at(i));
        if (t.isEmpty() || t.startsWith(QLatin1Char('*')))
            continue;
        // The previous entry is finished before the header is checked, so after a bad header the
        // lines up to the next good one are each reported as text outside an entry.
        if (t.startsWith(QLatin1Char('['))) {
            finish();
            bool ok = false;
            // Exactly two characters after '[' must convert and the fourth must be ']': "[12]
            // text" gives code 12 and ignores the rest, while "[5]" and "[123]" are both rejected.
            const int code = t.mid(1, 2).toInt(&ok);
            if (!ok || t.mid(3, 1) != QLatin1String("]")) {
                rejected->append(QStringLiteral("line %1: bad header %2").arg(i + 1).arg(t));
                continue;
            }
            cur = FaultText{code, {}, {}};
            inEntry = true;
            haveShort = false;
            continue;
        }
        if (!inEntry) {
            rejected->append(QStringLiteral("line %1: text outside an entry").arg(i + 1));
            continue;
        }
        // The first text line after a header is the short text and every later line belongs to the
        // long text; a header with no text still yields an entry, with both texts empty.
        if (!haveShort) {
            cur.shortText = t;
            haveShort = true;
        } else {
            // The separator goes only between lines: "a", "b" becomes "a\n\rb".
            if (!cur.longText.isEmpty())
                cur.longText += QStringLiteral("\n\r");
            cur.longText += t;
        }
    }
    // Flushes the last entry, which no following header would close.
    finish();
    return out;
}

// What scanHtml found in one page; error holds the first structural problem, and the rest is
// filled in even when it is set.
struct HtmlInfo
{
    QString error;
    QString lang;
    QString title;
    QString heading; // text of the first h1
    bool utf8Declared = false;
    QSet<QString> ids;
    QStringList links; // href values
    QStringList forbidden; // external references, scripts, embedded objects
    bool hasHeading = false;
};

// Reads the page with an XML reader, so it must be well-formed: an unclosed tag stops the scan and
// is reported in error along with the reader's line number.
HtmlInfo scanHtml(const QString &text)
{
    HtmlInfo info;
    QXmlStreamReader xml(text);
    bool inTitle = false;
    bool inHeading = false;
    int elements = 0;
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            // Element and attribute names are lowercased, so the checks below match regardless of
            // tag case.
            const QString name = xml.name().toString().toLower();
            const auto attrs = xml.attributes();
            // Only the first element is checked: it must be html, and its lang attribute is taken
            // as the page language.
            if (elements++ == 0) {
                if (name != QLatin1String("html"))
                    info.error = QStringLiteral("root element is %1").arg(name);
                info.lang = attrs.value(QStringLiteral("lang")).toString();
            }
            if (name == QLatin1String("title"))
                inTitle = true;
            if (name == QLatin1String("h1")) {
                // Only the first h1 opens heading capture; later h1 elements are noted but add no
                // text.
                inHeading = !info.hasHeading;
                info.hasHeading = true;
            }
            if (name == QLatin1String("meta")) {
                // charset and content are joined, so either a charset attribute or an http-equiv
                // content value naming utf-8 counts, in any letter case.
                const QString cs = attrs.value(QStringLiteral("charset")).toString()
                                   + attrs.value(QStringLiteral("content")).toString();
                if (cs.contains(QLatin1String("utf-8"), Qt::CaseInsensitive))
                    info.utf8Declared = true;
            }
            if (name == QLatin1String("script") || name == QLatin1String("iframe")
                || name == QLatin1String("object") || name == QLatin1String("embed")
                || name == QLatin1String("link"))
                info.forbidden << name;
            // Targets for fragment links are id attributes on any element and name attributes on a
            // elements only.
            if (attrs.hasAttribute(QStringLiteral("id")))
                info.ids.insert(attrs.value(QStringLiteral("id")).toString());
            if (attrs.hasAttribute(QStringLiteral("name")) && name == QLatin1String("a"))
                info.ids.insert(attrs.value(QStringLiteral("name")).toString());
            for (const auto &a : attrs) {
                const QString an = a.name().toString().toLower();
                const QString v = a.value().toString();
                // Any attribute whose name starts with "on" is treated as an event handler and
                // flagged.
                if (an.startsWith(QLatin1String("on")))
                    info.forbidden << an;
                if (an == QLatin1String("src") || an == QLatin1String("href")) {
                    // Absolute, protocol-relative, javascript: and file: references are flagged; a
                    // flagged href is still added to links as well.
                    if (v.contains(QLatin1String("://")) || v.startsWith(QLatin1String("//"))
                        || v.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)
                        || v.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
                        info.forbidden << v;
                    // Every src is flagged whatever its target, so a page may load nothing, not
                    // even a local file.
                    if (an == QLatin1String("src"))
                        info.forbidden << v; // pages carry no images of their own
                    else
                        info.links << v;
                }
            }
        } else if (tok == QXmlStreamReader::EndElement) {
            if (xml.name().toString().toLower() == QLatin1String("title"))
                inTitle = false;
            if (xml.name().toString().toLower() == QLatin1String("h1"))
                inHeading = false;
        } else if (tok == QXmlStreamReader::Characters) {
            // Each text piece of the title is trimmed before it is appended; helpShowsInBrowser
            // compares the result with the browser's title.
            if (inTitle)
                info.title += xml.text().toString().trimmed();
            if (inHeading)
                info.heading += xml.text().toString();
        }
    }
    // A root-element error takes precedence over a later parse error.
    if (xml.hasError() && info.error.isEmpty())
        info.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return info;
}

// Two-cell table rows of a help page: first cell (a fault code) to second.
QMap<QString, QString> helpCodeTable(const QString &page)
{
    QMap<QString, QString> rows;
    QXmlStreamReader xml(page);
    QStringList cells;
    QString cell;
    bool inCell = false;
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("tr"))
                cells.clear();
            if (xml.name() == QLatin1String("td")) {
                inCell = true;
                cell.clear();
            }
        } else if (tok == QXmlStreamReader::Characters && inCell) {
            // Cell text is collected raw and collapsed by simplified() at the closing td, so line
            // breaks and runs of blanks inside a cell become single spaces.
            cell += xml.text();
        } else if (tok == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("td")) {
                inCell = false;
                cells << cell.simplified();
            } else if (xml.name() == QLatin1String("tr") && cells.size() == 2) {
                bool isCode = false;
                cells.at(0).toInt(&isCode);
                if (isCode)
                    rows.insert(cells.at(0), cells.at(1));
            }
        }
    }
    return rows;
}

// For example ("de", "topic10") gives <source>/data/help/de/topic10.html.
QString helpPath(const QString &lang, const QString &topic)
{
    return kDataDir + QStringLiteral("/help/") + lang + QLatin1Char('/') + topic
           + QStringLiteral(".html");
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    void identLists_data();
    void identLists();
    void faultDescriptions_data();
    void faultDescriptions();
    void faultLanguagesAgree();
    void testerLoadsShippedLists();
    void testerLoadsShippedDescriptions_data();
    void testerLoadsShippedDescriptions();
    void helpPages_data();
    void helpPages();
    void helpShowsInBrowser_data();
    void helpShowsInBrowser();
    void helpLanguagesAgree_data();
    void helpLanguagesAgree();
    void desktopEntry();
    void installLayout();
};

void TestDataFiles::identLists_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("identPattern");
    QTest::addColumn<int>("minRows");
    // Bosch numbers are ten digits once the spaces are out; alpha codes are
    // two characters. The Bosch list carries at least the confirmed unit.
    QTest::newRow("BN.lst") << "BN.lst" << "^[0-9]{10}$" << 1;
    // Two characters, neither a comma nor whitespace; a minimum of 0 lets this list hold no
    // records, but the file must still exist and not be empty.
    QTest::newRow("AC.lst") << "AC.lst" << "^[^,\\s]{2}$" << 0;
}

void TestDataFiles::identLists()
{
    QFETCH(QString, file);
    QFETCH(QString, identPattern);
    QFETCH(int, minRows);

    const QByteArray bytes = readAll(kDataDir + QLatin1Char('/') + file);
    QVERIFY2(!bytes.isEmpty(), qPrintable(file + " is missing or empty"));
    QString text;
    QVERIFY2(decodeUtf8(bytes, &text), "not valid UTF-8");

    QStringList rejected;
    const QList<IdentRow> rows = parseIdentList(text, &rejected);
    // Any line with fewer than two commas fails the test and is listed with its line number.
    QVERIFY2(rejected.isEmpty(), qPrintable(rejected.join(QLatin1Char('\n'))));
    QVERIFY(rows.size() >= minRows);

    const QRegularExpression re(identPattern);
    QSet<QString> seen;
    for (const IdentRow &r : rows) {
        const QString where = QStringLiteral("line %1").arg(r.line);
        // The pattern is matched against the identifier exactly as it was cut from the line, with
        // nothing removed.
        QVERIFY2(re.match(r.ident).hasMatch(), qPrintable(where + ": ident " + r.ident));
        // The first repeat of an identifier fails, reported at the line of the repeat.
        QVERIFY2(!seen.contains(r.ident), qPrintable(where + ": duplicate " + r.ident));
        seen.insert(r.ident);
        // Blanks next to a comma would be shown as part of the text.
        for (const QString &f : {r.ecu, r.engine}) {
            QVERIFY2(!f.isEmpty(), qPrintable(where + ": empty field"));
            QVERIFY2(f == f.trimmed(), qPrintable(where + ": blank next to a comma"));
        }
        // The ECU text must contain "ML4.1" or "M1.5", case-sensitively.
        QVERIFY2(r.ecu.contains(QLatin1String("ML4.1")) || r.ecu.contains(QLatin1String("M1.5")),
                 qPrintable(where + ": ECU text names no served system"));
    }
}

void TestDataFiles::faultDescriptions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cautionWord");
    QTest::addColumn<QString>("manualWord");
    QTest::addColumn<QString>("helpLang");
    QTest::newRow("English") << "ErrE.lst" << "(unconfirmed)" << "workshop manual" << "en";
    QTest::newRow("Russian") << "ErrR.lst" << "(не подтверждено)" << "руководством по ремонту"
                             << "ru";
    QTest::newRow("German") << "ErrD.lst" << "(nicht bestätigt)" << "Werkstatthandbuch" << "de";
}

void TestDataFiles::faultDescriptions()
{
    QFETCH(QString, file);
    QFETCH(QString, cautionWord);
    QFETCH(QString, manualWord);
    QFETCH(QString, helpLang);

    const QByteArray bytes = readAll(kDataDir + QLatin1Char('/') + file);
    QVERIFY2(!bytes.isEmpty(), qPrintable(file + " is missing or empty"));
    QString text;
    QVERIFY2(decodeUtf8(bytes, &text), "not valid UTF-8");

    QStringList rejected;
    const QList<FaultText> entries = parseFaultList(text, &rejected);
    QVERIFY2(rejected.isEmpty(), qPrintable(rejected.join(QLatin1Char('\n'))));

    // Codes must be unique within a file; the file may also hold codes outside kFaultCodes, and
    // the help table check below covers those too.
    QMap<int, FaultText> byCode;
    for (const FaultText &e : entries) {
        QVERIFY2(!byCode.contains(e.code), qPrintable(QStringLiteral("code %1 twice").arg(e.code)));
        byCode.insert(e.code, e);
    }
    for (int code : kFaultCodes) {
        const QString c = QString::number(code);
        QVERIFY2(byCode.contains(code), qPrintable("no description for code " + c));
        const FaultText &e = byCode[code];
        QVERIFY2(!e.shortText.isEmpty(), qPrintable("code " + c + ": no short text"));
        QVERIFY2(!e.longText.isEmpty(), qPrintable("code " + c + ": no long text"));
        // The short text lives in one list column.
        QVERIFY2(e.shortText.size() <= 72, qPrintable("code " + c + ": short text too long"));
        const bool unconfirmed = kUnconfirmedCodes.contains(code);
        // Both directions are enforced: an unconfirmed code must carry the caution word, and a
        // confirmed one must not.
        QCOMPARE(e.shortText.contains(cautionWord), unconfirmed);
        if (unconfirmed)
            QVERIFY2(e.longText.contains(manualWord),
                     qPrintable("code " + c + ": no advice to check the manual"));
    }

    // The code table of the help's errors page must say what the file says.
    QString page;
    // The errors page of the same language is used; if it is missing, its empty text decodes to an
    // empty table and the size comparison fails.
    QVERIFY(decodeUtf8(readAll(helpPath(helpLang, QStringLiteral("topic10"))), &page));
    const QMap<QString, QString> table = helpCodeTable(page);
    // The table must hold exactly one row per entry, and each cell must equal the short text;
    // because cells are collapsed, a short text with a double space or a stray blank can never
    // match.
    QCOMPARE(table.size(), int(entries.size()));
    for (const FaultText &e : entries)
        QCOMPARE(table.value(QString::number(e.code)), e.shortText);
}

// Codes are compared as ordered lists, so the Russian and German files must list the same codes in
// the same order as the English one.
void TestDataFiles::faultLanguagesAgree()
{
    QStringList rejected;
    QString en;
    QVERIFY(decodeUtf8(readAll(kDataDir + QStringLiteral("/ErrE.lst")), &en));
    QList<int> enCodes;
    for (const FaultText &e : parseFaultList(en, &rejected))
        enCodes << e.code;
    // A non-empty English list keeps the comparison from passing when every file parses to
    // nothing.
    QVERIFY(!enCodes.isEmpty());
    for (const char *other : {"/ErrR.lst", "/ErrD.lst"}) {
        QString text;
        QVERIFY(decodeUtf8(readAll(kDataDir + QString::fromLatin1(other)), &text));
        QList<int> codes;
        for (const FaultText &e : parseFaultList(text, &rejected))
            codes << e.code;
        QCOMPARE(codes, enCodes);
    }
}

void TestDataFiles::testerLoadsShippedLists()
{
    // The tester's own loader must read every record line as the format
    // rules above do: nothing dropped, nothing merged, no field shifted.
    const QString bn = kDataDir + QStringLiteral("/BN.lst");
    const QString ac = kDataDir + QStringLiteral("/AC.lst");
    kalverin::IdentLists lists;
    lists.loadFiles(bn, ac);
    // Generic over both list types; a failing check inside it returns only from the lambda, but
    // the test is still marked as failed.
    const auto check = [](const QString &path, const auto &loaded) {
        QString text;
        QVERIFY(decodeUtf8(readAll(path), &text));
        QStringList rejected;
        const QList<IdentRow> expected = parseIdentList(text, &rejected);
        // Records are compared by position, so the loader must keep the file order and must not
        // drop or merge lines.
        QCOMPARE(int(loaded.size()), int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(loaded.at(i).Ident, expected.at(i).ident);
            QCOMPARE(loaded.at(i).Ecu, expected.at(i).ecu);
            QCOMPARE(loaded.at(i).Engine, expected.at(i).engine);
        }
    };
    check(bn, lists.boschList());
    check(ac, lists.aCodeList());
    QVERIFY(!lists.boschList().isEmpty());

    // The confirmed unit is named from the list, not from the fallback.
    QString ecu, engine;
    lists.lookup(QStringLiteral("0 261 200 104"), QStringLiteral("??"), kalverin::EcuML41, ecu, engine);
    QCOMPARE(ecu, QStringLiteral("Motronic ML4.1"));
    QVERIFY(!engine.isEmpty());
}

void TestDataFiles::testerLoadsShippedDescriptions_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << "ErrE.lst";
    QTest::newRow("Russian") << "ErrR.lst";
    QTest::newRow("German") << "ErrD.lst";
}

void TestDataFiles::testerLoadsShippedDescriptions()
{
    QFETCH(QString, file);
    const QString path = kDataDir + QLatin1Char('/') + file;
    kalverin::FaultDescriptions desc;
    // Loaded entries are compared by position with this file's own parse, including the "\n\r"
    // joins inside the long texts.
    desc.loadFile(path);
    const QList<kalverin::TError> loaded = desc.list();

    QString text;
    QVERIFY(decodeUtf8(readAll(path), &text));
    QStringList rejected;
    const QList<FaultText> expected = parseFaultList(text, &rejected);
    QCOMPARE(int(loaded.size()), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(int(loaded.at(i).Code), expected.at(i).code);
        QCOMPARE(loaded.at(i).ShortText, expected.at(i).shortText);
        QCOMPARE(loaded.at(i).LongText, expected.at(i).longText);
    }
    // Each known code, written as a decimal string, must give a tip that is present and not empty.
    for (int code : kFaultCodes) {
        const auto tip = desc.infoTip(QString::number(code));
        QVERIFY2(tip && !tip->isEmpty(), qPrintable(QStringLiteral("no tip for %1").arg(code)));
    }
}

void TestDataFiles::helpPages_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("topic");
    // Three languages times nine topics give 27 rows, named like "en/index"; helpShowsInBrowser
    // reuses the same rows.
    for (const char *lang : {"en", "ru", "de"})
        for (const QString &t : kTopics)
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(lang), t)))
                << QString::fromLatin1(lang) << t;
}

void TestDataFiles::helpPages()
{
    QFETCH(QString, lang);
    QFETCH(QString, topic);

    const QString path = helpPath(lang, topic);
    const QByteArray bytes = readAll(path);
    QVERIFY2(!bytes.isEmpty(), qPrintable(path + " is missing or empty"));
    QString text;
    QVERIFY2(decodeUtf8(bytes, &text), "not valid UTF-8");

    const HtmlInfo info = scanHtml(text);
    QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
    // The lang attribute of the root must equal the name of the folder the page sits in.
    QCOMPARE(info.lang, lang);
    QVERIFY(info.utf8Declared);
    QVERIFY(!info.title.isEmpty());
    QVERIFY(info.hasHeading);
    QVERIFY2(info.forbidden.isEmpty(), qPrintable(info.forbidden.join(QLatin1Char(' '))));

    // Every link stays inside the help folder and lands on a page and an
    // anchor that exist.
    bool linksHome = topic == QLatin1String("index");
    for (const QString &href : info.links) {
        const int hash = href.indexOf(QLatin1Char('#'));
        const QString file = hash < 0 ? href : href.left(hash);
        const QString anchor = hash < 0 ? QString() : href.mid(hash + 1);
        // The file part may hold no '/', which rules out subfolders, parent folders and absolute
        // paths.
        QVERIFY2(!file.contains(QLatin1Char('/')), qPrintable("link leaves the folder: " + href));
        // A link such as "#x" has an empty file part, so its anchor is looked up in the page
        // itself.
        QString targetText = text;
        if (!file.isEmpty()) {
            const QString target = kDataDir + QStringLiteral("/help/") + lang + QLatin1Char('/') + file;
            QVERIFY2(QFileInfo::exists(target), qPrintable("dead link: " + href));
            QVERIFY(decodeUtf8(readAll(target), &targetText));
            // Any link to index.html counts as the way back, with or without an anchor.
            if (file == QLatin1String("index.html"))
                linksHome = true;
        }
        if (!anchor.isEmpty())
            QVERIFY2(scanHtml(targetText).ids.contains(anchor), qPrintable("no anchor for " + href));
    }
    // Every page other than the index must link back to index.html.
    QVERIFY2(linksHome, "no link back to the contents");
}

void TestDataFiles::helpShowsInBrowser_data()
{
    helpPages_data();
}

void TestDataFiles::helpShowsInBrowser()
{
    // The help window is a QTextBrowser reading the file itself: it must
    // pick up the encoding (Cyrillic, degree signs) and the title.
    QFETCH(QString, lang);
    QFETCH(QString, topic);
    const QString path = helpPath(lang, topic);
    QString text;
    QVERIFY(decodeUtf8(readAll(path), &text));
    const HtmlInfo info = scanHtml(text);
    // Requires a first h1 that holds visible text, which is what is looked for in the rendered
    // output below.
    QVERIFY(!info.heading.trimmed().isEmpty());

    QTextBrowser browser;
    // The browser reads and decodes the file on its own, so this checks the page's encoding
    // declaration as well as the file.
    browser.setSource(QUrl::fromLocalFile(path));
    QCOMPARE(browser.documentTitle(), info.title);
    const QString shown = browser.toPlainText();
    QVERIFY2(shown.contains(info.heading.simplified()), qPrintable(shown.left(200)));
    // A replacement character in the shown text means the browser decoded some bytes wrongly.
    QVERIFY(!shown.contains(QChar::ReplacementCharacter));
    // Following a link with an anchor lands on the named page.
    for (const QString &href : info.links) {
        // Skips links without an anchor and links to anchors on the same page; only the first link
        // that names another file and an anchor is followed.
        if (!href.contains(QLatin1Char('#')) || href.startsWith(QLatin1Char('#')))
            continue;
        // The href is resolved against the page's own file URL, the same way a click would resolve
        // it.
        browser.setSource(QUrl::fromLocalFile(path).resolved(QUrl(href)));
        QCOMPARE(browser.source().fileName(), href.section(QLatin1Char('#'), 0, 0));
        QCOMPARE(browser.source().fragment(), href.section(QLatin1Char('#'), 1));
        QVERIFY(!browser.toPlainText().isEmpty());
        break;
    }
}

void TestDataFiles::helpLanguagesAgree_data()
{
    QTest::addColumn<QString>("topic");
    for (const QString &t : kTopics)
        QTest::newRow(qPrintable(t)) << t;
}

void TestDataFiles::helpLanguagesAgree()
{
    // The window opens a topic (and an anchor in it) in the current
    // language, so every language must offer the same anchors and links.
    QFETCH(QString, topic);
    QString en;
    QVERIFY(decodeUtf8(readAll(helpPath(QStringLiteral("en"), topic)), &en));
    const HtmlInfo e = scanHtml(en);
    // Only the index may have no anchors; every other topic must offer at least one to link into.
    QVERIFY(!e.ids.isEmpty() || topic == QLatin1String("index"));
    QStringList el = e.links;
    el.sort();
    for (const char *lang : {"ru", "de"}) {
        QString other;
        QVERIFY(decodeUtf8(readAll(helpPath(QString::fromLatin1(lang), topic)), &other));
        const HtmlInfo o = scanHtml(other);
        // Anchor sets must be identical, and link lists must match after sorting, duplicates
        // included.
        QCOMPARE(o.ids, e.ids);
        QStringList ol = o.links;
        ol.sort();
        QCOMPARE(ol, el);
        // A page that is byte-for-byte the same as the English one fails, since it was not
        // translated.
        QVERIFY(en != other);
    }
}

void TestDataFiles::desktopEntry()
{
    QString text;
    QVERIFY(decodeUtf8(readAll(kDataDir + QStringLiteral("/kalverin.desktop")), &text));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The text is split on LF only, so a CRLF file leaves a CR on this line and on every value,
    // and the comparisons fail.
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    QMap<QString, QString> keys;
    for (const QString &l : lines) {
        // Each line is split at its first '='; lines that start with '=' or hold none are ignored,
        // and a key that occurs again overwrites the earlier value, whatever group it is in.
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq > 0)
            keys.insert(l.left(eq), l.mid(eq + 1));
    }
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("kalverin"));
    QVERIFY(keys.value(QStringLiteral("Categories")).endsWith(QLatin1Char(';')));
    // The icon name must be the installed icon file's base name.
    const QString icon = keys.value(QStringLiteral("Icon"));
    QVERIFY(!icon.isEmpty());
    const QByteArray svg = readAll(kDataDir + QLatin1Char('/') + icon + QStringLiteral(".svg"));
    QVERIFY2(!svg.isEmpty(), qPrintable("no icon file for " + icon));
    // The icon must be an svg root with a viewBox, and the rest is read to the end so that any
    // later well-formedness error is caught.
    QXmlStreamReader xml(svg);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QStringLiteral("svg"));
    QVERIFY(xml.attributes().hasAttribute(QStringLiteral("viewBox")));
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

void TestDataFiles::installLayout()
{
    // Install the data component into a scratch prefix, as a package
    // build does, and check that everything lands where the tester, the
    // desktop and udev look for it.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(KALVERIN_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(KALVERIN_BINARY_DIR),
                 QStringLiteral("--component"), QStringLiteral("data"),
                 QStringLiteral("--prefix"), prefix.path()});
    // The install may take up to two minutes; the merged output is shown if it fails or exits
    // non-zero.
    QVERIFY(cmake.waitForFinished(120000));
    QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0,
             cmake.readAll().constData());

    // The data directory is taken relative to the scratch prefix, matching what the build
    // configured.
    const QString share = prefix.path() + QStringLiteral("/" KALVERIN_INSTALL_DATADIR);
    for (const char *f : {"BN.lst", "AC.lst", "ErrE.lst", "ErrR.lst", "ErrD.lst"}) {
        const QString name = QString::fromLatin1(f);
        const QByteArray installed = readAll(share + QStringLiteral("/kalverin/") + name);
        QVERIFY2(!installed.isEmpty(), qPrintable(name + " not installed"));
        // The installed lists must be byte-identical to the ones in the source tree.
        QCOMPARE(installed, readAll(kDataDir + QLatin1Char('/') + name));
    }
    for (const char *lang : {"en", "ru", "de"})
        for (const QString &t : kTopics) {
            const QString rel = QStringLiteral("/kalverin/help/%1/%2.html").arg(QLatin1String(lang), t);
            QVERIFY2(QFileInfo::exists(share + rel), qPrintable(rel + " not installed"));
        }
    QVERIFY(QFileInfo::exists(share + QStringLiteral("/applications/kalverin.desktop")));
    QVERIFY(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/kalverin.svg")));

    // udev rules are looked up under lib/udev/rules.d of the prefix, not under the data directory,
    // and exactly one rules file may be installed.
    const QDir rules(prefix.path() + QStringLiteral("/lib/udev/rules.d"));
    const QStringList ruleFiles = rules.entryList({QStringLiteral("*.rules")}, QDir::Files);
    QCOMPARE(ruleFiles.size(), 1);
    const QString rule = QString::fromUtf8(readAll(rules.filePath(ruleFiles.first())));
    // With the multiline option, ^ matches at each line start; the line must not start with '#',
    // and ftdi_sio and the latency setting must appear on that same line, since '.' does not cross
    // line ends.
    const QRegularExpression active(QStringLiteral("^\\s*[^#\\s].*ftdi_sio.*"
                                                   "ATTR\\{latency_timer\\}=\"1\""),
                                    QRegularExpression::MultilineOption);
    QVERIFY2(active.match(rule).hasMatch(), qPrintable(rule));
}

// A full application object is created, since helpShowsInBrowser builds a QTextBrowser widget.
QTEST_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
