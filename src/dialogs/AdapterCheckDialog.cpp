/*
 * Shows the result of an adapter check for a chosen port. For a virtual ECU, a port in use or no
 * port, start writes a fixed text at once. Otherwise it runs checkAdapter on a worker thread while
 * a wait cursor shows and Close is disabled, and done collects the items, restores the cursor and
 * formats the report. finished follows each start that is not ignored, either at once or from
 * done; a call while a check is running does nothing.
 */
#include "AdapterCheckDialog.h"

#include "AdapterCheckTexts.h"
#include "DialogHost.h"
#include "Translations.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace kalverin {

TfmAdapterCheck::TfmAdapterCheck(Lang language, QWidget *parent)
    : QDialog(parent), language_(language)
{
    setObjectName(QStringLiteral("fmAdapterCheck"));
    const TextsIn in(language_);
    setWindowTitle(in.translate("TfmAdapterCheck", "Adapter check"));
    resize(560, 420);
    auto *v = new QVBoxLayout(this);
    lPort = new QLabel(this);
    lPort->setObjectName(QStringLiteral("lPort"));
    lPort->setWordWrap(true);
    v->addWidget(lPort);
    mAdapterReport = new QPlainTextEdit(this);
    mAdapterReport->setObjectName(QStringLiteral("mAdapterReport"));
    mAdapterReport->setReadOnly(true);
    v->addWidget(mAdapterReport, 1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    btClose = new QPushButton(in.translate("TfmAdapterCheck", "Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setToolTip(in.translate("TfmAdapterCheck", "Close the report"));
    h->addWidget(btClose);
    v->addLayout(h);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfmAdapterCheck::~TfmAdapterCheck()
{
    // Deleting a QThread that is still running aborts the program, so the thread is waited for
    // first. The cursor is restored here in case done never ran.
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    if (cursorSet_)
        QApplication::restoreOverrideCursor();
}

QString TfmAdapterCheck::reportText() const { return mAdapterReport->toPlainText(); }

void TfmAdapterCheck::start(const QString &port, bool virtualEcu, AdapterCheckOptions options, bool inUse)
{
    // A check that is already running makes a second start a no-op, with no finished emitted.
    if (thread_)
        return;
    const TextsIn in(language_);
    // The items of an earlier check are dropped before any new text is shown.
    items_.clear();
    const QString shown = QDir::toNativeSeparators(port);
    if (virtualEcu) {
        lPort->setText(shown);
        mAdapterReport->setPlainText(
            in.translate("TfmAdapterCheck", "The virtual ECU runs inside the program: there is no adapter to check. "
                                "Choose the adapter's port."));
        emit finished();
        return;
    }
    if (inUse) {
        lPort->setText(shown);
        mAdapterReport->setPlainText(
            in.translate("TfmAdapterCheck", "The port is in use: the link to the ECU runs on it. Disconnect from the ECU, "
                                "then check again."));
        emit finished();
        return;
    }
    if (port.trimmed().isEmpty()) {
        lPort->clear();
        mAdapterReport->setPlainText(in.translate("TfmAdapterCheck", "No port is chosen."));
        emit finished();
        return;
    }
    lPort->setText(in.translate("TfmAdapterCheck", "Port %1; no ECU needed: the check sends bytes and a break.")
                       .arg(shown));
    mAdapterReport->setPlainText(in.translate("TfmAdapterCheck", "Checking…"));
    btClose->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;
    options.port = port;
    // The check blocks on the port (echo wait, break): not on this thread.
    auto result = std::make_shared<std::vector<AdapterCheckItem>>();
    thread_ = QThread::create([options, result] { *result = checkAdapter(options); });
    thread_->setObjectName(QStringLiteral("adapterCheck"));
    connect(thread_, &QThread::finished, this, [this, result] {
        items_ = std::move(*result);
        done();
    });
    thread_->start();
}

void TfmAdapterCheck::done()
{
    // done is reached from the thread's finished signal, so wait returns once the thread has fully
    // stopped. deleteLater delays the delete until control has left the handler that called done.
    if (thread_) {
        thread_->wait();
        thread_->deleteLater();
        thread_ = nullptr;
    }
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    btClose->setEnabled(true);
    mAdapterReport->setPlainText(formatAdapterReport(items_, language_));
    emit finished();
}

} // namespace kalverin
