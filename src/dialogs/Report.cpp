#include "Report.h"

#include "Eprom.h"
#include "FileDialogs.h"
#include "OutputPlan.h"
#include "Translations.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <qcustomplot.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QTextLayout>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace kalverin {

QString defaultReportFileName(Lang lang)
{
    // "Report.pdf" in the interface language.
    return TextsIn(lang).translate("Report", "Report", "the file name the report is offered under")
        + QStringLiteral(".pdf");
}

namespace {

// Page geometry in millimetres.  The header band sits on the top margin,
// the detail band right below it.
constexpr double kMarginMm = 6.35;
constexpr double kHeaderBandMm = 18.785;
constexpr double kDetailTopMm = kMarginMm + kHeaderBandMm;

// Header: title, date, two rules.
constexpr double kTitleLeftMm = 2.646;
constexpr double kHeaderTextTopMm = 0.794;
constexpr double kDateLeftMm = 56.356;
constexpr double kRule1LeftMm = 2.646, kRule1TopMm = 7.144, kRule1WidthMm = 74.877;
constexpr double kRule2LeftMm = 2.646, kRule2TopMm = 17.463, kRule2WidthMm = 47.890;
constexpr double kRulePenPt = 0.75;

// Detail band: refresh line, then the stacked regions.  The tops are the
// designed ones; a region taller than designed pushes the ones below down.
constexpr double kRefreshLeftMm = 2.646;
constexpr std::array<double, kReportMaxRegions> kRegionTopMm{
    4.233, 28.046, 51.594, 75.142, 99.219, 123.561, 147.902};
constexpr double kRegionHeightMm = 23.548;
constexpr double kPictureOffsetMm = 0.794; // left and top inside the region
constexpr double kLabelLeftMm = 1.852;
constexpr double kNameTopMm = 2.117;
constexpr double kValueBelowNameMm = 5.027;

// Pictures are placed at screen size: 96 pixels to the inch.
constexpr double kMmPerPixel = 25.4 / 96.0;

QFont reportFont(double points, bool bold)
{
    // Arial where installed; Liberation Sans has the same metrics and is
    // what fontconfig substitutes on Linux.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

double regionHeightMm(int regionCount)
{
    const double picture = reportPictureHeight(regionCount) * kMmPerPixel;
    return std::max(kRegionHeightMm, kPictureOffsetMm + picture);
}

// Top of region k relative to the detail band.
double regionTopMm(int regionCount, int k)
{
    const double growth = std::max(0.0, regionHeightMm(regionCount) - kRegionHeightMm);
    return kRegionTopMm[std::size_t(k)] + k * growth;
}

} // namespace

int reportPictureHeight(int parameterCount)
{
    return parameterCount >= 1 ? 600 / parameterCount : 0;
}

QString reportRefreshLine(EcuType ecu, int parameterCount, Lang language)
{
    // Measured sweep rates; fixed texts, not computed.
    static const char *const kRateML41[kReportMaxRegions][2] = {
        {"5.55", "9"}, {"2.78", "18"}, {"1.85", "27"}, {"1.38", "36"},
        {"1.11", "45"}, {"0.93", "54"}, {"0.79", "63"}};
    QString rate, segment;
    if (ecu == EcuML41 && parameterCount >= 1 && parameterCount <= kReportMaxRegions) {
        rate = QLatin1String(kRateML41[parameterCount - 1][0]);
        segment = QLatin1String(kRateML41[parameterCount - 1][1]);
        // The figure is written as the interface language writes numbers.
        rate.replace(QLatin1Char('.'), interfaceLocale(language, QLocale()).decimalPoint());
    } else if (ecu == EcuM15 && (parameterCount == 1 || parameterCount == 2)) {
        rate = segment = QStringLiteral("?");
    } else {
        return {};
    }
    return TextsIn(language)
        .translate("Report", "Parameters Refresh Frequency ~%1 Hz; Time Segment ~%2 sec.")
        .arg(rate, segment);
}

QString reportMeasuredRefreshLine(double sweepsPerSecond, int windowSamples, Lang language)
{
    if (!(sweepsPerSecond > 0) || windowSamples <= 0)
        return {};
    const QLocale numbers = interfaceLocale(language, QLocale());
    QString rate = numbers.toString(sweepsPerSecond, 'f', 2);
    rate.remove(numbers.groupSeparator());
    const QString segment = QString::number(qRound(windowSamples / sweepsPerSecond));
    return TextsIn(language)
        .translate("Report", "Parameters Refresh Frequency ~%1 Hz; Time Segment ~%2 sec.")
        .arg(rate, segment);
}

QString reportDateText(const QDate &date, Lang language)
{
    // QLocale() is the system's unless a default was set (the tests do).
    const QLocale locale = interfaceLocale(language, QLocale());
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

QString reportEmulatedMark(Lang language)
{
    return TextsIn(language).translate("Report", "VIRTUAL ECU: emulated data, not from a car");
}

QString reportRecordingLine(const QString &fileName, Lang language)
{
    if (fileName.isEmpty())
        return {};
    const QString name = QFileInfo(fileName).fileName();
    return TextsIn(language).translate("Report", "Recording from file %1 (not live)").arg(name);
}

QString reportFaultLine(const RecordingEvent &event, Lang language)
{
    const TextsIn in(language);
    const QString time = event.at.isValid() ? event.at.toLocalTime().toString(QStringLiteral("HH:mm:ss")) : QString();
    QStringList codes;
    for (int c : event.codes)
        codes << QString::number(c);
    if (event.kind == RecordingEvent::Kind::Erase)
        return in.translate("Report", "%1 Fault memory erased; it held: %2").arg(time, codes.join(QStringLiteral(", ")));
    if (codes.isEmpty())
        return in.translate("Report", "%1 Fault memory read: no faults stored").arg(time);
    return in.translate("Report", "%1 Fault memory read: %2").arg(time, codes.join(QStringLiteral(", ")));
}

ReportPage buildReportPage(const ReportInput &input)
{
    ReportPage page;
    page.language = input.language;
    page.recordingLine = reportRecordingLine(input.recordingFile, input.language);
    if (input.emulated)
        page.emulatedMark = reportEmulatedMark(input.language);
    page.dateText = reportDateText(input.printDate, input.language);
    const int n = int(input.strips.size());
    // What was measured wins; the fixed table only where nothing was.
    page.refreshLine = input.measuredRate > 0
        ? reportMeasuredRefreshLine(input.measuredRate, input.windowSamples, input.language)
        : reportRefreshLine(input.ecuType, n, input.language);
    page.identLines = provenanceTextLines(input.provenance, input.language);
    page.checkLines = input.provenance.checks;
    for (const RecordingEvent &e : input.faultEvents)
        if (e.kind == RecordingEvent::Kind::Faults || e.kind == RecordingEvent::Kind::Erase)
            page.faultLines << reportFaultLine(e, input.language);
    const int h = reportPictureHeight(n);
    const int shown = std::min(n, kReportMaxRegions);
    for (int k = 0; k < shown; ++k) {
        const ReportStrip &strip = input.strips.at(k);
        ReportPage::Region region;
        region.name = strip.name;
        region.value = strip.value;
        if (strip.plot) {
            QImage image(kReportPictureWidth, h, QImage::Format_RGB32);
            image.fill(Qt::white);
            QCPPainter painter(&image);
            strip.plot->toPainter(&painter, kReportPictureWidth, h);
            painter.end();
            region.picture = image;
        } else if (!strip.picture.isNull()) {
            region.picture = strip.picture.size() == QSize(kReportPictureWidth, h)
                ? strip.picture
                : strip.picture.scaled(kReportPictureWidth, h, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        }
        page.regions.append(region);
    }
    return page;
}

void setupReportPrinter(QPrinter &printer)
{
    printer.setDocName(QStringLiteral("Report"));
    printer.setFullPage(false);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
}

QRectF reportPictureRectMm(int regionCount, int k)
{
    if (k < 0 || k >= std::min(regionCount, kReportMaxRegions))
        return {};
    const double top = kDetailTopMm + regionTopMm(regionCount, k) + kPictureOffsetMm;
    return {kMarginMm + kPictureOffsetMm, top, kReportPictureWidth * kMmPerPixel,
            reportPictureHeight(regionCount) * kMmPerPixel};
}

namespace {

// Text on the page: laid out with the printer's own metrics, wrapped at
// word boundaries (inside a word only where the word alone is wider than
// its box), and made smaller until it fits its box, so that no text runs
// off the page or over another and nothing is cut.
class PageText {
public:
    PageText(QPainter &painter, QPaintDevice &device)
        : painter_(painter), device_(device), dotsPerMm_(device.logicalDpiY() / 25.4)
    {
    }

    double dotsPerMm() const { return dotsPerMm_; }
    QPointF at(double xMm, double yMm) const { return {xMm * dotsPerMm_, yMm * dotsPerMm_}; }

    // The text in `font` as the printer measures it (its resolution, not
    // the screen's).
    QTextLayout *make(const QString &text, const QFont &font) const
    {
        return new QTextLayout(text, font, &device_);
    }

    // Lays a text out `widthMm` wide; its height in mm.
    double layOut(QTextLayout &layout, double widthMm) const
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(widthMm * dotsPerMm_);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y / dotsPerMm_;
    }

    // The widest line of a laid-out text, in mm.
    double widthOf(const QTextLayout &layout) const
    {
        double w = 0;
        for (int i = 0; i < layout.lineCount(); ++i)
            w = std::max(w, layout.lineAt(i).naturalTextWidth());
        return w / dotsPerMm_;
    }

    // Draws `text` in the box, from `font`'s size down to `minPoints` until
    // it fits; returns the height drawn in mm.  A white ground under the
    // text when `backed` (text drawn over a picture).
    double draw(const QRectF &boxMm, const QString &text, QFont font, double minPoints, bool backed = false)
    {
        if (text.isEmpty())
            return 0;
        for (;;) {
            const std::unique_ptr<QTextLayout> layout(make(text, font));
            const double height = layOut(*layout, boxMm.width());
            if (height <= boxMm.height() || font.pointSizeF() - 0.5 < minPoints) {
                paint(*layout, boxMm.topLeft(), height, backed);
                return height;
            }
            font.setPointSizeF(font.pointSizeF() - 0.5);
        }
    }

    void paint(const QTextLayout &layout, const QPointF &topLeftMm, double heightMm, bool backed)
    {
        if (backed) {
            const double pad = 0.3;
            painter_.fillRect(QRectF(at(topLeftMm.x() - pad, topLeftMm.y()),
                                     at(topLeftMm.x() + widthOf(layout) + pad, topLeftMm.y() + heightMm)),
                              Qt::white);
        }
        layout.draw(&painter_, at(topLeftMm.x(), topLeftMm.y()));
    }

private:
    QPainter &painter_;
    QPaintDevice &device_;
    double dotsPerMm_;
};

// The header's right-hand column (the virtual mark, the identification)
// starts this far right of the first rule's end.
constexpr double kRightColumnGapMm = 6.0;
constexpr double kRightColumnLeftMm = kRule1LeftMm + kRule1WidthMm + kRightColumnGapMm;
// Text sizes, and the smallest a text may be made to fit its box.
constexpr double kSmallestPoints = 6.0;
constexpr double kCheckPoints = 7.0;

} // namespace

void paintReport(QPrinter &printer, const ReportPage &page)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // With fullPage off the origin is the top left corner inside the margins.
    PageText text(painter, printer);
    const double dotsPerMm = text.dotsPerMm();
    const double pageWidthMm = printer.width() / dotsPerMm;
    const double pageHeightMm = printer.height() / dotsPerMm;
    auto at = [&text](double xMm, double yMm) { return text.at(xMm, yMm); };

    // Title and date head every page, so that a second sheet is known as
    // this report's.
    auto drawHeading = [&] {
        painter.setPen(Qt::black);
        text.draw(QRectF(kTitleLeftMm, kHeaderTextTopMm, kDateLeftMm - kTitleLeftMm - 1.0, 6.0),
                  QStringLiteral("KALVERIN"), reportFont(12, true), kSmallestPoints);
        text.draw(QRectF(kDateLeftMm, kHeaderTextTopMm, kRightColumnLeftMm - kDateLeftMm - 1.0, 6.0),
                  page.dateText, reportFont(12, false), kSmallestPoints);
    };

    drawHeading();
    const double rightWidth = pageWidthMm - kRightColumnLeftMm;
    if (!page.emulatedMark.isEmpty()) {
        // Right of the heading, in red: emulated data must not pass for a car's.
        painter.setPen(QColor(0xc0, 0x20, 0x20));
        text.draw(QRectF(kRightColumnLeftMm, kHeaderTextTopMm, rightWidth, kRule1TopMm - kHeaderTextTopMm),
                  page.emulatedMark, reportFont(12, true), kSmallestPoints);
        painter.setPen(Qt::black);
    }
    // Between the rules: which file a reviewed recording came from.
    text.draw(QRectF(kTitleLeftMm, kRule1TopMm + 0.8, kRule1WidthMm, kRule2TopMm - kRule1TopMm - 1.4),
              page.recordingLine, reportFont(10, false), kSmallestPoints);
    // Right of the rules, down to the detail band: which ECU the page is
    // about, so that a page filed with a car's papers names its car.
    text.draw(QRectF(kRightColumnLeftMm, kRule1TopMm + 0.5, rightWidth, kHeaderBandMm - kRule1TopMm - 0.9),
              page.identLines.join(QChar::LineSeparator), reportFont(9, false), kSmallestPoints);
    QPen rule(Qt::black);
    rule.setWidthF(kRulePenPt / 72.0 * printer.resolution());
    painter.setPen(rule);
    painter.drawLine(at(kRule1LeftMm, kRule1TopMm), at(kRule1LeftMm + kRule1WidthMm, kRule1TopMm));
    painter.drawLine(at(kRule2LeftMm, kRule2TopMm), at(kRule2LeftMm + kRule2WidthMm, kRule2TopMm));
    painter.setPen(Qt::black);

    // Detail band.
    const double detail = kHeaderBandMm;
    const QFont labelFont = reportFont(10, false);
    const int count = std::min(int(page.regions.size()), kReportMaxRegions);
    const double firstLabelTop = detail + (count > 0 ? regionTopMm(count, 0) + kNameTopMm : kRegionTopMm[0]);
    text.draw(QRectF(kRefreshLeftMm, detail, pageWidthMm - kRefreshLeftMm, firstLabelTop - detail - 0.2),
              page.refreshLine, labelFont, kSmallestPoints);
    for (int k = 0; k < count; ++k) {
        const ReportPage::Region &region = page.regions.at(k);
        const double top = detail + regionTopMm(count, k);
        if (!region.picture.isNull()) {
            const QRectF mm(kPictureOffsetMm, top + kPictureOffsetMm,
                            region.picture.width() * kMmPerPixel,
                            region.picture.height() * kMmPerPixel);
            painter.drawImage(QRectF(at(mm.left(), mm.top()), at(mm.right(), mm.bottom())),
                              region.picture);
        }
        // The labels are drawn over the left edge of the picture, on a white
        // ground, so that the plot's frame line does not run through them.
        const double labelWidth = kReportPictureWidth * kMmPerPixel - kLabelLeftMm;
        text.draw(QRectF(kLabelLeftMm, top + kNameTopMm, labelWidth, kValueBelowNameMm - 0.2), region.name,
                  labelFont, kSmallestPoints, true);
        text.draw(QRectF(kLabelLeftMm, top + kNameTopMm + kValueBelowNameMm, labelWidth, kValueBelowNameMm),
                  region.value, labelFont, kSmallestPoints, true);
    }
    // Under the strips: every guided check of the session, wrapped to the
    // page's width; what does not fit goes on to a further page.
    // The fault reads and erases follow them, in the same way.
    const QStringList underStrips = page.checkLines + page.faultLines;
    if (!underStrips.isEmpty()) {
        const QFont checkFont = reportFont(kCheckPoints, false);
        const double width = pageWidthMm - 2 * kLabelLeftMm;
        double y = detail + (count > 0 ? regionTopMm(count, count - 1) + regionHeightMm(count) : kRegionTopMm[0]) + 0.5;
        for (const QString &line : underStrips) {
            const std::unique_ptr<QTextLayout> layout(text.make(line, checkFont));
            const double h = text.layOut(*layout, width);
            if (y + h > pageHeightMm && y > kHeaderBandMm) {
                printer.newPage();
                drawHeading();
                y = kRule1TopMm;
            }
            text.paint(*layout, QPointF(kLabelLeftMm, y), h, false);
            y += h;
        }
    }
    painter.end();
}

bool saveReportPdf(const ReportPage &page, const QString &fileName, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo target(fileName);
    // Written beside the target and renamed over it, so a failed write
    // leaves an earlier file intact.  The temporary file's own handle goes
    // before anything else opens it: Windows moves no file that is open.
    QString tempName;
    {
        QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".report-XXXXXX.pdf")));
        if (!temp.open())
            return fail(QStringLiteral("Cannot write %1: %2").arg(fileName, temp.errorString()));
        temp.setAutoRemove(false);
        tempName = temp.fileName();
    }
    auto failRemoving = [&](const QString &message) {
        QFile::remove(tempName);
        return fail(message);
    };
    {
        // The printer, too, holds its file until it goes.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tempName);
        setupReportPrinter(printer);
        paintReport(printer, page);
        if (printer.printerState() == QPrinter::Error || QFileInfo(tempName).size() == 0)
            return failRemoving(QStringLiteral("Cannot write %1").arg(fileName));
    }

