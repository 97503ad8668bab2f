// The Checks page: a guided measurement chosen from a list, started and
// cancelled here and run by the session; the page shows what the user must
// do, how far the check has come, and the results of this connection.
#pragma once

#include "GuidedChecks.h"
#include "InterpretTypes.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kalverin {

class Session;

class ChecksPage : public QWidget {
    Q_OBJECT
public:
    explicit ChecksPage(Session &session, QWidget *parent = nullptr);

    void applyLanguage(Lang lang);
    // Start needs an identified ECU on the line and no check running.
    void updateEnabled();
    // The page's tab caption in a language.
    static QString caption(Lang lang);
    QString resultsText() const;

private:
    void start();
    void showProgress(const CheckProgress &p);
    void showResults();

    Session &session_;
    Lang lang_ = Lang::English;
    // The last progress shown, shown again in a new language.
    std::optional<CheckProgress> lastProgress_;
    QComboBox *cbCheck = nullptr;
    QPushButton *btCheckStart = nullptr;
    QPushButton *btCheckCancel = nullptr;
    QLabel *lCheckInstruction = nullptr;
    QLabel *lCheckStatus = nullptr;
    QProgressBar *pbCheck = nullptr;
    QPlainTextEdit *mmCheckResults = nullptr;
};

} // namespace kalverin
