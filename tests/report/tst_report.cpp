// The plot report: the refresh line, the pictures, the page as PDF (read
// back with poppler's pdfinfo, pdftotext and pdftoppm), the preview, and the
// Print button's stop / take / play sequence against a fake window.

#include "ParamSelection.h"
#include "Report.h"

#include <qcustomplot.h>

#include <QAction>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kalverin;

namespace {

// Saturated background colours, one per strip, easy to find in a raster.
const QColor kStripColours[7] = {QColor(230, 40, 40),  QColor(40, 200, 40), QColor(40, 40, 230),
                                 QColor(230, 230, 40), QColor(230, 40, 230), QColor(40, 230, 230),
                                 QColor(240, 140, 20)};

// Strip names by index: entry k goes with kStripColours[k] and kValues.at(k). makeInput uses this
// list for every language setting except the exact string "RUS", and FakeWindow::strip always uses
// it.
const QStringList kNamesEnglish = {"Engine Speed (rpm)",
                                   "Spark advance (deg.)",
                                   "Injection Pulse (ms)",
                                   "Air Flow Sensor (V)",
                                   "Battery Voltage (V)",
                                   "Air Temperature Sensor (°C)",
                                   "Coolant Temperature Sensor (°C)"};
// Picked by makeInput only when the language setting is exactly "RUS". Both name lists have seven
// entries, so makeInput can build at most seven strips.
const QStringList kNamesRussian = {QStringLiteral("Обороты двигателя (об/мин)"),
                                   QStringLiteral("Угол зажигания (град.)"),
                                   QStringLiteral("Длительность впрыска (мс)"),
                                   QStringLiteral("Расходомер воздуха (В)"),
                                   QStringLiteral("Напряжение бортсети (В)"),
                                   QStringLiteral("Температура входящего воздуха (град.С)"),
                                   QStringLiteral("Температура охлаждающей жидкости (град.С)")};
// Value-box text per strip. pdfPage expects each one among the extracted words, right after its
// strip's name.
const QStringList kValues = {"850", "12.5", "2.31", "1.45", "13.9", "24", "88"};

// Page geometry the printed page must show, in millimetres.
constexpr double kPageWidthMm = 297.0, kPageHeightMm = 210.0;
// Printable-area inset on every side. The preview test checks each margin against 6.35 mm, and the
// layout test converts it to 6.35 / 25.4 * 72 = 18.0 pt.
constexpr double kMarginMm = 6.35;
// pdfPage requires every picture's bottom to lie above 210 - 6.35 - 5.027 = 198.623 mm.
constexpr double kFooterMm = 5.027;
// 6.35 + 18.785 = 25.135 mm from the page top. Region tops in kDesignRegionTopMm are added to this
// value.
constexpr double kDetailTopMm = kMarginMm + 18.785; // below the header band
// 6.35 + 0.794 = 7.144 mm. pdfPage expects every picture's left edge here within 1.2 mm.
constexpr double kPictureLeftMm = kMarginMm + 0.794;
constexpr double kMmPerScreenPixel = 25.4 / 96.0;
// Offsets from kDetailTopMm, one per region. pdfPage applies all seven only when seven strips are
// shown; with fewer strips it applies only the first, and the rest must stack.
const double kDesignRegionTopMm[7] = {4.233, 28.046, 51.594, 75.142, 99.219, 123.561, 147.902};

// Resolution used to rasterise the PDF for pdfPage. At 50 dpi a 297 mm page is about 585 px wide.
constexpr int kRasterDpi = 50;
// Raster pixels to millimetres at kRasterDpi, e.g. 585 px gives 297.18 mm.
double pxToMm(double px) { return px * 25.4 / kRasterDpi; }
// Rounds to the nearest raster pixel; halves go away from zero. Example: 6.35 mm gives exactly
// 12.5 px, which becomes 13.
int mmToPx(double mm) { return int(std::lround(mm * kRasterDpi / 25.4)); }

// The figure and the axis rect both get the strip colour, so the picture's corners and the region
// on the raster can be found by that colour alone. The curve is a 2 px black sine of 51 samples
// shifted by seed, with the y range a little wider than ±1. Callers keep the plot in m_plots
// because ReportStrip only points at it.
std::unique_ptr<QCustomPlot> makePlot(const QColor &background, int seed)
{
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(640, 120);
    plot->setBackground(QBrush(background));
    plot->axisRect()->setBackground(QBrush(background));
    QCPGraph *graph = plot->addGraph();
    graph->setPen(QPen(Qt::black, 2));
    QVector<double> x, y;
    for (int i = 0; i <= 50; ++i) {
        x << i;
        y << std::sin(i / 4.0 + seed);
    }
    graph->setData(x, y);
    plot->xAxis->setRange(0, 50);
    plot->yAxis->setRange(-1.2, 1.2);
    return plot;
}

// Runs the tool synchronously for up to 120 s and returns only stdout. A timeout, crash or
// non-zero exit logs stderr and returns an empty string, so the caller's later contains() check
// fails and prints that empty output rather than stopping here.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << program << args << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Splits on any run of whitespace, drops empty pieces and sorts, keeping duplicates. Two texts
// then compare equal when they hold the same words in any order and with any line breaks, e.g. "b
// a\n a" gives [a, a, b].
QStringList tokens(const QString &text)
{
    QStringList list = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    list.sort();
    return list;
}

// Sum of absolute RGB differences below 60; alpha is ignored. Example: pixel (240, 50, 30) against
// (230, 40, 40) gives 10 + 10 + 10 = 30, which counts as near.
bool near(QRgb pixel, const QColor &colour)
{
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green())
        + std::abs(qBlue(pixel) - colour.blue())
        < 60;
}

// Result of a colour search: the number of matching pixels and their bounding box. The box starts
// as a null QRect, and uniting a null rect with another gives the other, so the first match seeds
// it.
struct Found {
    int count = 0;
    QRect box;
};

