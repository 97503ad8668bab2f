// The additional-parameters dialog: nine switch and coding states of the
// ECU as read-only texts.  One instance lives as long as the window; it is
// only hidden when closed, so the texts keep their last values.  While it
// shows, the queries that carry these states are in the query list.
#pragma once

#include "InterpretTypes.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalverin {

class DialogHost;

class TfmAdParams : public QDialog {
    Q_OBJECT
public:
    // Rows, top to bottom.
    enum Row { RowLZond, RowLZondReg, RowEngPwr, RowAds, RowTrans, RowACDrive, RowACSwitch, RowFuelPump, RowIgnCod, RowCount };

    explicit TfmAdParams(DialogHost &host, QWidget *parent = nullptr);

    QLineEdit *edit(int row) const { return edits_[static_cast<std::size_t>(row)]; }
    QLabel *label(int row) const { return labels_[static_cast<std::size_t>(row)]; }
    bool isShowing() const { return showing_; }

public slots:
    // Writes a text into the edit box with this object name ("edLZond",
    // "edLZondReg", "edEngPwr", "edAds", "edTrans", "edACDrive",
    // "edACSwitch", "edFuelPump", "edIgnCod"); other names are ignored.
    // The window connects the interpreter's switch-state texts here.
    void setSwitchText(const QString &editName, const QString &text);
    // The interpreter's texts (InterpretEvents::switchTextsChanged), applied
    // in order.
    void applySwitchTexts(const kalverin::SwitchTexts &texts);

signals:
    // True from the moment the dialog shows until it closes; the window
    // passes it on to the interpreter, which writes most texts only while
    // the dialog shows.
    void showingChanged(bool showing);

public:
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void FormShow();
    void FormActivate();
    void setCaptions();
    void FormClose();

    DialogHost &host_;
    std::array<QLabel *, RowCount> labels_{};
    std::array<QLineEdit *, RowCount> edits_{};
    QPushButton *Button1 = nullptr;
    bool showing_ = false;
};

// The window's btAdParams action: shows the single instance modally.
int runAdParamsDialog(TfmAdParams &dialog);

} // namespace kalverin
