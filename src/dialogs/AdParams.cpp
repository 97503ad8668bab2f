/*
 * Builds the additional-parameters dialog as a fixed panel of nine rows, each a label and a
 * read-only edit, filled by object name from the switch-state texts. A show that the program
 * causes (not a spontaneous one) centres the dialog, marks it as showing and asks the host to
 * start switch reading. It then sets captions and enables the rows that fit the detected ECU type.
 * Each exit through done stops the reading again. Captions follow the host's interface language
 * and are rebuilt on every language change.
 */
#include "AdParams.h"

#include "DialogHost.h"
#include "SessionTexts.h"
#include "Translations.h"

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
};

// Object names per row, in the order of TfmAdParams::Row. A name from switchFieldObjectName
// reaches an edit only if it appears here; setSwitchText ignores any other name.
const RowSpec kRows[TfmAdParams::RowCount] = {
    {"Label6", "edLZond"},
    {"Label2", "edLZondReg"},
    {"Label3", "edEngPwr"},
    {"Label4", "edAds"},
    {"Label7", "edTrans"},
    {"Label1", "edACDrive"},
    {"Label8", "edACSwitch"},
    {"Label9", "edFuelPump"},
    {"Label10", "edIgnCod"},
};

// ECU type values as host_.detectedEcuType() reports them; any other value leaves the rows'
// enabled state as it was.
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

    // The read-only edits get the window colour as their base colour.
    QPalette grey = palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    for (int n = 0; n < RowCount; ++n) {
        auto *l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(kRows[n].label));
        // Rows are 24 pixels apart; for example, row 2 puts its label at y 64 and its edit at y
        // 60.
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
    setCaptions();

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
    // A spontaneous show comes from the window system, such as restoring a minimised window; only
    // a show the program causes starts switch reading again.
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

void TfmAdParams::setCaptions()
{
    const Lang lang = host_.interfaceLanguage();
    setWindowTitle(TextsIn(lang).translate("TfmAdParams", "Additional params"));
    // The rows are the switch states in the session's order, with its labels.
    const QList<SwitchField> fields = switchFieldOrder();
    // Rows beyond the length of the session's field list keep their old captions.
    for (int n = 0; n < RowCount && n < fields.size(); ++n)
        label(n)->setText(switchFieldLabel(fields[n], lang));
    if (Button1)
        Button1->setToolTip(TextsIn(lang).translate("TfmAdParams", "Close; the switch states are no longer read"));
}

void TfmAdParams::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setCaptions();
}

void TfmAdParams::FormActivate()
{
    setCaptions();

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
