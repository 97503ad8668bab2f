// The plot report behind the Print button of the parameters tab: a
// heading with the print date, the refresh-rate line and one region per
// chosen parameter (picture of its plot, full name, value text), laid out
// in millimetres on an A4 landscape page; the session's guided checks
// under the strips, going on to a second page where they do not fit.
#pragma once

#include "InterpretTypes.h"
#include "Provenance.h"
#include "QueryCatalogue.h"
#include "RecordingCsv.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QCustomPlot;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace kalverin {

// The samples a strip shows, for the time segment of a measured rate.
constexpr int kReportWindowSamples = 50;

// One plot strip as the window hands it over.
struct ReportStrip {
    // Drawn at 1000 x h when set; otherwise `picture` is used (scaled to
    // 1000 x h if it has another size).
    QCustomPlot *plot = nullptr;
    QImage picture;
    QString name;  // the parameter's full name with unit (its hint)
    QString value; // the text of the strip's value box
};

// Everything one report needs; strips in SelectedParams order.
struct ReportInput {
    QList<ReportStrip> strips;
    EcuType ecuType = EcuNone;
    Lang language = Lang::English;
    QDate printDate;
    bool emulated = false; // the values come from a virtual ECU
    QString recordingFile; // the strips show this file (a review), else empty
    Provenance provenance; // the ECU and where its data came from
    // Sweeps per second measured over the sweeps on the page (0: none
    // measured) and the samples one strip shows.
    double measuredRate = 0;
    int windowSamples = kReportWindowSamples;
    // The fault reads and erases of the connection (or of the reviewed
    // file), oldest first.
    QList<RecordingEvent> faultEvents;
};

// The finished contents of one report: pictures already taken, so the
// live display may run on while the preview is open.
struct ReportPage {
    struct Region {
        QImage picture; // 1000 x (600 div n) pixels
        QString name;
        QString value;
    };
    Lang language = Lang::English; // of the preview's own texts
    QString dateText;
    QString refreshLine; // empty where no rate is known
    QString emulatedMark; // in the header when the data are emulated, else empty
    QString recordingLine; // names the reviewed file, else empty
    QStringList identLines; // the identification block under the title
    QStringList checkLines; // the guided checks of the session, under the strips
    QStringList faultLines; // the fault reads and erases, after the checks
    QList<Region> regions;
};

// Pictures are this wide; their height is 600 div n.
constexpr int kReportPictureWidth = 1000;
constexpr int kReportMaxRegions = 7;
int reportPictureHeight(int parameterCount);

// The refresh-rate line for the ECU type and the number of parameters, in
// the language and with its decimal separator; empty where no rate is
// known (M1.5 with
// three or more parameters, no ECU, no parameters).
QString reportRefreshLine(EcuType ecu, int parameterCount, Lang language);
// The same line from a measured rate (sweeps per second) and the samples a
// strip shows; empty when nothing was measured.
QString reportMeasuredRefreshLine(double sweepsPerSecond, int windowSamples, Lang language);

// The print date as the report shows it: the short date of the interface
// language's locale (the system's where it speaks that language), always
// with a four-digit year.
QString reportDateText(const QDate &date, Lang language);
// The header's mark of emulated data, in the language.
QString reportEmulatedMark(Lang language);

// Takes the pictures and texts of at most seven strips.
ReportPage buildReportPage(const ReportInput &input);

// A4 landscape, 6.35 mm margins, document name "Report".
void setupReportPrinter(QPrinter &printer);

// Where a region's picture lands on the page, in millimetres from the
// page's top left corner; index k of `regionCount` shown regions.
QRectF reportPictureRectMm(int regionCount, int k);

// Draws the report on a printer already set up by setupReportPrinter:
// every text wrapped and, where needed, made smaller to fit its place.
void paintReport(QPrinter &printer, const ReportPage &page);

// Writes the report as a PDF file; false with a message in
// `error` when the file cannot be written.
bool saveReportPdf(const ReportPage &page, const QString &fileName, QString *error = nullptr);
// The name the report is offered under when saved: "Report.pdf" in lang.
QString defaultReportFileName(Lang lang);

// The preview window from which the user prints the report; its tool bar
// also has "Save as PDF" (object name "actSavePdf"). The dialog holds its
// own copy of the page.
QPrintPreviewDialog *createReportPreview(const ReportPage &page, QWidget *parent);

// Opens the preview without blocking (deletes itself when closed).
QPrintPreviewDialog *showReportPreview(const ReportPage &page, QWidget *parent);

// What the Print button needs of the main window.
class ReportHost {
public:
    virtual ~ReportHost() = default;
    virtual bool isPlayDown() const = 0;
    virtual bool isStopDown() const = 0;
    virtual void setPlayDown() = 0; // show btPlay down (no action)
    virtual void setStopDown() = 0; // show btStop down (no action)
    virtual void playAction() = 0;  // btPlayClick
    virtual void stopAction() = 0;  // btStopClick
    virtual int selectedCount() const = 0;     // entries of SelectedParams
    virtual ReportStrip strip(int k) const = 0; // strip k with entry k's texts
    virtual EcuType detectedEcuType() const = 0;
    virtual Lang interfaceLanguage() const = 0;
    // The strips show a virtual ECU's data.
    virtual bool emulatedData() const { return false; }
    // The file the strips show for review (empty: live data).  A review is
    // no running display: Print then stops and plays nothing.
    virtual QString recordingFile() const { return {}; }
    // The ECU and the source of the data on the strips.
    virtual Provenance provenance() const { return {}; }
    // Sweeps per second over the sweeps the strips show (0: unknown).
    virtual double measuredSweepRate() const { return 0; }
    // The fault reads and erases behind the strips, oldest first.
    virtual QList<RecordingEvent> faultEvents() const { return {}; }
};

// One line of the report per fault read or erase, in the language: its
// clock time and the codes.
QString reportFaultLine(const RecordingEvent &event, Lang language);

// The header's line naming a reviewed recording file, in the language.
QString reportRecordingLine(const QString &fileName, Lang language);

// The Print button up to the preview: stops a running live display, takes
// the pictures and texts while frozen, then plays again when Stop is down
// (also when it was down before). Rewind or fast-forward down: neither.
ReportPage collectReport(ReportHost &host, const QDate &printDate);

// The whole Print button: collectReport with today's date, then the
// preview. Returns the open preview.
QPrintPreviewDialog *printReport(ReportHost &host, QWidget *parent);

} // namespace kalverin
