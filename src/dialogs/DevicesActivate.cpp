/*
 * Lets the user pick one of three actuators and switch it on or off through DialogHost. on_ holds
 * the item the dialog believes is running, and refreshState reconciles it with the host's link and
 * actuator state and colours the state line. Each non-spontaneous show rebuilds the radio items
 * through FormActivate, and a language change re-captions everything. Exit, Escape and a window
 * close request all go through btOkClick, which switches the actuator off before accepting.
 */
#include "DevicesActivate.h"

#include "DialogHost.h"
#include "QueryEdits.h"
#include "SessionTexts.h"
#include "Translations.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace kalverin {

namespace {

// Number of radio items; ids 0 to 2 are passed to actuatorName and to host_.actuatorOn.
constexpr int kItems = 3;

} // namespace

TfmDevicesActivate::TfmDevicesActivate(DialogHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), host_(host)
{
    setObjectName(QStringLiteral("fmDevicesActivate"));
    applyDesignFont(this);
    // Below the designed controls, a line that says what is switched on
    // and one that says when switching on is safe: the dialog is where the
    // user acts, not only the button's hint.  Wide enough for the title in
    // either language beside a window manager's buttons.
    setFixedSize(330, 128 + 24 + 34);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 8, 196, 113);
    // Buttons are added with their index as id, so checkedId returns the item number, or -1 when
    // none is checked.
    items_ = new QButtonGroup(this);
    items_->setExclusive(true);

    btOn = new QPushButton(this);
    btOn->setObjectName(QStringLiteral("btOn"));
    btOn->setGeometry(216, 17, 106, 25);
    // Shown down while the actuator runs.
    btOn->setCheckable(true);
    btOff = new QPushButton(this);
    btOff->setObjectName(QStringLiteral("btOff"));
    btOff->setGeometry(216, 54, 106, 25);
    btOk = new QPushButton(this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setGeometry(216, 92, 106, 25);
    // No default button: Enter must not switch an actuator on by accident.
    btOn->setAutoDefault(false);
    btOff->setAutoDefault(false);
    btOk->setAutoDefault(false);

    connect(btOn, &QPushButton::clicked, this, &TfmDevicesActivate::btOnClick);
    connect(btOff, &QPushButton::clicked, this, &TfmDevicesActivate::btOffClick);
    connect(btOk, &QPushButton::clicked, this, &TfmDevicesActivate::btOkClick);

    lState = new QLabel(this);
    lState->setObjectName(QStringLiteral("lActuatorState"));
    lState->setGeometry(8, 127, 314, 20);

    lWarning = new QLabel(this);
    lWarning->setObjectName(QStringLiteral("lWarning"));
    lWarning->setGeometry(8, 150, 314, 32);
    lWarning->setWordWrap(true);
    lWarning->setStyleSheet(QStringLiteral("QLabel { color: #c02020; }"));

    // F1 anywhere in this window opens the actuator help topic through the host.
    installHelpKey(this, &host_, helptopic::Actuators);
    // Builds the items before the first show; on this first call setCaptions runs while the group
    // is still empty.
    FormActivate();
}

const TQueryRec *TfmDevicesActivate::actuatorQuery(int item, int ecuType)
{
    return queryedits::actuatorQuery(item, ecuType);
}

void TfmDevicesActivate::setCaptions()
{
    const Lang lang = host_.interfaceLanguage();
    const TextsIn in(lang);
    setWindowTitle(in.translate("TfmDevicesActivate", "Executable devices"));
    btOn->setText(in.translate("TfmDevicesActivate", "On"));
    btOff->setText(in.translate("TfmDevicesActivate", "Off"));
    btOk->setText(in.translate("TfmDevicesActivate", "Exit"));
    btOn->setToolTip(in.translate("TfmDevicesActivate", "Let the ECU drive the chosen actuator (engine stopped, "
                                                        "ignition on)"));
    btOff->setToolTip(in.translate("TfmDevicesActivate", "End the drive and read the fault memory once"));
    btOk->setToolTip(in.translate("TfmDevicesActivate", "Switch off and close"));
    const QString itemHint = in.translate("TfmDevicesActivate", "Actuator that On switches on");
    // Covers only the buttons that currently exist, so on the first call from FormActivate both
    // loops do nothing.
    for (QAbstractButton *b : items_->buttons())
        b->setToolTip(itemHint);
    lWarning->setText(safetyNote(lang));
    for (QAbstractButton *b : items_->buttons())
        b->setText(actuatorName(items_->id(b), lang));
    refreshState();
}

void TfmDevicesActivate::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Re-captions the radio items by their ids as well, so the list follows the new language
    // without being rebuilt.
    if (e->type() == QEvent::LanguageChange)
        setCaptions();
}

