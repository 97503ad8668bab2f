#include "Report.h"

#include "Eprom.h"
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
#include <QTemporaryFile>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cstdio>

namespace kalverin {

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
    const QString rate = QString::number(sweepsPerSecond, 'f', 2);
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

void paintReport(QPrinter &printer, const ReportPage &page)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // With fullPage off the origin is the top left corner inside the margins.
    const double dotsPerMm = printer.resolution() / 25.4;
    auto at = [dotsPerMm](double xMm, double yMm) {
        return QPointF(xMm * dotsPerMm, yMm * dotsPerMm);
    };
    auto drawLabel = [&](double xMm, double yMm, const QString &text, const QFont &font) {
        if (text.isEmpty())
            return;
        painter.setFont(font);
        const QFontMetricsF metrics(font, &printer);
        painter.drawText(at(xMm, yMm) + QPointF(0, metrics.ascent()), text);
    };

    auto drawBackedLabel = [&](double xMm, double yMm, const QString &text, const QFont &font) {
        if (text.isEmpty())
            return;
        const QFontMetricsF metrics(font, &printer);
        QRectF box = metrics.boundingRect(text);
        box.moveTopLeft(at(xMm, yMm));
        const double pad = 0.3 * dotsPerMm;
        painter.fillRect(box.adjusted(-pad, 0, pad, 0), Qt::white);
        drawLabel(xMm, yMm, text, font);
    };

    painter.setPen(Qt::black);
    // Header band.
    drawLabel(kTitleLeftMm, kHeaderTextTopMm, QStringLiteral("KALVERIN"), reportFont(12, true));
    drawLabel(kDateLeftMm, kHeaderTextTopMm, page.dateText, reportFont(12, false));
    if (!page.emulatedMark.isEmpty()) {
        // Right of the heading, in red: emulated data must not pass for a car's.
        painter.setPen(QColor(0xc0, 0x20, 0x20));
        drawLabel(kRule1LeftMm + kRule1WidthMm + 6.0, kHeaderTextTopMm, page.emulatedMark, reportFont(12, true));
        painter.setPen(Qt::black);
    }
    // Between the rules: which file a reviewed recording came from.
    drawLabel(kTitleLeftMm, kRule1TopMm + 2.0, page.recordingLine, reportFont(10, false));
    // Right of the rules: which ECU the page is about, so that a page
    // filed with a car's papers names its car.
    for (int i = 0; i < page.identLines.size() && i < 2; ++i)
        drawLabel(kRule1LeftMm + kRule1WidthMm + 6.0, kRule1TopMm + 0.5 + i * 4.6, page.identLines.at(i),
                  reportFont(9, false));
    QPen rule(Qt::black);
    rule.setWidthF(kRulePenPt / 72.0 * printer.resolution());
    painter.setPen(rule);
    painter.drawLine(at(kRule1LeftMm, kRule1TopMm), at(kRule1LeftMm + kRule1WidthMm, kRule1TopMm));
    painter.drawLine(at(kRule2LeftMm, kRule2TopMm), at(kRule2LeftMm + kRule2WidthMm, kRule2TopMm));
    painter.setPen(Qt::black);

    // Detail band.
    const double detail = kHeaderBandMm;
    const QFont labelFont = reportFont(10, false);
    drawLabel(kRefreshLeftMm, detail, page.refreshLine, labelFont);
    const int count = std::min(int(page.regions.size()), kReportMaxRegions);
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
        drawBackedLabel(kLabelLeftMm, top + kNameTopMm, region.name, labelFont);
        drawBackedLabel(kLabelLeftMm, top + kNameTopMm + kValueBelowNameMm, region.value, labelFont);
    }
    // Under the strips: the guided checks of the session, the newest that
    // fit, wrapped to the page's width.
    if (!page.checkLines.isEmpty()) {
        const QFont checkFont = reportFont(7, false);
        painter.setFont(checkFont);
        const QFontMetricsF metrics(checkFont, &printer);
        const double width = (painter.device()->width() / dotsPerMm) - 2 * kLabelLeftMm;
        const double bottom = painter.device()->height() / dotsPerMm;
        const double top = detail + (count > 0 ? regionTopMm(count, count - 1) + regionHeightMm(count) : 0.0) + 0.5;
        QList<QPair<QString, double>> shown;   // text and its height in mm
        double used = 0;
        for (qsizetype i = page.checkLines.size() - 1; i >= 0; --i) {
            const QRectF box = metrics.boundingRect(QRectF(0, 0, width * dotsPerMm, 1e6), Qt::TextWordWrap,
                                                    page.checkLines.at(i));
            const double h = box.height() / dotsPerMm;
            if (top + used + h > bottom)
                break;
            shown.prepend({page.checkLines.at(i), h});
            used += h;
        }
        double y = top;
        for (const auto &line : shown) {
            painter.drawText(QRectF(at(kLabelLeftMm, y), at(kLabelLeftMm + width, y + line.second)),
                             Qt::TextWordWrap, line.first);
            y += line.second;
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
    // leaves an earlier file intact.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".report-XXXXXX.pdf")));
    if (!temp.open())
        return fail(QStringLiteral("Cannot write %1: %2").arg(fileName, temp.errorString()));
    temp.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp.fileName());
    setupReportPrinter(printer);
    paintReport(printer, page);
    if (printer.printerState() == QPrinter::Error || QFileInfo(temp.fileName()).size() == 0)
        return fail(QStringLiteral("Cannot write %1").arg(fileName));

#ifdef _WIN32
    // rename() will not replace an existing file on Windows; this call
    // does, in one step.
    const std::wstring from = QDir::toNativeSeparators(temp.fileName()).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target.absoluteFilePath()).toStdWString();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(QStringLiteral("Cannot write %1").arg(fileName));
#else
    // A temporary file is private (0600); the report gets the mode any new
    // file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QByteArray from = QFile::encodeName(temp.fileName());
    if (::chmod(from.constData(), 0666 & ~mask) != 0)
        return fail(QStringLiteral("Cannot write %1").arg(fileName));
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return fail(QStringLiteral("Cannot write %1").arg(fileName));
#endif
    temp.setAutoRemove(false);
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
        QObject::connect(save, &QAction::triggered, dialog, [dialog, page, lang] {
            QString fileName = QFileDialog::getSaveFileName(
                dialog, TextsIn(lang).translate("Report", "Save report"),
                QDir::home().filePath(QStringLiteral("Report.pdf")),
                QStringLiteral("PDF (*.pdf)"));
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
