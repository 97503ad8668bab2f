// The actuator dialog: switches one of three ECU actuators on for a test and
// off again.  One instance lives as long as the window; closing only hides
// it.  Every way out switches the actuator off first.
#pragma once

#include "InterpretTypes.h"
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace kalverin {

class DialogHost;
struct TQueryRec;

class TfmDevicesActivate : public QDialog {
    Q_OBJECT
public:
    explicit TfmDevicesActivate(DialogHost &host, QWidget *parent = nullptr);

    // The selected item: 0 injector, 1 adsorber, 2 idle air control.
    int selectedItem() const;
    int itemCount() const;

    // The actuator query of an item for an ECU type (0 ML4.1, 1 M1.5), or
    // nullptr (no ECU, or no such item).
    static const TQueryRec *actuatorQuery(int item, int ecuType);
    // The dialog's own note on when switching on is meant to be done.
    static QString safetyNote(Lang language);
    // The dialog shows an actuator switched on.
    bool actuatorShownOn() const;
    // Shows the host's state again (a lost link switches every actuator
    // off).
    void refreshState();

public slots:
    void btOnClick();
    void btOffClick();
    void btOkClick();

public:
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormActivate();
    void setCaptions();

    DialogHost &host_;
    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *items_ = nullptr;
    QPushButton *btOn = nullptr;
    QPushButton *btOff = nullptr;
    QPushButton *btOk = nullptr;
    QLabel *lState = nullptr;
    QLabel *lWarning = nullptr;
    int on_ = -1;   // the item switched on, -1 none
    bool leaving_ = false;
};

// The window's btDevices action: shows the single instance modally.
int runDevicesDialog(TfmDevicesActivate &dialog);

} // namespace kalverin
