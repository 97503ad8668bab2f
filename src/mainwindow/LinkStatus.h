// Why the link failed, in the window: after a failed connect or a lost
// connection the stage and what to check stand under the status message of
// the ECU tab (lLinkReason) and in short in the top bar (lLinkStage); the
// "Link" button of the top bar (btLink) opens the link view with the
// session's trace and counters.  The trace records every window session.
#pragma once

#include "LinkReasonTexts.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QToolButton;

namespace kalverin {

class Session;
class TFormMain;
class TfmLinkView;

class LinkStatus : public QObject {
    Q_OBJECT
public:
    LinkStatus(TFormMain &window, Session &session);

    // The interface language changed: the texts are made again.
    void retranslate();

    QString reasonText() const;
    QString summaryText() const;
    TfmLinkView *linkView() const;
    void btLinkClick();

private:
    void onConnecting();
    void onConnected();
    void onConnectFailed(const ConnectFailure &f);
    void onLinkLost(const LossReason &r);
    void onWorkerError(const QString &message);
    void onConnectionLost();
    void show();

    TFormMain &w_;
    Session &c_;
    QToolButton *btLink = nullptr;
    QLabel *lLinkStage = nullptr;
    QLabel *lLinkReason = nullptr;
    QPointer<TfmLinkView> view_;

    enum class Shown { Nothing, Failure, Loss } shown_ = Shown::Nothing;
    ConnectFailure failure_;
    LossReason loss_;
    // An error the worker ended with; shown as a box only when the loss
    // reason does not already say it.
    QString pendingError_;
};

} // namespace kalverin
