#include "Settings.h"

#include "AdapterCheckDialog.h"
#include "DialogHost.h"
#include "PortCatalogue.h"
#include "SessionKeeper.h"
#include "Translations.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace kalverin {

namespace {

// The interface languages in the order of the language group's items.
constexpr Lang kLanguageItems[] = {Lang::Russian, Lang::English, Lang::German};

// The size the dialog opens at: room for a port's path of this many
// characters in the typed-path row.
constexpr int kPathChars = 64;

} // namespace

TfmSettings::TfmSettings(DialogHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      host_(host)
{
    setObjectName(QStringLiteral("fmSettings"));
    applyDesignFont(this);
    // The user may make it larger: a long device path then shows whole.
    setSizeGripEnabled(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(panel);
    auto *root = new QVBoxLayout(panel);
    root->setContentsMargins(12, 8, 12, 10);
    root->setSpacing(7);

    // Language, ECU type and the plots' axis side by side.
    auto *top = new QHBoxLayout;
    top->setSpacing(9);
    root->addLayout(top);
    RadioGroup1 = new QGroupBox(panel);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *langLayout = new QVBoxLayout(RadioGroup1);
    langs_ = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kLanguageItems)); ++i) {
        auto *rb = new QRadioButton(RadioGroup1);
        rb->setObjectName(QStringLiteral("RadioGroup1_item%1").arg(i));
        langs_->addButton(rb, i);
        langLayout->addWidget(rb);
    }
    top->addWidget(RadioGroup1, 1);

    RadioGroup2 = new QGroupBox(panel);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    auto *ecuLayout = new QVBoxLayout(RadioGroup2);
    ecuTypes_ = new QButtonGroup(this);
    QList<QRadioButton *> ecuItems;
    const char *ecuCaptions[] = {"Motronic ML 4.1", "Motronic M 1.5", "Auto"};
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(QString::fromLatin1(ecuCaptions[i]), RadioGroup2);
        rb->setObjectName(QStringLiteral("RadioGroup2_item%1").arg(i));
        ecuTypes_->addButton(rb, i);
        ecuItems.append(rb);
        ecuLayout->addWidget(rb);
    }
    ecuItems[2]->setChecked(true);
    top->addWidget(RadioGroup2, 1);

    GroupBox2 = new QGroupBox(panel);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *axisLayout = new QVBoxLayout(GroupBox2);
    CheckBox1 = new QCheckBox(GroupBox2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    axisLayout->addWidget(CheckBox1);
    axisLayout->addStretch(1);
    top->addWidget(GroupBox2, 1);

    // Port group across the dialog's width: a scrolling list, since a
    // machine may have many ports, and a last row where the user types a
    // device path (/dev/serial/by-id/... names run to 60 characters and more).
    ComRadioGroup1 = new QGroupBox(panel);
    ComRadioGroup1->setObjectName(QStringLiteral("ComRadioGroup1"));
    auto *portBox = new QVBoxLayout(ComRadioGroup1);
    portBox->setContentsMargins(2, 4, 2, 2);
    auto *scroll = new QScrollArea(ComRadioGroup1);
    scroll->setObjectName(QStringLiteral("ComRadioGroup1Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(80);
    portBox->addWidget(scroll);
    auto *portList = new QWidget;
    auto *portLayout = new QVBoxLayout(portList);
    portLayout->setContentsMargins(4, 0, 4, 0);
    portLayout->setSpacing(0);
    ports_ = new QButtonGroup(this);
    ports_->setExclusive(true);
    // A virtual ECU is shown by its caption in the interface language and
    // stored by its name, the same in every language; a device by its path.
    const QStringList captions = host_.portCaptions(QString());
    fixedPorts_ = static_cast<int>(captions.size());
    for (int i = 0; i < fixedPorts_; ++i) {
        const PortChoice c = portcatalogue::resolve(captions[i]);
        const int ecu = !c.isVirtual ? -1 : c.name == QLatin1String(portcatalogue::kVirtualNames[1]) ? 1 : 0;
        captions_ << (c.isVirtual ? c.name : captions[i]);
        virtualItems_ << ecu;
        auto *rb = new QRadioButton(captions[i], portList);
        rb->setObjectName(QStringLiteral("ComRadioGroup1_item%1").arg(i));
        rb->setToolTip(captions[i]);
        ports_->addButton(rb, i);
        portLayout->addWidget(rb);
    }
    auto *typedRow = new QWidget(portList);
    typedRow->setObjectName(QStringLiteral("typedPortRow"));
    auto *typedLayout = new QHBoxLayout(typedRow);
    typedLayout->setContentsMargins(0, 0, 0, 0);
    typedLayout->setSpacing(2);
    typedPort_ = new QRadioButton(typedRow);
    typedPort_->setObjectName(QStringLiteral("ComRadioGroup1_item%1").arg(fixedPorts_));
    ports_->addButton(typedPort_, fixedPorts_);
    edPortPath = new QLineEdit(typedRow);
    edPortPath->setObjectName(QStringLiteral("edPortPath"));
    edPortPath->setPlaceholderText(QStringLiteral("/dev/…"));
    edPortPath->setMaxLength(4096);
    typedLayout->addWidget(typedPort_);
    typedLayout->addWidget(edPortPath, 1);
    portLayout->addWidget(typedRow);
    portLayout->addStretch(1);
    scroll->setWidget(portList);
    connect(edPortPath, &QLineEdit::textEdited, this, &TfmSettings::edPortPathEdited);
    connect(edPortPath, &QLineEdit::textChanged, this, [this] { setPathTip(); });
    root->addWidget(ComRadioGroup1, 1);

    // Every session is kept in the recordings folder: where, whether, and
    // how much of it.
    gbRecordings = new QGroupBox(panel);
    gbRecordings->setObjectName(QStringLiteral("gbRecordings"));
    auto *recLayout = new QGridLayout(gbRecordings);
    recLayout->setVerticalSpacing(3);
    lRecFolder = new QLabel(gbRecordings);
    lRecFolder->setObjectName(QStringLiteral("lRecFolder"));
    lRecFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    recLayout->addWidget(lRecFolder, 0, 0, 1, 5);
    cbKeepSessions = new QCheckBox(gbRecordings);
    cbKeepSessions->setObjectName(QStringLiteral("cbKeepSessions"));
    recLayout->addWidget(cbKeepSessions, 1, 0, 1, 5);
    lKeepLimit = new QLabel(gbRecordings);
    lKeepLimit->setObjectName(QStringLiteral("lKeepLimit"));
    recLayout->addWidget(lKeepLimit, 2, 0);
    seKeepMB = new QSpinBox(gbRecordings);
    seKeepMB->setObjectName(QStringLiteral("seKeepMB"));
    seKeepMB->setRange(settingrange::KeepLimitMBMin, settingrange::KeepLimitMBMax);
    recLayout->addWidget(seKeepMB, 2, 1);
    lKeepOr = new QLabel(gbRecordings);
    lKeepOr->setObjectName(QStringLiteral("lKeepOr"));
    lKeepOr->setAlignment(Qt::AlignCenter);
    recLayout->addWidget(lKeepOr, 2, 2);
    seKeepSessions = new QSpinBox(gbRecordings);
    seKeepSessions->setObjectName(QStringLiteral("seKeepSessions"));
    seKeepSessions->setRange(settingrange::KeepLimitSessionsMin, settingrange::KeepLimitSessionsMax);
    recLayout->addWidget(seKeepSessions, 2, 3);
    recLayout->setColumnStretch(4, 1);
    root->addWidget(gbRecordings);
    connect(cbKeepSessions, &QCheckBox::toggled, this, [this](bool on) {
        seKeepMB->setEnabled(on);
        seKeepSessions->setEnabled(on);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Checks the chosen port's adapter.
    btCheckAdapter = new QPushButton(panel);
    btCheckAdapter->setObjectName(QStringLiteral("btCheckAdapter"));
    connect(btCheckAdapter, &QPushButton::clicked, this, &TfmSettings::btCheckAdapterClick);
    buttons->addWidget(btCheckAdapter);
    Button1 = new QPushButton(QStringLiteral("Ok"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfmSettings::Button1Click);
    buttons->addWidget(Button1);
    root->addLayout(buttons);

    // A selection made from code runs the handler exactly as a click does.
    connect(langs_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            RadioGroup1Click(id);
    });
    connect(ecuTypes_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            RadioGroup2Click(id);
    });

    installHelpKey(this, &host_, helptopic::Settings);

    FormCreate();
}

void TfmSettings::FormCreate()
{
    QSettings &s = host_.settings();

    // The chosen port is known by its path (or, for a virtual ECU, its
    // name; a caption in any language stored before means the same); a path
    // the list does not hold is a typed one, or an adapter that is unplugged
    // now.  Only without a path does the position count.
    const QString stored = readSettingPortPath(s);
    const QString path = stored.isEmpty() ? stored : portcatalogue::storedName(stored);
    const int listed = path.isEmpty() ? -1 : static_cast<int>(captions_.indexOf(path));
    if (!path.isEmpty() && listed < 0)
        edPortPath->setText(path);
    typedPort_->setEnabled(!edPortPath->text().isEmpty());

    storedPort_ = readSettingIntInRange(s, QLatin1String(settingname::ComPort), 0, 0, settingrange::ComPortMax);
    const int position = path.isEmpty() ? storedPort_ : (listed >= 0 ? listed : fixedPorts_);
    if (QAbstractButton *b = ports_->button(position); b && b->isEnabled())
        b->setChecked(true);

    const Lang lang = host_.interfaceLanguage();
    for (int i = 0; i < int(std::size(kLanguageItems)); ++i)
        langs_->button(i)->setChecked(kLanguageItems[i] == lang);

    bool present = false;
    const int determ = readSettingIntInRange(s, QLatin1String(settingname::DetermType), 3,
                                             settingrange::DetermTypeMin, settingrange::DetermTypeMax, &present);
    if (present) {
        if (QAbstractButton *b = ecuTypes_->button(determ - 1))
            b->setChecked(true);
    }

    CheckBox1->setChecked(readSettingBool(s, QLatin1String(settingname::AxisY), true));
    const QString folder = QDir::toNativeSeparators(keptSessionsFolder());
    lRecFolder->setText(folder);
    lRecFolder->setToolTip(folder);
    cbKeepSessions->setChecked(readSettingBool(s, QLatin1String(settingname::KeepSessions), true));
    seKeepMB->setValue(readSettingIntInRange(s, QLatin1String(settingname::KeepLimitMB), settingrange::KeepLimitMBDefault,
                                             settingrange::KeepLimitMBMin, settingrange::KeepLimitMBMax));
    seKeepSessions->setValue(readSettingIntInRange(s, QLatin1String(settingname::KeepLimitSessions),
                                                   settingrange::KeepLimitSessionsDefault,
                                                   settingrange::KeepLimitSessionsMin, settingrange::KeepLimitSessionsMax));
    seKeepMB->setEnabled(cbKeepSessions->isChecked());
    seKeepSessions->setEnabled(cbKeepSessions->isChecked());
    s.sync();

    setGroupCaptions();
}

void TfmSettings::setPathTip()
{
    // The whole path, however narrow the row.
    const QString hint = TextsIn(host_.interfaceLanguage())
                             .translate("TfmSettings", "Device path, for example /dev/ttyUSB0 or /dev/serial/by-id/…");
    const QString path = edPortPath->text().trimmed();
    edPortPath->setToolTip(path.isEmpty() ? hint : path + QLatin1Char('\n') + hint);
}

void TfmSettings::setGroupCaptions()
{
    const Lang lang = host_.interfaceLanguage();
    const TextsIn in(lang);
    setWindowTitle(in.translate("TfmSettings", "Settings"));
    for (int i = 0; i < fixedPorts_; ++i)
        if (const int ecu = virtualItems_.value(i, -1); ecu >= 0) {
            const QString caption = portcatalogue::virtualCaption(ecu, lang);
            ports_->button(i)->setText(caption);
            ports_->button(i)->setToolTip(caption);
        }
    ComRadioGroup1->setTitle(in.translate("TfmSettings", " COM-port "));
    RadioGroup1->setTitle(in.translate("TfmSettings", " Interface "));
    RadioGroup2->setTitle(in.translate("TfmSettings", " ECU type "));
    GroupBox2->setTitle(in.translate("TfmSettings", " Graphics "));
    langs_->button(0)->setText(in.translate("TfmSettings", "Russian"));
    langs_->button(1)->setText(in.translate("TfmSettings", "English"));
    langs_->button(2)->setText(in.translate("TfmSettings", "German"));
    CheckBox1->setText(in.translate("TfmSettings", " Show axis Y "));
    CheckBox1->setToolTip(in.translate("TfmSettings", "Show the numbers of the plots' value axis"));
    const QString langHint = in.translate("TfmSettings", "Language of the program; it changes at once");
    for (QAbstractButton *b : langs_->buttons())
        b->setToolTip(langHint);
    const QString ecuHint = in.translate("TfmSettings", "ECU type the next connection looks for "
                                                        "(Auto: found from the ECU's answer)");
    for (QAbstractButton *b : RadioGroup2->findChildren<QAbstractButton *>())
        b->setToolTip(ecuHint);
    typedPort_->setToolTip(in.translate("TfmSettings", "Connect through the device path typed beside"));
    Button1->setToolTip(in.translate("TfmSettings", "Keep these settings"));
    setPathTip();
    btCheckAdapter->setText(in.translate("TfmSettings", "Adapter…"));
    btCheckAdapter->setToolTip(in.translate("TfmSettings", "Check adapter of the chosen port (no ECU needed)"));
    gbRecordings->setTitle(in.translate("TfmSettings", " Session recordings "));
    cbKeepSessions->setText(in.translate("TfmSettings", "Keep every session in this folder"));
    cbKeepSessions->setToolTip(in.translate("TfmSettings", "Each session's recording is written as it runs; "
                                                           "a failed link also keeps its trace beside it"));
    lKeepLimit->setText(in.translate("TfmSettings", "At most:"));
    seKeepMB->setSuffix(in.translate("TfmSettings", " MB"));
    lKeepOr->setText(in.translate("TfmSettings", "or"));
    seKeepSessions->setSuffix(in.translate("TfmSettings", " sessions"));
    const QString limitHint = in.translate("TfmSettings", "The oldest sessions are removed when the folder holds more");
    seKeepMB->setToolTip(limitHint);
    seKeepSessions->setToolTip(limitHint);
}

void TfmSettings::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setGroupCaptions();
}

void TfmSettings::FormShow()
{
    setGroupCaptions();
    fitToPath();
}

void TfmSettings::fitToPath()
{
    // Wide enough for a long device path in the typed row, as far as the
    // screen allows; the user may make it larger still.
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QString path = edPortPath->text().trimmed();
    const int chars = edPortPath->fontMetrics().horizontalAdvance(QLatin1Char('x')) * kPathChars;
    const int need = std::max(chars, edPortPath->fontMetrics().horizontalAdvance(path) + 16);
    const int extra = std::max(0, need - edPortPath->width());
    QSize want = sizeHint().expandedTo(minimumSizeHint());
    want.setWidth(std::max(want.width(), width() + extra));
    want = want.boundedTo(avail.size() * 0.95);
    resize(want.expandedTo(minimumSizeHint()).boundedTo(avail.size()));
}

void TfmSettings::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first showing: a restore from the minimised state is no new
    // opening.
    if (!shown_) {
        shown_ = true;
        FormShow();
        centreOnScreen(this);
    }
}

void TfmSettings::RadioGroup1Click(int item)
{
    if (item >= 0 && item < int(std::size(kLanguageItems)))
        host_.changeInterfaceLanguage(kLanguageItems[item]);
    setGroupCaptions();
}

void TfmSettings::RadioGroup2Click(int item)
{
    host_.setEcuTypeSetting(item);
}

void TfmSettings::edPortPathEdited(const QString &text)
{
    const bool hasPath = !text.trimmed().isEmpty();
    typedPort_->setEnabled(hasPath);
    if (hasPath) {
        typedPort_->setChecked(true);
    } else if (typedPort_->isChecked()) {
        // An empty path is no port: fall back to the first one.
        ports_->setExclusive(false);
        typedPort_->setChecked(false);
        ports_->setExclusive(true);
        if (QAbstractButton *b = ports_->button(0); b && b != typedPort_)
            b->setChecked(true);
    }
}

int TfmSettings::selectedPort() const { return ports_->checkedId(); }

QString TfmSettings::selectedPortPath(bool *virtualEcu) const
{
    *virtualEcu = false;
    const int port = selectedPort();
    if (port < 0)
        return {};
    if (port >= fixedPorts_)
        return edPortPath->text().trimmed();
    const QString name = captions_.value(port);
    const PortChoice c = portcatalogue::resolve(name);
    *virtualEcu = c.isVirtual;
    // A virtual ECU as the list shows it.
    if (c.isVirtual)
        return ports_->button(port)->text();
    return c.device.isEmpty() ? name : c.device;
}

void TfmSettings::btCheckAdapterClick()
{
    if (adapterCheck_ && adapterCheck_->running())
        return;
    bool isVirtual = false;
    const QString path = selectedPortPath(&isVirtual);
    delete adapterCheck_;
    adapterCheck_ = new TfmAdapterCheck(host_.interfaceLanguage(), this);
    adapterCheck_->open();
    adapterCheck_->start(path, isVirtual, {}, !isVirtual && host_.portInUse(path));
}

int TfmSettings::portCount() const
{
    return fixedPorts_ + (edPortPath->text().trimmed().isEmpty() ? 0 : 1);
}

void TfmSettings::Button1Click()
{
    QSettings &s = host_.settings();
    // With no port selected (the stored one is gone) the stored position is
    // kept rather than writing a position that stands for nothing.
    const int port = selectedPort();
    if (port >= 0) {
        // The device's path goes with its position, so that the next
        // connect opens this device even when the list has changed.
        s.setValue(QLatin1String(settingname::ComPort), port);
        s.setValue(QLatin1String(settingname::PortPath),
                   port < fixedPorts_ ? captions_.value(port) : portcatalogue::storedName(edPortPath->text().trimmed()));
    }
    // The stored word stays when it already means this language ("rus" is
    // English too); otherwise the language's own word.
    if (langFromSetting(readSettingLanguage(s)) != host_.interfaceLanguage())
        s.setValue(QLatin1String(settingname::IFace), settingFromLang(host_.interfaceLanguage()));
    s.setValue(QLatin1String(settingname::DetermType), host_.ecuTypeSetting() + 1);
    writeSettingBool(s, QLatin1String(settingname::AxisY), CheckBox1->isChecked());
    writeSettingBool(s, QLatin1String(settingname::KeepSessions), cbKeepSessions->isChecked());
    s.setValue(QLatin1String(settingname::KeepLimitMB), seKeepMB->value());
    s.setValue(QLatin1String(settingname::KeepLimitSessions), seKeepSessions->value());
    s.sync();

    host_.setValueAxisLabelsVisible(CheckBox1->isChecked());
    accept();
}

int runSettingsDialog(DialogHost &host, QWidget *parent)
{
    TfmSettings dlg(host, parent);
    return dlg.exec();
}

} // namespace kalverin