Found findColour(const QImage &image, const QColor &colour)
{
    Found found;
    for (int y = 0; y < image.height(); ++y) {
        // Reads each scan line as 32-bit QRgb values. pdfPage converts the raster to Format_RGB32
        // before calling this.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (near(line[x], colour)) {
                ++found.count;
                found.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

// Share of the columns from x0 to x1 (mm) with a dark pixel near height y (mm).
double darkShare(const QImage &image, double yMm, double x0Mm, double x1Mm)
{
    // A column counts as dark if any of the three rows around yMm has gray below 170; this absorbs
    // a one-pixel rounding shift of a thin rule. Example: 13.494 mm maps to row 27, so rows 26 to
    // 28 are tested. An empty column range returns 0.
    int dark = 0, all = 0;
    for (int x = mmToPx(x0Mm); x <= mmToPx(x1Mm); ++x, ++all) {
        for (int y = mmToPx(yMm) - 1; y <= mmToPx(yMm) + 1; ++y) {
            if (qGray(image.pixel(x, y)) < 170) {
                ++dark;
                break;
            }
        }
    }
    return all ? double(dark) / all : 0.0;
}

// The Print button's view of a main window, recording what is asked of it.
class FakeWindow : public ReportHost {
public:
    // Which transport button the fake shows as pressed; NoneDown until a test sets it.
    enum Transport { Play, Stop, Rewind, FastForward, NoneDown };
    Transport transport = NoneDown;
    bool live = false; // the display scrolls
    // Returned as the selection size and also divides 600 to give the picture height, e.g. 3 gives
    // 1000 x 200.
    int count = 0;
    // Every call the report code makes, in order. printSequence compares it word for word with the
    // expected sequence.
    QStringList log;

    bool isPlayDown() const override { return transport == Play; }
    bool isStopDown() const override { return transport == Stop; }
    // Pressing a button only records it and changes the pressed state; it does not start or stop
    // the display.
    void setPlayDown() override { transport = Play; log << "PlayDown"; }
    void setStopDown() override { transport = Stop; log << "StopDown"; }
    // The actions are what change live, and live decides which value text strip() returns.
    void playAction() override { live = true; log << "Play"; }
    void stopAction() override { live = false; log << "Stop"; }
    int selectedCount() const override { return count; }
    // Logs through const_cast because the interface method is const. The value is "moving" while
    // live and "held k" otherwise, so printSequence can tell whether the strips were taken while
    // the display was frozen.
    ReportStrip strip(int k) const override
    {
        const_cast<FakeWindow *>(this)->log << QStringLiteral("strip%1").arg(k);
        QImage picture(1000, 600 / count, QImage::Format_RGB32);
        picture.fill(kStripColours[k]);
        // What the value box shows right now: a moving value while live.
        return {nullptr, picture, kNamesEnglish.at(k),
                live ? QStringLiteral("moving") : QStringLiteral("held %1").arg(k)};
    }
    // Fixed to ML4.1 and English, which is why printSequence compares refreshLine with
    // reportRefreshLine(EcuML41, n, Lang::English).
    EcuType detectedEcuType() const override { return EcuML41; }
    Lang interfaceLanguage() const override { return Lang::English; }
};

} // namespace

// Registers EcuType with the meta-type system, which QTest::addColumn<EcuType> and QFETCH need.
Q_DECLARE_METATYPE(kalverin::EcuType)

class TestReport : public QObject {
    Q_OBJECT

private slots:
    // Checked once before any test; a failed check here ends the whole run.
    void initTestCase();
    // Runs after each test function, so locale changes and plots do not carry over into the next
    // test.
    void cleanup();

    void refreshLine_data();
    void refreshLine();
    void dateText_data();
    void dateText();

    void picturesAreTakenAtThousandByH_data();
    void picturesAreTakenAtThousandByH();
    void readyPicturesAreFitted();

    void pdfPage_data();
    void pdfPage();

    void checksUnderTheStrips_data();
    void checksUnderTheStrips();
    void faultReadsAndErasesPrinted_data();
    void faultReadsAndErasesPrinted();
    void textsInsideThePageAndApart_data();
    void textsInsideThePageAndApart();
    void savingReplacesAndReportsFailure();
    void savedFileFollowsUmask_data();
    void savedFileFollowsUmask();
    void labelsStandClearOfThePicture();
    void emulatedDataMarked_data();
    void emulatedDataMarked();
    void previewShowsOneLandscapePage();
    void previewOffersSavingAsPdf_data();
    void previewOffersSavingAsPdf();

    void printSequence_data();
    void printSequence();

private:
    // Builds n strips from live plots with English or Russian names, a prefix on each name, and
    // the matching values.
    ReportInput makeInput(EcuType ecu, int n, const QString &language, const QDate &date,
                          const QString &namePrefix = {});

    // Holds every PDF and raster the run writes. It is removed with the test object because
    // QTemporaryDir auto-removes by default.
    QTemporaryDir m_dir;
    // Owns the plots that ReportStrip entries point at; they must outlive buildReportPage and are
    // cleared in cleanup().
    std::vector<std::unique_ptr<QCustomPlot>> m_plots;
};

void TestReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // All three poppler tools must be on PATH; the tool's name becomes the failure message.
    for (const char *tool : {"pdfinfo", "pdftotext", "pdftoppm"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
}

// The session's guided checks: under the strips, wrapped to the page,
// every one of them; what does not fit under the strips goes on to a
// second page.
void TestReport::checksUnderTheStrips_data()
{
    QTest::addColumn<int>("strips");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("pages");
    // Columns: strips shown, checks added, pages the PDF must have. Twelve checks under seven
    // strips, or forty under one, spill onto a second page.
    QTest::newRow("1 strip, 2 checks") << 1 << 2 << 1;
    QTest::newRow("7 strips, 2 checks") << 7 << 2 << 1;
    QTest::newRow("7 strips, 12 checks") << 7 << 12 << 2;
    QTest::newRow("1 strip, 40 checks") << 1 << 40 << 2;
}

void TestReport::checksUnderTheStrips()
{
    QFETCH(int, strips);
    QFETCH(int, checks);
    QFETCH(int, pages);
    ReportInput input = makeInput(EcuML41, strips, "ENG", QDate(2026, 3, 7));
    // Each check is long enough to wrap and carries its index at both ends, so both ends can be
    // found after wrapping.
    for (int i = 0; i < checks; ++i)
        input.provenance.checks << QStringLiteral("Check-%1- [AGREES]; long words about what was measured and the "
                                                  "reference it was held against, long enough to wrap on a landscape "
                                                  "page of this size at this font, end[%1]")
                                       .arg(i);
    // The page must carry the checks unchanged and in order; wrapping is judged only in the PDF
    // text.
    const ReportPage page = buildReportPage(input);
    QCOMPARE(page.checkLines, input.provenance.checks);
    const QString pdf = m_dir.filePath(QStringLiteral("checks-%1-%2.pdf").arg(strips).arg(checks));
    QString error;
    QVERIFY2(saveReportPdf(page, pdf, &error), qPrintable(error));
    const QString info = runTool("pdfinfo", {pdf});
    // MultilineOption lets ^ and $ anchor the "Pages:" line inside the full pdfinfo output.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+%1$").arg(pages),
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    // simplified() joins wrapped lines into one, so a check broken across lines still matches.
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).simplified();
    for (int i = 0; i < checks; ++i) {
        QVERIFY2(text.contains(QStringLiteral("Check-%1- [AGREES]").arg(i)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("end[%1]").arg(i)), qPrintable(text));
    }
    // In their order, the page heading again on a further page.
    QVERIFY(text.indexOf(QStringLiteral("end[%1]").arg(checks - 1)) > text.indexOf(QStringLiteral("Check-0- ")));
    // The title appears once per page, so its count equals the page count.
    QCOMPARE(text.count(QStringLiteral("KALVERIN")), pages);
}

void TestReport::faultReadsAndErasesPrinted_data()
{
    QTest::addColumn<QString>("iface");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("erased");
    QTest::addColumn<QString>("none");
    // The fault lines must end with these texts. Russian and German rows check only the codes, and
    // their empty `none` text matches any ending.
    QTest::newRow("English") << "ENG" << "Fault memory read: 12, 23" << "Fault memory erased; it held: 12, 23"
                             << "no faults stored";
    QTest::newRow("Russian") << "RUS" << "12, 23" << "12, 23" << "";
    QTest::newRow("German") << "DEU" << "12, 23" << "12, 23" << "";
}

void TestReport::faultReadsAndErasesPrinted()
{
    // The fault memory as the connection read it, an erase, the read after
    // it: three lines after the checks, each with its clock time.
    QFETCH(QString, iface);
    QFETCH(QString, read);
    QFETCH(QString, erased);
    QFETCH(QString, none);
    ReportInput input = makeInput(EcuML41, 3, iface, QDate(2026, 3, 7));
    input.provenance.checks << QStringLiteral("Idle speed [AGREES]");
    // The events hold UTC times taken from a local 10:15:30, and the lines must show that local
    // clock time again.
    const QDateTime t0(QDate(2026, 3, 7), QTime(10, 15, 30), Qt::LocalTime);
    // Four events: a read with codes 12 and 23, an erase that held them, an empty read, and a
    // pause. Only the first three may become lines.
    RecordingEvent r{RecordingEvent::Kind::Faults, 1000, {12, 23}, {}, t0.toUTC(), 0};
    RecordingEvent e{RecordingEvent::Kind::Erase, 5000, {12, 23}, {}, t0.addSecs(4).toUTC(), 0};
    RecordingEvent after{RecordingEvent::Kind::Faults, 7000, {}, {}, t0.addSecs(6).toUTC(), 0};
    RecordingEvent pause{RecordingEvent::Kind::Pause, 8000, {}, {}, t0.addSecs(7).toUTC(), 0};
    input.faultEvents = {r, e, after, pause};
    const ReportPage page = buildReportPage(input);
    QCOMPARE(page.faultLines.size(), 3);
    // The erase is 4 s after t0, so the second line starts with 10:15:34.
    QVERIFY2(page.faultLines.at(0).startsWith(QLatin1String("10:15:30 ")), qPrintable(page.faultLines.at(0)));
    QVERIFY2(page.faultLines.at(1).startsWith(QLatin1String("10:15:34 ")), qPrintable(page.faultLines.at(1)));
    QVERIFY2(page.faultLines.at(0).endsWith(read), qPrintable(page.faultLines.at(0)));
    QVERIFY2(page.faultLines.at(1).endsWith(erased), qPrintable(page.faultLines.at(1)));
    // The empty read shows the no-faults text and none of the earlier codes.
    QVERIFY(page.faultLines.at(2).endsWith(none));
    QVERIFY(!page.faultLines.at(2).contains(QLatin1String("12")));
    const QString pdf = m_dir.filePath(QStringLiteral("faults-%1.pdf").arg(iface));
    QString error;
    QVERIFY2(saveReportPdf(page, pdf, &error), qPrintable(error));
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).simplified();
    for (const QString &line : page.faultLines)
        QVERIFY2(text.contains(line.simplified()), qPrintable(line + QLatin1String(" not in: ") + text));
    // After the checks.
    QVERIFY(text.indexOf(QLatin1String("Idle speed [AGREES]")) < text.indexOf(page.faultLines.at(0).simplified()));
}

