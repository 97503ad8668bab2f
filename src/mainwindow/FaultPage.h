// The fault page: the fault memory's rows with their state pictures (the
// pictures of present faults blink), the long text of a code as its tip,
// the erase and database buttons.
#pragma once

#include "InterpretTypes.h"
#include "UiTexts.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace kalverin {

class FaultDescriptions;

class FaultPage : public QWidget {
    Q_OBJECT
public:
    FaultPage(const FaultDescriptions &descriptions, QWidget *parent = nullptr);

    void applyTexts(const UiTexts &texts);
    // The language of the page's own texts (the erase question, the
    // empty-memory line).
    void setLanguage(Lang lang);
    // What a row's status picture means (picture -1: a status not known).
    static QString stateText(int picture, Lang lang);
    // A whole fault read came in: with no rows the list says that no
    // faults are stored (false: the list says nothing, as before a read).
    void setReadDone(bool done);
    bool noFaultsShown() const;
    void setFaultRows(const QList<FaultRow> &rows);
    // What to check for a code, in the interface language (empty: nothing
    // known); the panel under the list shows it for every row.
    void setGuideSource(std::function<QStringList(int code)> source);
    // The panel's text again, after a change of language.
    void refreshGuide();
    QString guideText() const;
    void clearRows();
    // A lost link: the rows are what the ECU last said, not what it says
    // now; shown grey like the values (false: black again).
    void markStale(bool stale);
    bool isStale() const { return stale_; }
    // Erase needs an ECU on the line.
    void setEraseEnabled(bool on);
    // "code description" lines joined by LF CR.
    QString faultListText() const;
    // Code and description of each row, for the database.
    QList<QPair<QString, QString>> rowTexts() const;
    // The blinking of the state pictures, while the page shows and some
    // row has a blinking picture.
    void startBlinking();
    void stopBlinking();
    void blinkStep();

    QToolButton *sendButton() const { return btSendMalfs; }

signals:
    // The user asked to erase and confirmed it.
    void eraseClicked();
    void sendClicked();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool hasBlinkingRows() const;
    void updateBlinkTimer();
    void askErase();
    void updateNoFaults();

    const FaultDescriptions &desc_;
    bool blinkWanted_ = false;
    bool stale_ = false;
    bool readDone_ = false;
    Lang lang_ = Lang::English;
    std::function<QStringList(int)> guideSource_;
    QTreeWidget *lvErr = nullptr;
    QLabel *lNoFaults = nullptr;
    QPlainTextEdit *mmFaultGuide = nullptr;
    QToolButton *btSendMalfs = nullptr;
    QPushButton *btErrClear = nullptr;
    QTimer *Timer2 = nullptr;
};

} // namespace kalverin
