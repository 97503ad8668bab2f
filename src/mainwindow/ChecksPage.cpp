#include "ChecksPage.h"

#include "Session.h"
#include "Translations.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalverin {

ChecksPage::ChecksPage(Session &session, QWidget *parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("tsChecks"));
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cbCheck = new QComboBox(this);
    cbCheck->setObjectName(QStringLiteral("cbCheck"));
    for (CheckKind k : allChecks())
        cbCheck->addItem(QString(), checkName(k));
    btCheckStart = new QPushButton(this);
    btCheckStart->setObjectName(QStringLiteral("btCheckStart"));
    btCheckCancel = new QPushButton(this);
    btCheckCancel->setObjectName(QStringLiteral("btCheckCancel"));
    top->addWidget(cbCheck, 1);
    top->addWidget(btCheckStart);
    top->addWidget(btCheckCancel);
    v->addLayout(top);

    lCheckInstruction = new QLabel(this);
    lCheckInstruction->setObjectName(QStringLiteral("lCheckInstruction"));
    lCheckInstruction->setWordWrap(true);
    QFont f = lCheckInstruction->font();
    f.setBold(true);
    // The window's font is set in pixels: scale whichever size it has.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 1.3);
    else
        f.setPixelSize(qRound(f.pixelSize() * 1.3));
    lCheckInstruction->setFont(f);
    v->addWidget(lCheckInstruction);
    lCheckStatus = new QLabel(this);
    lCheckStatus->setObjectName(QStringLiteral("lCheckStatus"));
    lCheckStatus->setWordWrap(true);
    v->addWidget(lCheckStatus);
    pbCheck = new QProgressBar(this);
    pbCheck->setObjectName(QStringLiteral("pbCheck"));
    pbCheck->setRange(0, 100);
    pbCheck->setValue(0);
    v->addWidget(pbCheck);
    mmCheckResults = new QPlainTextEdit(this);
    mmCheckResults->setObjectName(QStringLiteral("mmCheckResults"));
    mmCheckResults->setReadOnly(true);
    v->addWidget(mmCheckResults, 1);

    connect(btCheckStart, &QPushButton::clicked, this, &ChecksPage::start);
    connect(btCheckCancel, &QPushButton::clicked, this, [this] { session_.cancelCheck(); });
    connect(&session_, &Session::checkProgressed, this, &ChecksPage::showProgress);
    connect(&session_, &Session::checkFinished, this, [this](const CheckResult &) {
        showResults();
        updateEnabled();
    });
    connect(&session_, &Session::stateChanged, this, [this] { updateEnabled(); });
    connect(&session_, &Session::identificationCompleted, this, [this] { updateEnabled(); });
    connect(&session_, &Session::connected, this, [this] {
        // A new connection starts with no results.
        mmCheckResults->clear();
        lastProgress_.reset();
        lCheckInstruction->clear();
        lCheckStatus->clear();
        pbCheck->setValue(0);
        pbCheck->setFormat(QStringLiteral("%p%"));
        pbCheck->setProperty("checkState", QString());
    });
    updateEnabled();
}

QString ChecksPage::caption(Lang lang) { return TextsIn(lang).translate("ChecksPage", "Checks"); }

void ChecksPage::applyLanguage(Lang lang)
{
    lang_ = lang;
    const TextsIn t(lang);
    const QList<CheckKind> kinds = allChecks();
    for (int i = 0; i < kinds.size(); ++i)
        cbCheck->setItemText(i, checkTitle(kinds[i], lang));
    btCheckStart->setText(t.translate("ChecksPage", "Start"));
    btCheckCancel->setText(t.translate("ChecksPage", "Cancel"));
    btCheckStart->setToolTip(t.translate("ChecksPage", "Start the chosen check: it says what to do and waits "
                                                       "for the conditions it needs"));
    btCheckCancel->setToolTip(t.translate("ChecksPage", "Cancel the running check; the plots get their "
                                                        "parameters back"));
    // What the page shows already follows: the session has put the last
    // progress and the results into the new language.
    if (lastProgress_)
        showProgress(*lastProgress_);
    else if (!session_.isCheckRunning())
        lCheckStatus->setText(t.translate("ChecksPage", "Choose a check; it reads the live data of the ECU on the line."));
    showResults();
}

void ChecksPage::updateEnabled()
{
    const bool running = session_.isCheckRunning();
    btCheckStart->setEnabled(!running && session_.identificationComplete() && session_.dialogueRunning());
    cbCheck->setEnabled(!running);
    btCheckCancel->setEnabled(running);
}

void ChecksPage::start()
{
    const auto kind = checkFromName(cbCheck->currentData().toString());
    if (!kind)
        return;
    // The session runs in the interface language: the check's words too.
    if (!session_.startCheck(*kind))
        return;
    updateEnabled();
}

void ChecksPage::showProgress(const CheckProgress &p)
{
    lastProgress_ = p;
    const TextsIn t(lang_);
    // A check cut short keeps its bar where it stopped and says so on the
    // bar itself; only a verdict fills it.
    QString state = QStringLiteral("running");
    QString format = QStringLiteral("%p%");
    QString instruction = t.translate("ChecksPage", "Step %1 of %2: %3").arg(p.step + 1).arg(p.steps).arg(p.instruction);
    if (p.outcome == CheckResult::Outcome::Cancelled) {
        state = QStringLiteral("cancelled");
        format = t.translate("ChecksPage", "Cancelled at %p%");
        instruction = t.translate("ChecksPage", "Cancelled at step %1 of %2.").arg(p.step + 1).arg(p.steps);
    } else if (p.outcome == CheckResult::Outcome::NotMeasured) {
        state = QStringLiteral("not-measured");
        format = t.translate("ChecksPage", "Not measured, stopped at %p%");
        instruction = t.translate("ChecksPage", "Not measured: stopped at step %1 of %2.").arg(p.step + 1).arg(p.steps);
    } else if (p.outcome) {
        state = QStringLiteral("done");
        instruction = t.translate("ChecksPage", "Done: the result is below.");
    }
    lCheckInstruction->setText(instruction);
    lCheckStatus->setText(p.status);
    pbCheck->setProperty("checkState", state);
    pbCheck->setFormat(format);
    pbCheck->setValue(int(p.fraction * 100));
}

void ChecksPage::showResults()
{
    QStringList blocks;
    const TextsIn t(lang_);
    for (const CheckResult &r : session_.checkResults()) {
        // The clock time it ended, so results of one connection read apart.
        QStringList lines{r.finished.toLocalTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + r.title
                          + QLatin1Char(' ') + r.tag()};
        lines << t.translate("ChecksPage", "Measured: %1").arg(r.measured);
        if (!r.reference.isEmpty())
            lines << t.translate("ChecksPage", "Reference: %1").arg(r.reference);
        if (!r.verdict.isEmpty())
            lines << t.translate("ChecksPage", "Result: %1").arg(r.verdict);
        if (r.isVirtual)
            lines << t.translate("ChecksPage", "Measured on a virtual ECU (the emulator's model), not on a car");
        blocks << lines.join(QLatin1Char('\n'));
    }
    mmCheckResults->setPlainText(blocks.join(QStringLiteral("\n\n")));
}

QString ChecksPage::resultsText() const { return mmCheckResults->toPlainText(); }

} // namespace kalverin
