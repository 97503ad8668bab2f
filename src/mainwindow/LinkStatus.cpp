#include "LinkStatus.h"

#include "Session.h"
#include "Glyphs.h"
#include "LinkView.h"
#include "TFormMain.h"
#include "Translations.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

namespace kalverin {

LinkStatus::LinkStatus(TFormMain &window, Session &session)
    : QObject(&window), w_(window), c_(session)
{
    setObjectName(QStringLiteral("linkStatus"));
    // Evidence for every window session; the ring is bounded and its pages
    // are only taken as they fill.
    if (!c_.trace())
        c_.setTrace(std::make_shared<LinkTrace>());

    if (auto *top = w_.findChild<QFrame *>(QStringLiteral("Panel1"))) {
        if (auto *l = qobject_cast<QHBoxLayout *>(top->layout())) {
            lLinkStage = new QLabel(top);
            lLinkStage->setObjectName(QStringLiteral("lLinkStage"));
            lLinkStage->setStyleSheet(QStringLiteral("QLabel { color: #c02020; }"));
            lLinkStage->setVisible(false);
            int at = 0;
            while (at < l->count() && !l->itemAt(at)->spacerItem())
                ++at;
            l->insertWidget(at, lLinkStage);

            btLink = new QToolButton(top);
            btLink->setObjectName(QStringLiteral("btLink"));
            btLink->setAutoRaise(true);
            btLink->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // Before the settings button.
            const int cfg = l->indexOf(w_.findChild<QWidget *>(QStringLiteral("btConfig")));
            l->insertWidget(cfg >= 0 ? cfg : l->count(), btLink);
            connect(btLink, &QToolButton::clicked, this, &LinkStatus::btLinkClick);
        }
    }
    if (auto *info = w_.findChild<QLabel *>(QStringLiteral("lInfo"))) {
        if (auto *l = qobject_cast<QBoxLayout *>(info->parentWidget()->layout())) {
            lLinkReason = new QLabel(info->parentWidget());
            lLinkReason->setObjectName(QStringLiteral("lLinkReason"));
            lLinkReason->setAlignment(Qt::AlignCenter);
            lLinkReason->setWordWrap(true);
            lLinkReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
            lLinkReason->setVisible(false);
            l->insertWidget(l->indexOf(info) + 1, lLinkReason);
        }
    }

    // Each click starts afresh (also one that fails before the link is
    // tried, such as a port missing from the list).
    if (auto *conn = w_.findChild<QToolButton *>(QStringLiteral("btConn")))
        connect(conn, &QToolButton::clicked, this, &LinkStatus::onConnecting);
    connect(&c_, &Session::connecting, this, &LinkStatus::onConnecting);
    connect(&c_, &Session::connected, this, &LinkStatus::onConnected);
    connect(&c_, &Session::connectFailed, this, &LinkStatus::onConnectFailed);
    connect(&c_, &Session::linkLost, this, &LinkStatus::onLinkLost);
    connect(&c_, &Session::linkError, this, &LinkStatus::onWorkerError);
    connect(&c_, &Session::connectionLost, this, &LinkStatus::onConnectionLost);
    retranslate();
}

void LinkStatus::retranslate()
{
    const TextsIn in(w_.interfaceLanguage());
    if (btLink) {
        btLink->setText(in.translate("LinkStatus", "Link"));
        btLink->setToolTip(in.translate("LinkStatus", "Counters and trace of the link to the ECU"));
    }
    if (view_)
        view_->setLanguage(w_.interfaceLanguage());
    show();
}

QString LinkStatus::reasonText() const
{
    const Lang lang = w_.interfaceLanguage();
    switch (shown_) {
    case Shown::Failure: return whatToCheck(failure_, lang);
    case Shown::Loss: return whatToCheck(loss_, lang);
    case Shown::Nothing: break;
    }
    return {};
}

QString LinkStatus::summaryText() const
{
    const Lang lang = w_.interfaceLanguage();
    switch (shown_) {
    case Shown::Failure: return stageSummary(failure_, lang);
    case Shown::Loss: return stageSummary(loss_, lang);
    case Shown::Nothing: break;
    }
    return {};
}

void LinkStatus::show()
{
    const QString reason = reasonText();
    const QString summary = summaryText();
    if (lLinkReason) {
        lLinkReason->setText(reason);
        lLinkReason->setVisible(!reason.isEmpty());
    }
    if (lLinkStage) {
        lLinkStage->setText(summary);
        lLinkStage->setToolTip(reason);
        lLinkStage->setVisible(!summary.isEmpty());
    }
}

void LinkStatus::onConnecting()
{
    shown_ = Shown::Nothing;
    pendingError_.clear();
    show();
}

void LinkStatus::onConnected()
{
    shown_ = Shown::Nothing;
    show();
}

void LinkStatus::onConnectFailed(const ConnectFailure &f)
{
    // The user's own stop needs no advice.
    shown_ = f.stage == ConnectStage::Stopped || !f.failed() ? Shown::Nothing : Shown::Failure;
    failure_ = f;
    show();
}

void LinkStatus::onLinkLost(const LossReason &r)
{
    shown_ = r.kind == LossKind::Stopped || r.kind == LossKind::None ? Shown::Nothing : Shown::Loss;
    loss_ = r;
    // A port that went away is said by the loss reason in the interface
    // language; the system's English text needs no box of its own.
    if (r.kind == LossKind::PortGone)
        pendingError_.clear();
    show();
}

void LinkStatus::onWorkerError(const QString &message)
{
    // The loss reason follows (same worker, same order): decided there.
    pendingError_ = message;
}

void LinkStatus::onConnectionLost()
{
    if (pendingError_.isEmpty() || !w_.isVisible())
        return;
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Kalverin"), pendingError_, QMessageBox::Ok, &w_);
    box->setObjectName(QStringLiteral("workerErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    pendingError_.clear();
}

TfmLinkView *LinkStatus::linkView() const { return view_.data(); }

void LinkStatus::btLinkClick()
{
    if (!view_) {
        view_ = new TfmLinkView(c_.counters(), c_.trace(), &w_);
        view_->setAttribute(Qt::WA_DeleteOnClose);
    }
    view_->setTrace(c_.trace());
    view_->setLanguage(w_.interfaceLanguage());
    view_->show();
    view_->raise();
    view_->activateWindow();
}

} // namespace kalverin
