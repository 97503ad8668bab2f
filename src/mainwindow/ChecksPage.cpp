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
        lCheckInstruction->clear();
        lCheckStatus->clear();
        pbCheck->setValue(0);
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
    if (!session_.isCheckRunning() && lCheckInstruction->text().isEmpty())
        lCheckStatus->setText(t.translate("ChecksPage", "Choose a check; it reads the live data of the ECU on the line."));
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
    lCheckInstruction->setText(
        TextsIn(lang_).translate("ChecksPage", "Step %1 of %2: %3").arg(p.step + 1).arg(p.steps).arg(p.instruction));
    lCheckStatus->setText(p.status);
    pbCheck->setValue(int(p.fraction * 100));
}

void ChecksPage::showResults()
{
    QStringList blocks;
    const TextsIn t(lang_);
    for (const CheckResult &r : session_.checkResults()) {
        QStringList lines{r.title + QLatin1Char(' ') + r.tag()};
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