#ifdef _WIN32
    // rename() will not replace an existing file on Windows; this call
    // does, in one step.
    const std::wstring from = QDir::toNativeSeparators(tempName).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target.absoluteFilePath()).toStdWString();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return failRemoving(QStringLiteral("Cannot write %1: %2").arg(fileName, qt_error_string(int(GetLastError()))));
#else
    // A temporary file is private (0600); the report gets the mode any new
    // file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QByteArray from = QFile::encodeName(tempName);
    if (::chmod(from.constData(), 0666 & ~mask) != 0)
        return failRemoving(QStringLiteral("Cannot write %1").arg(fileName));
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return failRemoving(QStringLiteral("Cannot write %1").arg(fileName));
#endif
    return true;
}

QPrintPreviewDialog *createReportPreview(const ReportPage &page, QWidget *parent)
{
    auto *dialog = new QPrintPreviewDialog(parent);
    dialog->setObjectName(QStringLiteral("reportPreview"));
    setupReportPrinter(*dialog->printer());
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [page](QPrinter *printer) { paintReport(*printer, page); });

    const Lang lang = page.language;
    if (auto *toolBar = dialog->findChild<QToolBar *>()) {
        toolBar->addSeparator();
        QAction *save = toolBar->addAction(
            dialog->style()->standardIcon(QStyle::SP_DialogSaveButton),
            TextsIn(lang).translate("Report", "Save as PDF"));
        save->setObjectName(QStringLiteral("actSavePdf"));
        // The toolbar's overflow button, shown when the window is too narrow
        // for every tool.
        if (auto *more = toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            more->setToolTip(TextsIn(lang).translate("Report", "More tools of the preview"));
        QObject::connect(save, &QAction::triggered, dialog, [dialog, page, lang] {
            FileDialogRequest request;
            request.title = TextsIn(lang).translate("Report", "Save report");
            request.start = QDir::home().filePath(defaultReportFileName(lang));
            request.filter = QStringLiteral("PDF (*.pdf)");
            request.objectName = QStringLiteral("reportSaveDialog");
            request.save = true;
            QString fileName = runFileDialog(dialog, request);
            if (fileName.isEmpty())
                return;
            // The file dialog asked about the name it returned; a name that
            // gets ".pdf" here is another file, asked about anew.
            const bool renamed = !fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
            if (renamed)
                fileName += QLatin1String(".pdf");
            const OutputDecision d = planOutputs(
                {{OutputKind::Report, fileName}}, renamed ? ExistingFiles::Ask : ExistingFiles::Replace, lang,
                [dialog](const QStringList &, const QString &question) {
                    return QMessageBox::question(dialog, QStringLiteral("Kalverin"), question,
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                        == QMessageBox::Yes;
                });
            if (!d.go) {
                if (!d.declined && !d.refusals.isEmpty())
                    QMessageBox::warning(dialog, QStringLiteral("Kalverin"),
                                         saveFailure(QDir::toNativeSeparators(fileName),
                                                     outputRefusalReason(d.refusals.first(), lang), lang));
                return;
            }
            if (!saveReportPdf(page, fileName))
                QMessageBox::warning(dialog, QStringLiteral("Kalverin"),
                                     TextsIn(lang).translate("Report", "Could not save the file %1")
                                         .arg(QDir::toNativeSeparators(fileName)));
        });
    }
    return dialog;
}

QPrintPreviewDialog *showReportPreview(const ReportPage &page, QWidget *parent)
{
    QPrintPreviewDialog *dialog = createReportPreview(page, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

ReportPage collectReport(ReportHost &host, const QDate &printDate)
{
    // A fresh page has every region hidden; only what is filled below shows.
    const QString recording = host.recordingFile();
    if (!recording.isEmpty()) {
        // A reviewed file: nothing runs, so nothing is stopped or played.
        // The rate is what the file's own times say; no fixed table, the file may
        // not say which ECU it came from.
        ReportInput input;
        input.ecuType = EcuNone;
        input.language = host.interfaceLanguage();
        input.printDate = printDate;
        input.recordingFile = recording;
        input.provenance = host.provenance();
        input.emulated = input.provenance.isVirtual();
        input.measuredRate = host.measuredSweepRate();
        input.faultEvents = host.faultEvents();
        const int n = std::min(host.selectedCount(), kReportMaxRegions);
        for (int k = 0; k < n; ++k)
            input.strips.append(host.strip(k));
        return buildReportPage(input);
    }
    if (host.isPlayDown()) {
        host.setStopDown();
        host.stopAction();
    }
    ReportInput input;
    input.ecuType = host.detectedEcuType();
    input.language = host.interfaceLanguage();
    input.printDate = printDate;
    input.emulated = host.emulatedData();
    input.provenance = host.provenance();
    input.measuredRate = host.measuredSweepRate();
    input.faultEvents = host.faultEvents();
    const int n = std::min(host.selectedCount(), kReportMaxRegions);
    for (int k = 0; k < n; ++k)
        input.strips.append(host.strip(k));
    // Pictures and texts are taken before the display runs again.
    ReportPage page = buildReportPage(input);
    if (host.isStopDown()) {
        host.setPlayDown();
        host.playAction();
    }
    return page;
}

QPrintPreviewDialog *printReport(ReportHost &host, QWidget *parent)
{
    return showReportPreview(collectReport(host, QDate::currentDate()), parent);
}

} // namespace kalverin