namespace {

// The words of a PDF with their boxes in points, page by page, as
// poppler's pdftotext -bbox gives them.
struct PdfWord {
    // Zero-based index into PdfWords::pages; the box is in points with the origin at the page's
    // top left.
    int page = 0;
    QRectF box;
    QString text;
};

struct PdfWords {
    QList<QSizeF> pages;
    QList<PdfWord> words;
};

// Splits the -bbox output at "<page " so each chunk holds one page, skips the text before the
// first page, and puts the marker back so the size regex can match. A chunk without a size is
// skipped with its words, which keeps each word's page index equal to the page's position in
// out.pages. The regexes are static, so they are compiled once.
PdfWords pdfWords(const QString &pdf)
{
    PdfWords out;
    const QString html = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QStringList chunks = html.split(QStringLiteral("<page "));
    for (qsizetype i = 1; i < chunks.size(); ++i) {
        const QString chunk = QStringLiteral("<page ") + chunks.at(i);
        const QRegularExpressionMatch pm = pageRe.match(chunk);
        if (!pm.hasMatch())
            continue;
        out.pages << QSizeF(pm.captured(1).toDouble(), pm.captured(2).toDouble());
        auto it = wordRe.globalMatch(chunk);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            PdfWord w;
            w.page = int(out.pages.size()) - 1;
            w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            w.text = m.captured(5);
            out.words << w;
        }
    }
    return out;
}

} // namespace

// Every text of the page lies inside the printable area and clear of every
// other text, in each interface language, for live data and for a reviewed
// file: the longest header there is (the virtual mark, a long
// identification, a long file name), seven strips and more checks than fit
// under them.
void TestReport::textsInsideThePageAndApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("review");
    QTest::addColumn<QString>("rate");
    for (const char *language : {"ENG", "RUS", "DEU"}) {
        // The rate as each language writes it: a dot for English, a comma for Russian and German.
        // The trailing space stops a longer figure such as "~2.175" from matching.
        const QString rate = QLatin1String(language) == QLatin1String("ENG") ? "~2.17 " : "~2,17 ";
        QTest::addRow("%s, live", language) << language << false << rate;
        QTest::addRow("%s, review", language) << language << true << rate;
    }
}

