#include "AdParams.h"

#include "DialogHost.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace kalverin {

namespace {

struct RowSpec {
    const char *label;
    const char *edit;
    const char *ru;
    const char *en;
};

const RowSpec kRows[TfmAdParams::RowCount] = {
    {"Label6", "edLZond", "Лямбда-зонд", "Oxygen sensor"},
    {"Label2", "edLZondReg", "Лямбда-регулирование", "Open/Close loop"},
    {"Label3", "edEngPwr", "Упр.вр.моментом", "Torque control"},
    {"Label4", "edAds", "Вент.бака", "Fuel tank vent."},
    {"Label7", "edTrans", "Трансмиссия", "Transm. coding"},
    {"Label1", "edACDrive", "Привод кондиционера", "A/C compress. switch"},
    {"Label8", "edACSwitch", "Выкл. кондиционера", "A/C informat. switch"},
    {"Label9", "edFuelPump", "Реле бензонасоса", "Fuel pump relay"},
    {"Label10", "edIgnCod", "Кодировка зажигания", "RON coding"},
};

constexpr int kEcuML41 = 0;
constexpr int kEcuM15 = 1;

} // namespace

TfmAdParams::TfmAdParams(DialogHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), host_(host)
{
    setObjectName(QStringLiteral("fmAdParams"));
    applyDesignFont(this);
    setFixedSize(313, 278);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 297, 265);
    panel->setFrameShape(QFrame::StyledPanel);

    QPalette grey = palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    for (int n = 0; n < RowCount; ++n) {
        auto *l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(kRows[n].label));
        l->setGeometry(16, 16 + 24 * n, 140, 17);
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(kRows[n].edit));
        e->setGeometry(160, 12 + 24 * n, 121, 21);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);  // no automatic selection of the text
        e->setPalette(grey);
        labels_[static_cast<std::size_t>(n)] = l;
        edits_[static_cast<std::size_t>(n)] = e;
    }

    Button1 = new QPushButton(QStringLiteral("OK"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(111, 232, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    installHelpKey(this, &host_, helptopic::Parameters);
}

void TfmAdParams::setSwitchText(const QString &editName, const QString &text)
{
    for (QLineEdit *e : edits_) {
        if (e->objectName() == editName) {
            e->setText(text);
            return;
        }
    }
}

void TfmAdParams::applySwitchTexts(const SwitchTexts &texts)
{
    for (const auto &t : texts)
        setSwitchText(switchFieldObjectName(t.first), t.second);
}

void TfmAdParams::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    centreOnScreen(this);
    FormShow();
    FormActivate();
}

void TfmAdParams::FormShow()
{
    showing_ = true;
    emit showingChanged(true);

    host_.startSwitchReading();
}

void TfmAdParams::FormActivate()
{
    const bool rus = isRussian(host_.interfaceLanguage());
    setWindowTitle(rus ? QStringLiteral("Дополнительные параметры") : QStringLiteral("Additional params"));
    for (int n = 0; n < RowCount; ++n)
        label(n)->setText(QString::fromUtf8(rus ? kRows[n].ru : kRows[n].en));

    // The tank vent exists on the ML4.1 only, the ignition coding on the
    // M1.5 only; with no ECU the rows stay as they were.
    const int ecu = host_.detectedEcuType();
    if (ecu == kEcuML41 || ecu == kEcuM15) {
        const bool ml41 = ecu == kEcuML41;
        label(RowIgnCod)->setEnabled(!ml41);
        edit(RowIgnCod)->setEnabled(!ml41);
        label(RowAds)->setEnabled(ml41);
        edit(RowAds)->setEnabled(ml41);
    }
}

void TfmAdParams::FormClose()
{
    host_.stopSwitchReading();
    showing_ = false;
    emit showingChanged(false);
}

void TfmAdParams::done(int r)
{
    // Every way out (OK, Escape) removes the extra queries.
    if (showing_)
        FormClose();
    QDialog::done(r);
}

int runAdParamsDialog(TfmAdParams &dialog) { return dialog.exec(); }

} // namespace kalverin
