#include "DevicesActivate.h"

#include "DialogHost.h"
#include "QueryCatalogue.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace kalverin {

namespace {

constexpr int kItems = 3;
const char *const kItemsRu[kItems] = {"Форсунка", "Адсорбер", "РХХ"};
const char *const kItemsEn[kItems] = {"Injector", "Adsorber", "IAC"};

} // namespace

TfmDevicesActivate::TfmDevicesActivate(DialogHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), host_(host)
{
    setObjectName(QStringLiteral("fmDevicesActivate"));
    applyDesignFont(this);
    // Below the designed controls, a line that says when switching on is
    // safe: the dialog is where the user acts, not only the button's hint.
    setFixedSize(257, 128 + 34);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 8, 153, 113);
    items_ = new QButtonGroup(this);
    items_->setExclusive(true);

    btOn = new QPushButton(this);
    btOn->setObjectName(QStringLiteral("btOn"));
    btOn->setGeometry(172, 17, 73, 25);
    btOff = new QPushButton(this);
    btOff->setObjectName(QStringLiteral("btOff"));
    btOff->setGeometry(172, 54, 73, 25);
    btOk = new QPushButton(this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setGeometry(172, 92, 73, 25);
    // No default button: Enter must not switch an actuator on by accident.
    btOn->setAutoDefault(false);
    btOff->setAutoDefault(false);
    btOk->setAutoDefault(false);

    connect(btOn, &QPushButton::clicked, this, &TfmDevicesActivate::btOnClick);
    connect(btOff, &QPushButton::clicked, this, &TfmDevicesActivate::btOffClick);
    connect(btOk, &QPushButton::clicked, this, &TfmDevicesActivate::btOkClick);

    lWarning = new QLabel(this);
    lWarning->setObjectName(QStringLiteral("lWarning"));
    lWarning->setGeometry(8, 126, 241, 32);
    lWarning->setWordWrap(true);
    lWarning->setStyleSheet(QStringLiteral("QLabel { color: #c02020; }"));

    installHelpKey(this, &host_, helptopic::Actuators);
    FormActivate();
}

const TQueryRec *TfmDevicesActivate::actuatorQuery(int item, int ecuType)
{
    return queryedits::actuatorQuery(item, ecuType);
}

void TfmDevicesActivate::FormActivate()
{
    const bool rus = isRussian(host_.interfaceLanguage());
    setWindowTitle(rus ? QStringLiteral("Исполнительные устройства") : QStringLiteral("Executable devices"));
    btOn->setText(rus ? QStringLiteral("Вкл.") : QStringLiteral("On"));
    btOff->setText(rus ? QStringLiteral("Выкл.") : QStringLiteral("Off"));
    btOk->setText(rus ? QStringLiteral("Выход") : QStringLiteral("Exit"));
    lWarning->setText(safetyNote(host_.interfaceLanguage()));

    // The item list is made anew each time, in the current language.
    const QList<QAbstractButton *> old = items_->buttons();
    for (QAbstractButton *b : old) {
        items_->removeButton(b);
        delete b;
    }
    const int top = 16;
    const int step = (RadioGroup1->height() - top - 4) / kItems;
    for (int i = 0; i < kItems; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(rus ? kItemsRu[i] : kItemsEn[i]), RadioGroup1);
        rb->setObjectName(QStringLiteral("RadioGroup1_item%1").arg(i));
        rb->setGeometry(8, top + i * step + (step - 17) / 2, RadioGroup1->width() - 12, 17);
        rb->show();
        items_->addButton(rb, i);
    }
    items_->button(0)->setChecked(true);
}

QString TfmDevicesActivate::safetyNote(const QString &language)
{
    return isRussian(language)
        ? QStringLiteral("Включать только при заглушенном двигателе и включённом зажигании.")
        : QStringLiteral("Switch on only with the engine stopped and the ignition on.");
}

int TfmDevicesActivate::selectedItem() const { return items_->checkedId(); }
int TfmDevicesActivate::itemCount() const { return static_cast<int>(items_->buttons().size()); }

void TfmDevicesActivate::btOnClick()
{
    if (host_.isPlaying())
        host_.stopPlaying();
    queryedits::putActuatorQueries(host_, selectedItem(), host_.detectedEcuType());
}

void TfmDevicesActivate::btOffClick()
{
    queryedits::removeActuatorQueries(host_);
}

void TfmDevicesActivate::btOkClick()
{
    btOffClick();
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
    if (e->spontaneous())
        return;
    FormActivate();
}

int runDevicesDialog(TfmDevicesActivate &dialog) { return dialog.exec(); }

} // namespace kalverin