void TestReport::textsInsideThePageAndApart()
{
    QFETCH(QString, language);
    QFETCH(bool, review);
    QFETCH(QString, rate);
    const Lang lang = langFromSetting(language);
    // The default locale is fixed, so only the interface language can decide the number format;
    // cleanup() sets it back to C.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    ReportInput input;
    // A reviewed file has no detected ECU, and it carries the file name as both port and recording
    // file, which gives a long header line.
    input.ecuType = review ? EcuNone : EcuML41;
    input.language = lang;
    input.printDate = QDate(2026, 3, 7);
    input.measuredRate = 2.17;
    for (int k = 0; k < 7; ++k) {
        m_plots.push_back(makePlot(kStripColours[k], k));
        input.strips.append({m_plots.back().get(), {}, paramLongName(k, lang), kValues.at(k)});
    }
    Provenance &p = input.provenance;
    // Six long identification fields. The test later finds them with spaces removed, to prove none
    // was cut.
    p.ident = {QStringLiteral("Motronic ML4.1"), QStringLiteral("Vauxhall Cavalier SRi 2.0 (1987)"),
               QStringLiteral("XA"), QStringLiteral("0 261 200 104"), QStringLiteral("90 000 001"),
               QStringLiteral("1 267 357 001")};
    p.ecuType = 0;
    p.baud = 8861;
    p.started = QDateTime(QDate(2026, 3, 7), QTime(10, 15), Qt::UTC);
    const QString file = QStringLiteral("/home/mechanic/.local/share/Kalverin/recordings/"
                                        "kalverin-2026-03-07T10-15-00-virtual-ml41-cavalier.csv");
    if (review) {
        p.source = Provenance::Source::File;
        p.port = file;
        input.recordingFile = file;
    } else {
        p.source = Provenance::Source::Virtual;
        p.port = QStringLiteral("virtual:ml41");
    }
    // Emulated in both rows, so the virtual mark adds to the header. Nine long checks under seven
    // strips must continue onto a second page.
    input.emulated = true;
    for (int i = 0; i < 9; ++i)
        p.checks << QStringLiteral("Check-%1- [AGREES]; idle speed 850 rpm over 30 s, coolant 90 °C; the published "
                                   "figure for this engine is 800 to 900 rpm; the idle speed is as it should be, end[%1]")
                        .arg(i);
    const ReportPage page = buildReportPage(input);
    const QString pdf = m_dir.filePath(QStringLiteral("layout-%1-%2.pdf").arg(language, review ? "review" : "live"));
    QString error;
    QVERIFY2(saveReportPdf(page, pdf, &error), qPrintable(error));

    const PdfWords words = pdfWords(pdf);
    QVERIFY(!words.pages.isEmpty());
    // At least 50 words, so a failed or empty extraction cannot pass the inside and apart checks
    // with nothing to check.
    QVERIFY(words.words.size() > 50);
    // 6.35 mm is 18.0 pt; half a point of slack gives a 17.5 pt inset on every edge of each page.
    const double margin = kMarginMm / 25.4 * 72.0 - 0.5;
    for (const PdfWord &w : words.words) {
        const QSizeF size = words.pages.at(w.page);
        const QRectF inside(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
        QVERIFY2(inside.contains(w.box),
                 qPrintable(QStringLiteral("'%1' at (%2, %3)-(%4, %5) on page %6, outside (%7, %8)-(%9, %10)")
                                .arg(w.text).arg(w.box.left()).arg(w.box.top()).arg(w.box.right())
                                .arg(w.box.bottom()).arg(w.page + 1).arg(inside.left()).arg(inside.top())
                                .arg(inside.right()).arg(inside.bottom())));
    }
    // Compares every pair of words on the same page. An overlap counts only if the common part is
    // at least 0.3 pt both wide and high, so boxes that merely touch pass.
    for (qsizetype i = 0; i < words.words.size(); ++i) {
        for (qsizetype j = i + 1; j < words.words.size(); ++j) {
            const PdfWord &a = words.words.at(i);
            const PdfWord &b = words.words.at(j);
            if (a.page != b.page)
                continue;
            const QRectF both = a.box.intersected(b.box);
            QVERIFY2(both.width() < 0.3 || both.height() < 0.3,
                     qPrintable(QStringLiteral("'%1' (%2, %3)-(%4, %5) and '%6' (%7, %8)-(%9, %10) overlap")
                                    .arg(a.text).arg(a.box.left()).arg(a.box.top()).arg(a.box.right())
                                    .arg(a.box.bottom()).arg(b.text).arg(b.box.left()).arg(b.box.top())
                                    .arg(b.box.right()).arg(b.box.bottom())));
        }
    }

    // Nothing cut: the whole identification, every check, the rate as the
    // language writes numbers, the coolant in degrees Celsius.  A long
    // text may be wrapped: compared without the blanks.
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).simplified();
    // With blanks removed, a text wrapped inside a word or between words still matches as one
    // string.
    const QString solid = QString(text).remove(QLatin1Char(' '));
    QVERIFY2(solid.contains(QStringLiteral("EPROM:1267357001")), qPrintable(text));
    QVERIFY2(solid.contains(QStringLiteral("VauxhallCavalierSRi2.0(1987)")), qPrintable(text));
    QVERIFY2(solid.contains(QStringLiteral("0261200104")), qPrintable(text));
    for (int i = 0; i < p.checks.size(); ++i)
        QVERIFY2(text.contains(QStringLiteral("end[%1]").arg(i)), qPrintable(text));
    QVERIFY2(text.contains(rate), qPrintable(text));
    QVERIFY2(text.contains(paramLongName(6, lang)), qPrintable(text));
    // Both temperature names must use the degree sign in every language, not a spelled-out unit.
    QVERIFY2(paramLongName(6, lang).contains(QStringLiteral("°C")), qPrintable(paramLongName(6, lang)));
    QVERIFY2(paramLongName(5, lang).contains(QStringLiteral("°C")), qPrintable(paramLongName(5, lang)));
    if (review)
        QVERIFY2(solid.contains(QStringLiteral("kalverin-2026-03-07T10-15-00-virtual-ml41-cavalier.csv")),
                 qPrintable(text));
}

// Resets the locale to C after each test, so a locale set by one row cannot change the next.
// Clears the plots, whose pointers the test's strips held.
void TestReport::cleanup()
{
    m_plots.clear();
    QLocale::setDefault(QLocale::c());
}

