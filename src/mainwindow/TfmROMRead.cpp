/*
 * A modal dialog that reads the ECU's program memory through the main window's session and saves
 * it as an image plus a description file. prepare sets the file name and resets the gauge and Save
 * button before a read; btDownloadClick starts the session's download and notes where the data
 * comes from. setProgress, downloadComplete and connectionEnded report progress, success or a
 * broken link. The downloading_ flag links the buttons to reject: while it is set, Escape is
 * ignored and only Exit leaves.
 */
#include "TfmROMRead.h"

#include "Eprom.h"
#include "OutputPlan.h"
#include "QueryCatalogue.h"
#include "TFormMain.h"
#include "Translations.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalverin {

TfmROMRead::TfmROMRead(TFormMain *main)
    : QDialog(main), main_(main)
{
    setObjectName(QStringLiteral("TfmROMRead"));
    setWindowTitle(QStringLiteral("EPROM"));
    // Tool window without border icons: it closes only through Exit.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto *v = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lFName = new QLabel(this);
    lFName->setObjectName(QStringLiteral("lFName"));
    edFName = new QLineEdit(this);
    edFName->setObjectName(QStringLiteral("edFName"));
    edFName->setMinimumWidth(240);
    row->addWidget(lFName);
    row->addWidget(edFName, 1);
    v->addLayout(row);
    lInfo = new QLabel(this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setAlignment(Qt::AlignCenter);
    lInfo->setWordWrap(true);
    lInfo->setMinimumHeight(32);
    v->addWidget(lInfo);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // The gauge counts bytes, from 0 to kEpromImageSize; setProgress and downloadComplete both
    // keep within that range.
    Gauge1->setRange(0, kEpromImageSize);
    Gauge1->setValue(0);
    v->addWidget(Gauge1);
    auto *buttons = new QHBoxLayout;
    btDownload = new QPushButton(this);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    btSave = new QPushButton(this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit = new QPushButton(this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // With auto-default off, Enter typed in the file name field does not press one of these
    // buttons.
    for (QPushButton *b : {btDownload, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(btDownload, &QPushButton::clicked, this, &TfmROMRead::btDownloadClick);
    connect(btSave, &QPushButton::clicked, this, &TfmROMRead::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &TfmROMRead::btExitClick);
    setCaptions();
}

void TfmROMRead::setCaptions()
{
    // Texts are rebuilt from the main window's current language each time, so both a language
    // change and each showing pick up the language then in force.
    const EpromCaptions c = EpromCaptions::forLang(main_->interfaceLanguage());
    // An empty caption from the table falls back to the fixed title.
    setWindowTitle(c.caption.isEmpty() ? QStringLiteral("EPROM") : c.caption);
    lFName->setText(c.lFName);
    btDownload->setText(c.btDownload);
    btSave->setText(c.btSave);
    btExit->setText(c.btExit);
    const TextsIn in(main_->interfaceLanguage());
    btDownload->setToolTip(in.translate("TfmROMRead", "Read the ECU's 32 KB program memory over the line"));
    btSave->setToolTip(in.translate("TfmROMRead", "Save the memory read to the file named above, "
                                                  "with a text file describing the ECU"));
    btExit->setToolTip(in.translate("TfmROMRead", "Close; a download still running is cancelled"));
}

void TfmROMRead::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setCaptions();
}

void TfmROMRead::showEvent(QShowEvent *e)
{
    setCaptions();
    // Cleared on every showing so a message from an earlier read does not linger.
    lInfo->clear();
    QDialog::showEvent(e);
}

void TfmROMRead::prepare(const QString &epromFileBase, bool emulated)
{
    // The same base gives a different file name when the data comes from an emulated ECU.
    edFName->setText(emulated ? emulatedEpromFileName(epromFileBase) : defaultEpromFileName(epromFileBase));
    Gauge1->setValue(0);
    lInfo->clear();
    // Only downloadComplete enables Save again, so a fresh prepare cannot save an image before a
    // read finishes.
    btSave->setEnabled(false);
}

int TfmROMRead::progress() const { return Gauge1->value(); }
QString TfmROMRead::statusText() const { return lInfo->text(); }

// Counts above kEpromImageSize show as a full bar instead of going past the range.
void TfmROMRead::setProgress(int bytes) { Gauge1->setValue(std::min(bytes, kEpromImageSize)); }

void TfmROMRead::downloadComplete()
{
    // Clearing the flag lets Escape close the dialog again.
    downloading_ = false;
    Gauge1->setValue(kEpromImageSize);
    lInfo->setText(epromMessage(EpromMessage::Done, main_->interfaceLanguage()));
    btSave->setEnabled(true);
    QApplication::beep();
}

void TfmROMRead::connectionEnded()
{
    downloading_ = false;
    // A failure is shown only when the dialog is visible and some bytes had arrived; otherwise
    // only the flag is cleared.
    if (!isVisible() || Gauge1->value() <= 0)
        return;
    lInfo->setText(epromMessage(EpromMessage::Failure, main_->interfaceLanguage()));
    Gauge1->setValue(0);
}

void TfmROMRead::btDownloadClick()
{
    lInfo->setText(epromMessage(EpromMessage::Started, main_->interfaceLanguage()));
    main_->session().startEpromDownload();
    // Without a connection nothing is read, and Escape stays a way out.
    downloading_ = main_->isConnected();
    // Captured now so the description saved later matches the link the image was read over, even
    // if the connection changes meanwhile.
    downloadProvenance_ = main_->session().provenance();
}

void TfmROMRead::btSaveClick()
{
    const Lang lang = main_->interfaceLanguage();
    const QString name = edFName->text();
    // A blank or whitespace-only name does nothing, with no message.
    if (name.trimmed().isEmpty())
        return;
    // The image and its description are checked together, and one question
    // names every file that would be replaced.
    const QList<PlannedOutput> outputs = {{OutputKind::Image, name},
                                          {OutputKind::Description, epromInfoFileName(name)}};
    const OutputDecision d = planOutputs(outputs, ExistingFiles::Ask, lang, [this](const QStringList &, const QString &question) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("EPROM"), question, QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("overwriteQuestion"));
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    });
    if (!d.go) {
        // declined means the user answered No, which needs no message; otherwise the first refusal
        // is shown.
        if (!d.declined && !d.refusals.isEmpty())
            lInfo->setText(saveFailure(d.refusals.first().path, outputRefusalReason(d.refusals.first(), lang), lang));
        return;
    }
    const SaveResult r = saveEpromFiles(name, main_->session().epromImage(), epromDescriptionText(downloadProvenance_), lang);
    // Other save steps leave the status line as it is.
    if (r.step == SaveStep::Saved || r.step == SaveStep::Failed)
        lInfo->setText(r.message);
}

void TfmROMRead::btExitClick()
{
    // The session leaves EPROM mode whether or not a download is still running.
    main_->session().leaveEprom();
    downloading_ = false;
    QDialog::accept();
}

void TfmROMRead::reject()
{
    // A stray Escape must not throw a long download away; Exit still does.
    if (downloading_)
        return;
    btExitClick();
}

} // namespace kalverin
