// The ECU page: the connection stage or its outcome, the identification
// the ECU sent (editable, for the report and the database), and the EPROM
// download button.
#pragma once

#include <functional>

#include "InterpretTypes.h"
#include "UiTexts.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kalverin {

class EcuPage : public QWidget {
    Q_OBJECT
public:
    explicit EcuPage(QWidget *parent = nullptr);

    void setInfo(const QString &text);
    // The info line made by make, made again after a change of language.
    void setInfo(std::function<QString()> make);
    void clearInfo();
    QString info() const;
    void applyIdent(const IdentUpdate &u);
    // Empties every identification field (a new connection begins).
    void clearIdent();
    // The identification as shown (the user may have edited it).
    IdentTexts identTexts() const;

    QToolButton *sendButton() const { return btSendEPROM; }
    void applyTexts(const UiTexts &texts);
    // The line that tells a new user how to begin, shown until the first
    // connection of the run.
    void hideFirstStartHint();
    bool firstStartHintShown() const;

signals:
    void sendClicked();
    void romReadClicked();

private:
    std::function<QString()> makeInfo_;
    QLabel *lInfo = nullptr;
    QLabel *lFirstStart = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *edECU = nullptr, *edEngine = nullptr, *edACode = nullptr, *edBoschN = nullptr,
              *edGMN = nullptr, *edEPROM = nullptr;
    QToolButton *btSendEPROM = nullptr;
    QPushButton *btROMRead = nullptr;
};

} // namespace kalverin