// Only the exact "RUS" picks Russian names, matching langFromSetting's treatment of lower-case
// "rus". Strips get a null image, so the picture must come from the plot. n may not exceed seven,
// because the colours, names and values are indexed by k.
ReportInput TestReport::makeInput(EcuType ecu, int n, const QString &language, const QDate &date,
                                  const QString &namePrefix)
{
    ReportInput input;
    input.ecuType = ecu;
    input.language = langFromSetting(language);
    input.printDate = date;
    const QStringList &names = language == QLatin1String("RUS") ? kNamesRussian : kNamesEnglish;
    for (int k = 0; k < n; ++k) {
        m_plots.push_back(makePlot(kStripColours[k], k));
        input.strips.append({m_plots.back().get(), {}, namePrefix + names.at(k), kValues.at(k)});
    }
    return input;
}

void TestReport::refreshLine_data()
{
    QTest::addColumn<EcuType>("ecu");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    // Refresh frequency and time segment for 1 to 7 strips on ML4.1. The segment grows by 9 s per
    // strip, and the frequency falls roughly as 1/n, e.g. 3 strips give 1.85 Hz and 27 s.
    const char *rates[7][2] = {{"5.55", "9"},  {"2.78", "18"}, {"1.85", "27"}, {"1.38", "36"},
                               {"1.11", "45"}, {"0.93", "54"}, {"0.79", "63"}};
    for (int n = 1; n <= 7; ++n)
        QTest::addRow("ML4.1 %d English", n)
            << EcuML41 << n << "ENG"
            << QStringLiteral("Parameters Refresh Frequency ~%1 Hz; Time Segment ~%2 sec.")
                   .arg(rates[n - 1][0], rates[n - 1][1]);
    QTest::newRow("ML4.1 3 Russian")
        << EcuML41 << 3 << "RUS"
        << QStringLiteral("Частота обновления параметров ~1,85 Гц; Временной отрезок ~27 сек.");
    // The figure as the interface language writes numbers.
    QTest::newRow("ML4.1 2 German")
        << EcuML41 << 2 << "DEU" << QStringLiteral("Aktualisierungsrate der Parameter ~2,78 Hz; Zeitabschnitt ~18 s.");
    // The setting is matched case by case, so "rus" falls back to English wording and a decimal
    // point.
    QTest::newRow("ML4.1 3 lower-case rus is English")
        << EcuML41 << 3 << "rus" << "Parameters Refresh Frequency ~1.85 Hz; Time Segment ~27 sec.";
    // M1.5 gets a line with "?" in place of the figures only for one or two strips; from three
    // strips on, the line is empty.
    QTest::newRow("M1.5 1") << EcuM15 << 1 << "ENG"
                            << "Parameters Refresh Frequency ~? Hz; Time Segment ~? sec.";
    QTest::newRow("M1.5 2 Russian")
        << EcuM15 << 2 << "RUS"
        << QStringLiteral("Частота обновления параметров ~? Гц; Временной отрезок ~? сек.");
    QTest::newRow("M1.5 3 left empty") << EcuM15 << 3 << "ENG" << QString();
    QTest::newRow("M1.5 7 left empty") << EcuM15 << 7 << "RUS" << QString();
    // No ECU, zero strips or more than seven strips give no line at all.
    QTest::newRow("no ECU left empty") << EcuNone << 1 << "ENG" << QString();
    QTest::newRow("no parameters") << EcuML41 << 0 << "ENG" << QString();
    QTest::newRow("more than seven") << EcuML41 << 8 << "ENG" << QString();
}

void TestReport::refreshLine()
{
    QFETCH(EcuType, ecu);
    QFETCH(int, n);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QCOMPARE(reportRefreshLine(ecu, n, langFromSetting(language)), expected);
}

// The date follows the interface language; the system's locale decides
// only among the language's own forms.
void TestReport::dateText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ru_RU, Russian") << "ru_RU" << "RUS" << "07.03.2026";
    QTest::newRow("en_US, English, four-digit year") << "en_US" << "ENG" << "3/7/2026";
    QTest::newRow("en_GB, English") << "en_GB" << "ENG" << "07/03/2026";
    QTest::newRow("C, English") << "C" << "ENG" << "7 Mar 2026";
    QTest::newRow("C, Russian: no English month") << "C" << "RUS" << "07.03.2026";
    QTest::newRow("en_GB, Russian") << "en_GB" << "RUS" << "07.03.2026";
    QTest::newRow("de_DE, English") << "de_DE" << "ENG" << "07/03/2026";
    QTest::newRow("de_DE, Russian") << "de_DE" << "RUS" << "07.03.2026";
    QTest::newRow("de_DE, German") << "de_DE" << "DEU" << "07.03.2026";
    QTest::newRow("de_AT, German: the system's own") << "de_AT" << "DEU" << "07.03.2026";
    QTest::newRow("C, German: no English month") << "C" << "DEU" << "07.03.2026";
    QTest::newRow("en_GB, German") << "en_GB" << "DEU" << "07.03.2026";
}

void TestReport::dateText()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    // Sets the system locale for this row; cleanup() restores C.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(reportDateText(QDate(2026, 3, 7), langFromSetting(language)), expected);
}

void TestReport::picturesAreTakenAtThousandByH_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("height");
    // 600 / n in integer arithmetic, e.g. seven strips give 85 rather than 85.7.
    const int heights[7] = {600, 300, 200, 150, 120, 100, 85};
    for (int n = 1; n <= 7; ++n)
        QTest::addRow("%d parameters", n) << n << heights[n - 1];
}

void TestReport::picturesAreTakenAtThousandByH()
{
    QFETCH(int, n);
    QFETCH(int, height);
    // Builds from live plots, so each picture must be the plot redrawn at 1000 x height.
    const ReportPage page = buildReportPage(makeInput(EcuML41, n, "ENG", QDate(2026, 1, 2)));
    QCOMPARE(page.regions.size(), n);
    for (int k = 0; k < n; ++k) {
        const QImage &picture = page.regions.at(k).picture;
        QCOMPARE(picture.size(), QSize(1000, height));
        // The strip's own plot was drawn: its background fills the corners.
        QVERIFY(near(picture.pixel(2, 2), kStripColours[k]));
        QVERIFY(near(picture.pixel(997, height - 3), kStripColours[k]));
        // ... and the curve is in it.
        const Found curve = findColour(picture, Qt::black);
        // A 2 px curve across 1000 px covers well over 500 black pixels; the count is printed on
        // failure.
        QVERIFY2(curve.count > 500, qPrintable(QString::number(curve.count)));
        QCOMPARE(page.regions.at(k).name, kNamesEnglish.at(k));
        QCOMPARE(page.regions.at(k).value, kValues.at(k));
    }
}

