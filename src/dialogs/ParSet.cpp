/*
 * Builds the parameter-set dialog from a table of thirteen checkbox specs, restores the host's
 * selection, keeps one to seven parameters checked and, on Ok, hands the choice to the host and
 * stores it. The constructor's order matters. It creates the widgets, then captions and the help
 * key, then restores in FormCreate with no signals connected. Only then does it connect each box's
 * toggled to the limit rule and run that rule for every restored checked box. runParSetDialog
 * pauses the live display around one modal showing.
 */
#include "ParSet.h"

#include "DialogHost.h"
#include "Translations.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>

namespace kalverin {

namespace {

// Pixel place and width inside the group box (the height is always 17). flag is the setting name
// Ok writes for this box.
struct BoxSpec {
    int left, top, width;
    const char *flag;
    const char *caption; // English; the language's from the translations
};

// Box n (index n - 1) stands for parameter code n - 1; the order here is the
// binding order.  Box 11 sits below boxes 12 and 13.
const BoxSpec kBoxSpecs[TfmParSet::kBoxes] = {
    {24, 24, 153, "ES", QT_TRANSLATE_NOOP("TfmParSet", "Engine Speed")},
    {24, 48, 153, "IGN", QT_TRANSLATE_NOOP("TfmParSet", "Ignition Timing")},
    {24, 72, 153, "INJ", QT_TRANSLATE_NOOP("TfmParSet", "Injection Timing")},
    {24, 96, 153, "AFS", QT_TRANSLATE_NOOP("TfmParSet", "Air Flow Sensor")},
    {24, 120, 153, "BAT", QT_TRANSLATE_NOOP("TfmParSet", "Battery Voltage")},
    {24, 144, 177, "AT", QT_TRANSLATE_NOOP("TfmParSet", "Air Temperature Sensor")},
    {24, 168, 153, "CT", QT_TRANSLATE_NOOP("TfmParSet", "Coolant Temp.Sensor")},
    {200, 24, 153, "CO", QT_TRANSLATE_NOOP("TfmParSet", "CO Potentiometer")},
    {200, 48, 153, "O2", QT_TRANSLATE_NOOP("TfmParSet", "Oxygen Sensor")},
    {200, 72, 169, "TPS", QT_TRANSLATE_NOOP("TfmParSet", "Throttle Valve Switch")},
    {200, 144, 169, "EngPwr", QT_TRANSLATE_NOOP("TfmParSet", "Engine Power")},
    {200, 96, 169, "TPSens", QT_TRANSLATE_NOOP("TfmParSet", "Throttle Position Sensor")},
    {200, 120, 169, "ADS", QT_TRANSLATE_NOOP("TfmParSet", "Fuel tank vent valve")},
};

// The most boxes counted as chosen; boxes 12 and 13 count only while enabled.
constexpr int kMaxChecked = 7;
// The detectedEcuType value for ML4.1.
constexpr int kEcuML41 = 0;

} // namespace

QString parSetCaption(Lang lang)
{
    return TextsIn(lang).translate("TfmParSet", "Parameters Set");
}

TfmParSet::TfmParSet(DialogHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      host_(host)
{
    setObjectName(QStringLiteral("fmParSet"));
    applyDesignFont(this);
    // Fixed size: every place in kBoxSpecs was laid out for the design font applied just above.
    setFixedSize(392, 237);

    group_ = new QGroupBox(this);
    group_->setObjectName(QStringLiteral("GroupBox1"));
    group_->setGeometry(8, 0, 377, 233);

    for (int i = 0; i < kBoxes; ++i) {
        const BoxSpec &s = kBoxSpecs[i];
        auto *cb = new QCheckBox(group_);
        cb->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        cb->setGeometry(s.left, s.top, s.width, 17);
        boxes_[static_cast<std::size_t>(i)] = cb;
    }

    // Default button, so Enter presses Ok.
    Button1 = new QPushButton(QStringLiteral("Ok"), group_);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(151, 196, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfmParSet::Button1Click);
    setCaptions();

    // F1 opens the parameters help topic.
    installHelpKey(this, &host_, helptopic::Parameters);

    FormCreate();

    // Connected after the restore: with at most seven restored parameters
    // the rule would change nothing, and with a hand-edited store holding
    // more it is applied below, box by box, as a click would.
    for (int i = 0; i < kBoxes; ++i)
        connect(boxes_[static_cast<std::size_t>(i)], &QCheckBox::toggled, this,
                [this, i](bool) { CheckBox1Click(i + 1); });
    // Applies the limit to a hand-edited store. For example, with boxes 1..9 checked, n = 1 counts
    // 9 and unchecks box 9. Its toggled signal re-enters with 8 and unchecks box 8, then with 7
    // nothing more changes.
    for (int n = 1; n <= kBoxes; ++n)
        if (box(n)->isChecked())
            CheckBox1Click(n);
}

void TfmParSet::FormCreate()
{
    const QList<int> selected = host_.selectedParamCodes();
    // Codes 0..10 map to boxes 1..11 whatever their list order. No toggled handlers are connected
    // yet, so no rule runs here.
    for (int code = 0; code <= 10; ++code)
        if (selected.contains(code))
            box(code + 1)->setChecked(true);

    // Parameters 11 and 12 exist on the M1.5 only; before the first
    // connection attempt the ECU type counts as ML4.1.
    const bool ml41 = host_.detectedEcuType() == kEcuML41;
    for (int n : {12, 13}) {
        if (ml41) {
            box(n)->setChecked(false);
            box(n)->setEnabled(false);
        } else {
            box(n)->setEnabled(true);
            box(n)->setChecked(selected.contains(n - 1));
        }
    }
}

void TfmParSet::CheckBox1Click(int clicked)
{
    int count = 0;
    for (int n = 1; n <= 11; ++n)
        if (box(n)->isChecked())
            ++count;
    for (int n : {12, 13})
        if (box(n)->isChecked() && box(n)->isEnabled())
            ++count;

    // Runs after each toggle. Unchecking or checking a box here emits toggled again and re-enters
    // this method, which repeats the check until the count is within 1..7.
    if (count > kMaxChecked) {
        // Boxes 12 and 13 are never the ones taken away.
        for (int n = 11; n >= 1; --n) {
            // Searches from box 11 down and skips the clicked box, so the newest choice stays
            // checked.
            if (n != clicked && box(n)->isChecked()) {
                box(n)->setChecked(false);
                break;
            }
        }
    } else if (count == 0) {
        // At least one parameter stays chosen.
        box(clicked)->setChecked(true);
    }
}

QList<int> TfmParSet::checkedCodes() const
{
    QList<int> codes;
    for (int n = 1; n <= kBoxes; ++n)
        if (box(n)->isChecked())
            codes.append(n - 1);
    return codes;
}

void TfmParSet::Button1Click()
{
    host_.rebuildSelectedParams(checkedCodes());

    QSettings &s = host_.settings();
    // All thirteen flags are written, unchecked ones as 0, and sync writes them to storage at
    // once.
    for (int n = 1; n <= kBoxes; ++n)
        writeSettingBool(s, QString::fromLatin1(kBoxSpecs[n - 1].flag), box(n)->isChecked());
    s.sync();

    // The strips are laid out after the rebuild, since their count comes from the new selection.
    // The sample numbering then starts over.
    host_.layoutStrips();
    host_.resetSampleIndex();
    accept();
}

void TfmParSet::setCaptions()
{
    const TextsIn in(host_.interfaceLanguage());
    for (int i = 0; i < kBoxes; ++i)
        boxes_[static_cast<std::size_t>(i)]->setText(in.translate("TfmParSet", kBoxSpecs[i].caption));
    const QString boxHint = in.translate("TfmParSet", "Plot this parameter (at most seven)");
    for (QCheckBox *b : boxes_)
        b->setToolTip(boxHint);
    Button1->setToolTip(in.translate("TfmParSet", "Plot the chosen parameters and keep them for the next start"));
}

void TfmParSet::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) {
        setCaptions();
        // The caller set the title once; on a language change the dialog resets it itself.
        setWindowTitle(parSetCaption(host_.interfaceLanguage()));
    }
}

void TfmParSet::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred only on the first showing, when the screen it appears on is known.
    if (!centred_) {
        centred_ = true;
        centreOnScreen(this);
    }
}

int runParSetDialog(DialogHost &host, QWidget *parent)
{
    // The dialog is destroyed in the inner block before the live display restarts. A display that
    // was running restarts even when the dialog is closed without Ok.
    const bool wasPlaying = host.isPlaying();
    if (wasPlaying)
        host.stopPlaying();
    int result = QDialog::Rejected;
    {
        TfmParSet dlg(host, parent);
        dlg.setWindowTitle(parSetCaption(host.interfaceLanguage()));
        result = dlg.exec();
    }
    if (wasPlaying)
        host.startPlaying();
    return result;
}

} // namespace kalverin