void TfmDevicesActivate::FormActivate()
{
    const Lang lang = host_.interfaceLanguage();
    setCaptions();

    // The item list is made anew each time, in the current language.
    const QList<QAbstractButton *> old = items_->buttons();
    // Each button is removed from the group before it is deleted, so the group never holds a
    // deleted pointer.
    for (QAbstractButton *b : old) {
        items_->removeButton(b);
        delete b;
    }
    const int top = 16;
    // Example: a group height of 113 gives step (113-16-4)/3 = 31, so the items sit at y 23, 54
    // and 85, each 17 high and 184 wide.
    const int step = (RadioGroup1->height() - top - 4) / kItems;
    for (int i = 0; i < kItems; ++i) {
        auto *rb = new QRadioButton(actuatorName(i, lang), RadioGroup1);
        rb->setObjectName(QStringLiteral("RadioGroup1_item%1").arg(i));
        rb->setGeometry(8, top + i * step + (step - 17) / 2, RadioGroup1->width() - 12, 17);
        rb->setToolTip(TextsIn(lang).translate("TfmDevicesActivate", "Actuator that On switches on"));
        // A child created after its parent is visible stays hidden until it is shown explicitly.
        rb->show();
        items_->addButton(rb, i);
    }
    // Re-checks the running item, or item 0 when none is running; button(0) exists because kItems
    // is at least 1.
    items_->button(on_ >= 0 ? on_ : 0)->setChecked(true);
    refreshState();
}

void TfmDevicesActivate::refreshState()
{
    const Lang lang = host_.interfaceLanguage();
    const TextsIn in(lang);
    const bool link = host_.linkUp();
    // The dialog keeps on_ only while the link is up and the host confirms an actuator is on;
    // otherwise on_ drops to -1.
    const bool on = link && on_ >= 0 && host_.isActuatorOn();
    if (!on)
        on_ = -1;
    btOn->setChecked(on);
    // Nothing asked without a link reaches an ECU.
    btOn->setEnabled(link);
    static const QString alarm = QStringLiteral("QLabel { color: #ffffff; background: #c02020; font-weight: bold; "
                                                "padding-left: 4px; }");
    static const QString unknown = QStringLiteral("QLabel { color: #c02020; font-weight: bold; }");
    // Precedence: on, then no link, then an off still awaiting the ECU, then all off.
    if (on) {
        lState->setText(in.translate("TfmDevicesActivate", "On: %1").arg(actuatorName(on_, lang)));
        lState->setStyleSheet(alarm);
    } else if (!link) {
        // No ECU has said what it drives: whatever was asked last may
        // still run (a lost link is not an answer to an off).
        lState->setText(host_.linkLost() ? in.translate("TfmDevicesActivate", "State unknown (link lost)")
                                         : in.translate("TfmDevicesActivate", "State unknown (no link)"));
        lState->setStyleSheet(unknown);
    } else if (host_.isActuatorOffPending()) {
        lState->setText(in.translate("TfmDevicesActivate", "Switching off, awaiting the ECU…"));
        lState->setStyleSheet(unknown);
    } else {
        lState->setText(in.translate("TfmDevicesActivate", "All off"));
        lState->setStyleSheet(QString());
    }
}

bool TfmDevicesActivate::actuatorShownOn() const { return on_ >= 0; }

QString TfmDevicesActivate::safetyNote(Lang language)
{
    return TextsIn(language)
        .translate("TfmDevicesActivate", "Switch on only with the engine stopped and the ignition on.");
}

int TfmDevicesActivate::selectedItem() const { return items_->checkedId(); }
int TfmDevicesActivate::itemCount() const { return static_cast<int>(items_->buttons().size()); }

void TfmDevicesActivate::btOnClick()
{
    if (host_.isPlaying())
        host_.stopPlaying();
    const int item = selectedItem();
    // on_ is set only when the host accepts the request; a refusal leaves -1, and refreshState
    // shows On raised again.
    on_ = host_.actuatorOn(item) ? item : -1;
    refreshState();
}

void TfmDevicesActivate::btOffClick()
{
    // Off is always sent, even when on_ is already -1, because after a lost link the host may
    // still have an actuator running.
    host_.actuatorOff();
    on_ = -1;
    refreshState();
}

void TfmDevicesActivate::btOkClick()
{
    btOffClick();
    // While leaving_ is set, closeEvent passes the dialog's own exit through instead of calling
    // btOkClick again.
    leaving_ = true;
    QDialog::accept();
    leaving_ = false;
}

void TfmDevicesActivate::reject()
{
    // Escape or a close request from the window system: leave as Exit does,
    // so an actuator is never left running.
    btOkClick();
}

void TfmDevicesActivate::closeEvent(QCloseEvent *e)
{
    // An outside close of a visible dialog is turned into Exit; a hidden dialog or the dialog's
    // own exit gets the default handling.
    if (!leaving_ && isVisible()) {
        e->ignore();
        btOkClick();
        return;
    }
    QDialog::closeEvent(e);
}

void TfmDevicesActivate::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a window is restored;
    // only the program's own show rebuilds the list.
    if (e->spontaneous())
        return;
    FormActivate();
}

// Escape and close requests also end through accept, so exec returns Accepted on those paths too.
int runDevicesDialog(TfmDevicesActivate &dialog) { return dialog.exec(); }

} // namespace kalverin