// A picture that is already 1000 x 300 must pass through pixel for pixel; the odd pixel at its
// centre would reveal any rescale. A 250 x 40 picture must be scaled to the 1000 x 300 that two
// strips get.
void TestReport::readyPicturesAreFitted()
{
    ReportInput input;
    input.ecuType = EcuML41;
    QImage exact(1000, 300, QImage::Format_RGB32);
    exact.fill(kStripColours[0]);
    exact.setPixel(500, 150, qRgb(1, 2, 3));
    QImage small(250, 40, QImage::Format_RGB32);
    small.fill(kStripColours[1]);
    input.strips = {{nullptr, exact, "a", "1"}, {nullptr, small, "b", "2"}};
    const ReportPage page = buildReportPage(input);
    QCOMPARE(page.regions.size(), 2);
    QCOMPARE(page.regions.at(0).picture, exact);
    QCOMPARE(page.regions.at(1).picture.size(), QSize(1000, 300));
    // A pixel far from the origin still shows the strip colour, so the small picture fills the
    // whole frame and is not just placed in a corner.
    QVERIFY(near(page.regions.at(1).picture.pixel(900, 250), kStripColours[1]));
}

void TestReport::pdfPage_data()
{
    QTest::addColumn<EcuType>("ecu");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("refresh");

    QTest::newRow("ML4.1, 1, English")
        << EcuML41 << 1 << "ENG" << "en_US" << "3/7/2026"
        << "Parameters Refresh Frequency ~5.55 Hz; Time Segment ~9 sec.";
    QTest::newRow("ML4.1, 3, English")
        << EcuML41 << 3 << "ENG" << "en_US" << "3/7/2026"
        << "Parameters Refresh Frequency ~1.85 Hz; Time Segment ~27 sec.";
    QTest::newRow("ML4.1, 7, English")
        << EcuML41 << 7 << "ENG" << "en_US" << "3/7/2026"
        << "Parameters Refresh Frequency ~0.79 Hz; Time Segment ~63 sec.";
    QTest::newRow("ML4.1, 1, Russian")
        << EcuML41 << 1 << "RUS" << "ru_RU" << "07.03.2026"
        << QStringLiteral("Частота обновления параметров ~5,55 Гц; Временной отрезок ~9 сек.");
    QTest::newRow("ML4.1, 3, Russian")
        << EcuML41 << 3 << "RUS" << "ru_RU" << "07.03.2026"
        << QStringLiteral("Частота обновления параметров ~1,85 Гц; Временной отрезок ~27 сек.");
    QTest::newRow("ML4.1, 7, Russian")
        << EcuML41 << 7 << "RUS" << "ru_RU" << "07.03.2026"
        << QStringLiteral("Частота обновления параметров ~0,79 Гц; Временной отрезок ~63 сек.");
    QTest::newRow("M1.5, 2, English")
        << EcuM15 << 2 << "ENG" << "en_US" << "3/7/2026"
        << "Parameters Refresh Frequency ~? Hz; Time Segment ~? sec.";
    QTest::newRow("M1.5, 3, Russian: no line")
        << EcuM15 << 3 << "RUS" << "ru_RU" << "07.03.2026" << QString();
    QTest::newRow("no ECU, 5, English: no line")
        << EcuNone << 5 << "ENG" << "en_US" << "3/7/2026" << QString();
}

void TestReport::pdfPage()
{
    QFETCH(EcuType, ecu);
    QFETCH(int, n);
    QFETCH(QString, language);
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, refresh);
    QLocale::setDefault(QLocale(locale));
    // The data tag with every non-alphanumeric character replaced by '_', used as a file name.
    const QString tag = QString::fromLatin1(QTest::currentDataTag())
                            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), "_");

    // An earlier print with all seven strips and a refresh line: nothing of
    // it may reach the page printed next.
    const QString earlierPdf = m_dir.filePath(tag + "-earlier.pdf");
    // A seven-strip page dated 2025 with "Earlier " names is saved first; the exact word
    // comparison below fails if any of it reaches the next page.
    QVERIFY(saveReportPdf(buildReportPage(makeInput(EcuML41, 7, "ENG", QDate(2025, 12, 31),
                                                    QStringLiteral("Earlier "))),
                          earlierPdf));

    const QString pdf = m_dir.filePath(tag + ".pdf");
    QString error;
    const ReportInput input = makeInput(ecu, n, language, QDate(2026, 3, 7));
    QVERIFY2(saveReportPdf(buildReportPage(input), pdf, &error), qPrintable(error));

    // One A4 landscape page.
    const QString info = runTool("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)"))
            .match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    const QRegularExpressionMatch rot =
        QRegularExpression(QStringLiteral("Page rot:\\s+(\\d+)")).match(info);
    double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
    // pdfinfo may report a portrait size with a rotation; swapping makes the check about the page
    // as seen. A4 landscape is 841.89 x 595.28 pt.
    if (rot.hasMatch() && (rot.captured(1) == "90" || rot.captured(1) == "270"))
        std::swap(width, height);
    QVERIFY(std::abs(width - 841.89) < 1.0);
    QVERIFY(std::abs(height - 595.28) < 1.0);
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Title:\\s+Report$"),
                                             QRegularExpression::MultilineOption)));

    // Exactly the expected words: title, date, refresh line, the labels.
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    QString expected = QStringLiteral("KALVERIN ") + date + QLatin1Char(' ') + refresh;
    for (const ReportStrip &strip : input.strips)
        expected += QLatin1Char(' ') + strip.name + QLatin1Char(' ') + strip.value;
    // The page must hold exactly these words, in any order: nothing missing and nothing extra.
    QCOMPARE(tokens(text), tokens(expected));
    QVERIFY(text.contains(QStringLiteral("KALVERIN")));
    QVERIFY(text.contains(date));
    if (!refresh.isEmpty())
        QVERIFY2(text.contains(refresh), qPrintable(text));

    // The page as pixels: the pictures where the layout puts them.
    const QString prefix = m_dir.filePath(tag);
    // -singlefile writes prefix.png at 50 dpi instead of a numbered file per page.
    runTool("pdftoppm", {"-r", QString::number(kRasterDpi), "-png", "-singlefile", pdf, prefix});
    QImage page(prefix + ".png");
    QVERIFY(!page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    QVERIFY(std::abs(pxToMm(page.width()) - kPageWidthMm) < 1.0);
    QVERIFY(std::abs(pxToMm(page.height()) - kPageHeightMm) < 1.0);

    // Picture height in mm, e.g. three strips: 200 px × 0.2646 = 52.92 mm.
    const double pictureHeightMm = (600 / n) * kMmPerScreenPixel;
    double previousBottom = 0;
    for (int k = 0; k < n; ++k) {
        const Found found = findColour(page, kStripColours[k]);
        const QRectF box(pxToMm(found.box.left()), pxToMm(found.box.top()),
                         pxToMm(found.box.width()), pxToMm(found.box.height()));
        const QString where = QStringLiteral("region %1: %2 mm at (%3, %4) size %5 x %6")
                                  .arg(k + 1)
                                  .arg(found.count)
                                  .arg(box.left())
                                  .arg(box.top())
                                  .arg(box.width())
                                  .arg(box.height());
        // Mostly covered by the picture itself, not just a few stray pixels.
        QVERIFY2(found.count > 0.7 * mmToPx(264.6) * mmToPx(pictureHeightMm), qPrintable(where));
        QVERIFY2(std::abs(box.left() - kPictureLeftMm) < 1.2, qPrintable(where));
        QVERIFY2(std::abs(box.width() - 1000 * kMmPerScreenPixel) < 1.6, qPrintable(where));
        QVERIFY2(std::abs(box.height() - pictureHeightMm) < 1.6, qPrintable(where));
        // Seven strips and the first strip use the fixed design tops, e.g. region 1 at 25.135 +
        // 4.233 + 0.794 = 30.162 mm. Other regions must start within 2.6 mm below the previous
        // bottom and may overlap it by at most 0.6 mm.
        if (n == 7 || k == 0) {
            const double top = kDetailTopMm + kDesignRegionTopMm[k] + 0.794;
            QVERIFY2(std::abs(box.top() - top) < 1.2, qPrintable(where));
        } else {
            // Stacked directly below the previous region.
            QVERIFY2(box.top() >= previousBottom - 0.6, qPrintable(where));
            QVERIFY2(box.top() - previousBottom < 2.6, qPrintable(where));
        }
        QVERIFY2(box.bottom() < kPageHeightMm - kMarginMm - kFooterMm, qPrintable(where));
        // The layout's own account of where the picture goes agrees.
        const QRectF planned = reportPictureRectMm(n, k);
        QVERIFY2(std::abs(planned.top() - box.top()) < 1.2
                     && std::abs(planned.left() - box.left()) < 1.2
                     && std::abs(planned.height() - box.height()) < 1.6,
                 qPrintable(where));
        previousBottom = box.bottom();
    }
    QVERIFY(reportPictureRectMm(n, n).isNull());
    // Hidden regions show nothing: no picture of the other strips.
    for (int k = n; k < 7; ++k)
        QCOMPARE(findColour(page, kStripColours[k]).count, 0);
    // Below the last region the page is blank.
    for (int y = mmToPx(previousBottom + 1.5); y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            QVERIFY2(qGray(page.pixel(x, y)) > 240, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));

    // The two rules of the header, ending where designed.
    QVERIFY(darkShare(page, kMarginMm + 7.144, kMarginMm + 3.5, kMarginMm + 76.5) > 0.9);
    QCOMPARE(darkShare(page, kMarginMm + 7.144, kMarginMm + 80, kMarginMm + 120), 0.0);
    QVERIFY(darkShare(page, kMarginMm + 17.463, kMarginMm + 3.5, kMarginMm + 49.5) > 0.9);
    QCOMPARE(darkShare(page, kMarginMm + 17.463, kMarginMm + 53, kMarginMm + 120), 0.0);
}

void TestReport::savingReplacesAndReportsFailure()
{
    const ReportPage page = buildReportPage(makeInput(EcuML41, 2, "ENG", QDate(2026, 1, 2)));
    const QString folder = m_dir.filePath(QStringLiteral("save"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/report.pdf");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a pdf");
    }
    QString error;
    QVERIFY2(saveReportPdf(page, target, &error), qPrintable(error));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.read(5) == "%PDF-");
    // No temporary file left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});

    error.clear();
    // A missing folder must fail and give a message.
    QVERIFY(!saveReportPdf(page, m_dir.filePath(QStringLiteral("missing/folder/report.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReport::savedFileFollowsUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    // The expected mode is 0666 with the mask bits cleared, e.g. 0666 & ~022 = 0644.
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("077") << 077 << 0600;
    QTest::newRow("002") << 002 << 0664;
}

void TestReport::savedFileFollowsUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    const ReportPage page = buildReportPage(makeInput(EcuML41, 1, "ENG", QDate(2026, 1, 2)));
    const QString target = m_dir.filePath(QStringLiteral("umask-%1.pdf").arg(mask, 3, 8, QLatin1Char('0')));
    // The umask is process-wide, so it is restored right after the save and before any check can
    // leave the function.
    const mode_t old = ::umask(static_cast<mode_t>(mask));
    QString error;
    const bool ok = saveReportPdf(page, target, &error);
    ::umask(old);
    QVERIFY2(ok, qPrintable(error));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), mode);
}

void TestReport::labelsStandClearOfThePicture()
{
    // A picture that is ink all over: where the name and value stand, the
    // page must show the white ground of the labels, not the picture's
    // lines running through the letters.
    ReportInput input;
    input.ecuType = EcuML41;
    input.language = Lang::English;
    input.printDate = QDate(2026, 1, 2);
    // One strip, fully black over the whole frame, so only label grounds can show white at the
    // label positions.
    QImage ink(1000, 600, QImage::Format_RGB32);
    ink.fill(Qt::black);
    input.strips.append({nullptr, ink, QStringLiteral("MMMMMMMMMMMM"), QStringLiteral("8888888888")});
    const QString pdf = m_dir.filePath(QStringLiteral("labels.pdf"));
    QVERIFY(saveReportPdf(buildReportPage(input), pdf));
    const QString prefix = m_dir.filePath(QStringLiteral("labels"));
    // Rasterised at 150 dpi, finer than kRasterDpi, so the small label areas get enough pixels to
    // sample.
    runTool("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, prefix});
    QImage page(prefix + ".png");
    QVERIFY(!page.isNull());
    // Share of pixels with gray above 200 in the half-open rectangle from (x0, y0) to (x1, y1) mm
    // at 150 dpi; an empty rectangle gives 0.
    auto lightShare = [&](double x0Mm, double y0Mm, double x1Mm, double y1Mm) {
        const auto px = [](double mm) { return int(std::lround(mm * 150 / 25.4)); };
        int light = 0, all = 0;
        for (int y = px(y0Mm); y < px(y1Mm); ++y)
            for (int x = px(x0Mm); x < px(x1Mm); ++x, ++all)
                light += qGray(page.pixel(x, y)) > 200;
        return all ? double(light) / all : 0.0;
    };
    // 25.135 + 4.233 = 29.368 mm, the design top of the first region.
    const double regionTop = kDetailTopMm + 4.233;
    const double left = kMarginMm + 1.852;
    // Name (2.1 mm below the region's top) and value (5.027 mm below it).
    QVERIFY2(lightShare(left, regionTop + 2.4, left + 12, regionTop + 4.6) > 0.3, "name on the picture's ink");
    QVERIFY2(lightShare(left, regionTop + 7.4, left + 12, regionTop + 9.6) > 0.3, "value on the picture's ink");
    // Beside the labels the picture is still there.
    QVERIFY(lightShare(left + 80, regionTop + 2.4, left + 120, regionTop + 9.6) < 0.05);
}

void TestReport::emulatedDataMarked_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("emulated");
    QTest::addColumn<QString>("mark");
    QTest::newRow("English, virtual") << "ENG" << true << "VIRTUAL ECU: emulated data, not from a car";
    QTest::newRow("Russian, virtual") << "RUS" << true << "ВИРТУАЛЬНЫЙ ЭБУ: данные эмулятора, не автомобиля";
    QTest::newRow("English, car") << "ENG" << false << "";
}

void TestReport::emulatedDataMarked()
{
    QFETCH(QString, language);
    QFETCH(bool, emulated);
    QFETCH(QString, mark);
    ReportInput input = makeInput(EcuML41, 2, language, QDate(2026, 1, 2));
    input.emulated = emulated;
    const ReportPage page = buildReportPage(input);
    // A real car must give an empty mark, and the PDF must not contain "VIRTUAL".
    QCOMPARE(page.emulatedMark, mark);
    const QString pdf = m_dir.filePath(QStringLiteral("emulated-%1-%2.pdf").arg(language).arg(int(emulated)));
    QVERIFY(saveReportPdf(page, pdf));
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    if (emulated)
        QVERIFY2(text.simplified().contains(mark), qPrintable(text));
    else
        QVERIFY(!text.contains(QStringLiteral("VIRTUAL")));
}

void TestReport::previewShowsOneLandscapePage()
{
    const ReportPage page = buildReportPage(makeInput(EcuML41, 3, "ENG", QDate(2026, 1, 2)));
    std::unique_ptr<QPrintPreviewDialog> dialog(createReportPreview(page, nullptr));
    QPrinter *printer = dialog->printer();
    // The preview's printer must be set to the report's name, A4 landscape and 6.35 mm margins
    // before anything is shown.
    QCOMPARE(printer->docName(), QStringLiteral("Report"));
    const QPageLayout layout = printer->pageLayout();
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    for (double m : {margins.left(), margins.top(), margins.right(), margins.bottom()})
        QVERIFY2(std::abs(m - 6.35) < 0.01, qPrintable(QString::number(m)));

    int painted = 0;
    // Counts paint requests; the lambda refers to the local counter, which lives while the dialog
    // does, since the dialog is destroyed at the end of this function.
    connect(dialog.get(), &QPrintPreviewDialog::paintRequested, this, [&painted] { ++painted; });
    dialog->show();
    auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    QVERIFY(preview);
    // Waits up to 30 s for the first paint request, and then for the widget to report exactly one
    // page.
    QTRY_VERIFY_WITH_TIMEOUT(painted > 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(preview->pageCount(), 1, 30000);
    dialog->close();
}

void TestReport::previewOffersSavingAsPdf_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::newRow("English") << "ENG" << "Save as PDF";
    QTest::newRow("Russian") << "RUS" << QStringLiteral("Сохранить в PDF");
}

void TestReport::previewOffersSavingAsPdf()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    const ReportPage page = buildReportPage(makeInput(EcuML41, 1, language, QDate(2026, 1, 2)));
    std::unique_ptr<QPrintPreviewDialog> dialog(createReportPreview(page, nullptr));
    // Found by object name, so its caption must follow the interface language and the action must
    // be enabled.
    auto *save = dialog->findChild<QAction *>(QStringLiteral("actSavePdf"));
    QVERIFY(save);
    QCOMPARE(save->text(), caption);
    QVERIFY(save->isEnabled());
}

void TestReport::printSequence_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<bool>("liveAfter");
    // Playing: press Stop and stop, take the strips, then press Play and play. Stopped: take the
    // strips, then play, so the display ends up live either way. Rewinding or fast-forwarding:
    // only the strips are taken, and the display stays not live.
    QTest::newRow("live: stop, take, play")
        << int(FakeWindow::Play) << 2
        << QStringList{"StopDown", "Stop", "strip0", "strip1", "PlayDown", "Play"} << true;
    QTest::newRow("stopped: take, play")
        << int(FakeWindow::Stop) << 3 << QStringList{"strip0", "strip1", "strip2", "PlayDown", "Play"}
        << true;
    QTest::newRow("rewinding: neither") << int(FakeWindow::Rewind) << 1 << QStringList{"strip0"}
                                        << false;
    QTest::newRow("fast-forwarding: neither")
        << int(FakeWindow::FastForward) << 1 << QStringList{"strip0"} << false;
    // With nothing selected, the display is still stopped and restarted, but no strip is asked
    // for.
    QTest::newRow("live, nothing chosen")
        << int(FakeWindow::Play) << 0 << QStringList{"StopDown", "Stop", "PlayDown", "Play"} << true;
}

void TestReport::printSequence()
{
    QFETCH(int, transport);
    QFETCH(int, n);
    QFETCH(QStringList, expectedLog);
    QFETCH(bool, liveAfter);
    FakeWindow window;
    window.transport = FakeWindow::Transport(transport);
    // The display starts live only when Play is down, matching a window that is scrolling.
    window.live = transport == FakeWindow::Play;
    window.count = n;

    const ReportPage page = collectReport(window, QDate(2026, 3, 7));
    QCOMPARE(window.log, expectedLog);
    QCOMPARE(window.live, liveAfter);
    QCOMPARE(page.regions.size(), n);
    // Values as the frozen display showed them when they were taken.
    for (int k = 0; k < n; ++k) {
        // "held k" proves each strip was taken while the display was frozen; the loop does nothing
        // when n is 0.
        QCOMPARE(page.regions.at(k).value, QStringLiteral("held %1").arg(k));
        QCOMPARE(page.regions.at(k).picture.size(), QSize(1000, 600 / n));
    }
    QCOMPARE(page.refreshLine, reportRefreshLine(EcuML41, n, Lang::English));
}

// Creates the application the widgets and the preview need, then runs the private slots in order.
// The .moc include is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
