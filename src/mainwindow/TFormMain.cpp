#include "TFormMain.h"
#include "Translations.h"

#include "AdParams.h"
#include "ChecksPage.h"
#include "DbExport.h"
#include "DevicesActivate.h"
#include "Glyphs.h"
#include "HelpWindow.h"
#include "LinkStatus.h"
#include "ParSet.h"
#include "PlotStrip.h"
#include "PortCatalogue.h"
#include "RecordingReview.h"
#include "Settings.h"
#include "TextFiles.h"
#include "TfmROMRead.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSessionManager>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalverin {

namespace {

// The report's view of the window.
class WindowReportHost final : public ReportHost {
public:
    explicit WindowReportHost(TFormMain &w) : w_(w) {}
    bool isPlayDown() const override { return w_.isPlayDown(); }
    bool isStopDown() const override { return w_.isStopDown(); }
    void setPlayDown() override { w_.setPlayDown(); }
    void setStopDown() override { w_.setStopDown(); }
    void playAction() override { w_.btPlayClick(); }
    void stopAction() override { w_.btStopClick(); }
    int selectedCount() const override { return w_.selectedCount(); }
    ReportStrip strip(int k) const override { return w_.reportStrip(k); }
    EcuType detectedEcuType() const override { return static_cast<EcuType>(w_.detectedEcuType()); }
    Lang interfaceLanguage() const override { return w_.interfaceLanguage(); }
    bool emulatedData() const override { return w_.shownDataVirtual(); }
    QString recordingFile() const override { return w_.recordingReview()->shownFile(); }
    Provenance provenance() const override { return w_.recordingReview()->recordingProvenance(); }
    // Over the sweeps a strip shows: the recording behind the strips.
    double measuredSweepRate() const override { return w_.recordingReview()->sweepRate(kReportWindowSamples + 1); }
    QList<RecordingEvent> faultEvents() const override
    {
        const RecordingReview &review = *w_.recordingReview();
        if (!review.reviewing())
            return w_.session().faultEvents();
        // A file keeps the time since its start; the clock time follows.
        const QDateTime started = review.recording().provenance().started;
        QList<RecordingEvent> events;
        for (RecordingEvent e : review.recording().events()) {
            if (e.kind != RecordingEvent::Kind::Faults && e.kind != RecordingEvent::Kind::Erase)
                continue;
            if (!e.at.isValid() && started.isValid())
                e.at = started.addMSecs(e.timeMs);
            events.append(e);
        }
        return events;
    }

private:
    TFormMain &w_;
};

} // namespace

// ---------------------------------------------------------------------------
TFormMain::TFormMain(QWidget *parent)
    : QWidget(parent), session_(std::make_unique<Session>(Session::defaultNumberLocale()))
{
    setObjectName(QStringLiteral("FormMain"));
    registerInterpretMetaTypes();
    session_->setPortHistoryStore(&reg_.raw());
    buildUi();
    FormCreate();
    // The dialogs that live as long as the window.
    adParams_ = new TfmAdParams(*this, this);
    devices_ = new TfmDevicesActivate(*this, this);
    romDialog_ = new TfmROMRead(this);
    connect(session_.get(), &Session::switchTextsChanged, adParams_, &TfmAdParams::applySwitchTexts);
    connect(session_.get(), &Session::actuatorSwitchedOff, devices_, &TfmDevicesActivate::refreshState);
    connect(session_.get(), &Session::epromProgress, romDialog_, [this](int n) { romDialog_->setProgress(n); });
    // A desktop that logs out (Windows' end of session too) asks for the
    // data first and may end the program without a close.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { desktopSessionEnding(); },
                Qt::DirectConnection);
    connect(session_.get(), &Session::epromCompleted, romDialog_, [this] { romDialog_->downloadComplete(); });
    dbMessages_ = std::make_unique<DbMessageBoxes>(this);
    reportHost_ = std::make_unique<WindowReportHost>(*this);
    review_ = new RecordingReview(*this);
    linkStatus_ = new LinkStatus(*this, *session_);
    updateEraseEnabled();
}

TFormMain::~TFormMain()
{
    closing_ = true;
    // No handler of this window or its pages may run while they go away.
    disconnect(PageControl1, nullptr, this, nullptr);
    session_->disconnect();
    params_->stopTimers();
    faultPage_->stopBlinking();
    delete help_.data();
    delete romDialog_;
    delete adParams_;
    delete devices_;
    // Workers end before the pages that show their results.
    session_.reset();
}

void TFormMain::buildUi()
{
    setWindowTitle(QStringLiteral("Kalverin"));
    setWindowIcon(glyphIcon(QStringLiteral("APP"), 32));
    QFont wf = font();
    wf.setPixelSize(11);
    setFont(wf);
    resize(630, 477);
    setMinimumSize(630, 470);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    topBar_ = new TopBar(this);
    root->addWidget(topBar_);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1, 1);
    ecuPage_ = new EcuPage(this);
    PageControl1->addTab(ecuPage_, QString());
    params_ = new ParamsPage(*session_, this);
    PageControl1->addTab(params_, QString());
    faultPage_ = new FaultPage(session_->faultDescriptions(), this);
    PageControl1->addTab(faultPage_, QString());
    checksPage_ = new ChecksPage(*session_, this);
    PageControl1->addTab(checksPage_, QString());

    connect(topBar_, &TopBar::connectClicked, this, &TFormMain::btConnClick);
    connect(topBar_, &TopBar::helpClicked, this, [this] { openHelp(0); });
    connect(topBar_, &TopBar::configClicked, this, [this] { runSettingsDialog(*this, this); });
    connect(topBar_, &TopBar::dbClicked, this, [this] { btDBClick(topBar_->dbButton()); });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormMain::onTabChanged);
    connect(ecuPage_, &EcuPage::romReadClicked, this, &TFormMain::btROMReadClick);
    connect(ecuPage_, &EcuPage::sendClicked, this, [this] { btDBClick(ecuPage_->sendButton()); });
    connect(params_, &ParamsPage::setsClicked, this, [this] {
        // Stops a running display, shows the dialog, plays again afterwards.
        runParSetDialog(*this, this);
    });
    connect(params_, &ParamsPage::adParamsClicked, this, [this] { runAdParamsDialog(*adParams_); });
    connect(params_, &ParamsPage::devicesClicked, this, [this] { runDevicesDialog(*devices_); });
    connect(params_, &ParamsPage::printClicked, this, [this] { printReport(*reportHost_, this); });
    connect(faultPage_, &FaultPage::eraseClicked, this, &TFormMain::btErrClearClick);
    connect(faultPage_, &FaultPage::sendClicked, this, [this] { btDBClick(faultPage_->sendButton()); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { openHelp(helpTopicForCurrentPage()); });
}

// ---------------------------------------------------------------------------
// Start-up.

void TFormMain::FormCreate()
{
    Session *s = session_.get();
    s->setParamHintSource([this](int code) { return paramHint(code); });
    s->setMl41Reselect([this] { return ml41Reselection(); });
    // Green only while blocks arrive: a pulse interpreted after the link
    // ended (answers are handed on late, together) must not light it again.
    connect(s, &Session::indicatorPulse, topBar_, [this] {
        if (session_->isConnected() && session_->dialogueRunning())
            topBar_->pulse();
    });
    connect(s, &Session::connecting, topBar_, &TopBar::indicatorIdle);
    connect(s, &Session::identUpdated, ecuPage_, &EcuPage::applyIdent);
    connect(s, &Session::sweepCompleted, this, &TFormMain::applySweep);
    connect(s, &Session::faultRowsReplaced, faultPage_, &FaultPage::setFaultRows);
    connect(s, &Session::faultReadCompleted, faultPage_, [this] {
        // A read answered before the erase says nothing of what is left.
        if (!session_->eraseAwaited())
            faultPage_->setReadDone(true);
    });
    connect(s, &Session::recordingEvent, this, [this](const RecordingEvent &e) {
        if (review_)
            review_->recordingEvent(e);
    });
    faultPage_->setGuideSource([s](int code) { return s->faultGuideText(code); });
    // The connection's own errors go to linkStatus_, shown with the loss.
    connect(s, &Session::interpreterError, this, &TFormMain::onWorkerError);
    connect(s, &Session::connected, this, &TFormMain::onConnected);
    connect(s, &Session::noConnection, this, &TFormMain::onNoConnection);
    connect(s, &Session::connectionLost, this, &TFormMain::onConnectionLost);
    connect(s, &Session::identificationCompleted, this, [this] {
        // Said where the identification stands; the answered type decodes.
        const QString mismatch = session_->typeMismatchText();
        if (!mismatch.isEmpty())
            ecuPage_->setInfo([this] {
                return TextsIn(language_).translate("TFormMain", "Note: %1").arg(session_->typeMismatchText());
            });
    });

    languageSetting_ = readSettingLanguage(reg_.raw());
    language_ = langFromSetting(languageSetting_);
    ChangeIFace();
    for (int code = 0; code < 13; ++code) {
        const bool on = reg_.readBool(paramFlagName(code), false);
        // At most seven strips exist; further flags of a hand-edited store
        // are ignored.
        if (on && session_->selectedCount() < 7)
            AddSelectedParam(code);
    }
    if (session_->selectedCount() == 0) {
        AddSelectedParam(0);
        reg_.writeBool(QStringLiteral("ES"), true);
    }
    // A number outside 1..3 is garbage: the default (Auto) is written.
    const int determ = readSettingIntInRange(reg_.raw(), QLatin1String(settingname::DetermType), 3,
                                             settingrange::DetermTypeMin, settingrange::DetermTypeMax);
    setEcuTypeSetting(determ - 1);
    // The other keys are checked now too, so that a garbage value is
    // repaired at start as a missing one is.
    readSettingIntInRange(reg_.raw(), QLatin1String(settingname::ComPort), 0, 0, settingrange::ComPortMax);
    readSettingPortPath(reg_.raw());
    setValueAxisLabelsVisible(reg_.readBool(QStringLiteral("AxisY"), true));
    reg_.sync();
    for (const QString &f : session_->loadIdentLists())
        ecuPage_->setInfo([this, f] { return listFileTooLargeText(f, language_); });
}

void TFormMain::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous() && !firstShown_) {
        // The window starts maximised: the window manager fits its frame,
        // title bar included, to the work area.  Later the size is the
        // user's.
        firstShown_ = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (!e->spontaneous()) {
        QSignalBlocker block(PageControl1);
        PageControl1->setCurrentWidget(ecuPage_);
        lastTab_ = 0;
        ecuPage_->setFocus();
    }
}

// ---------------------------------------------------------------------------
// Language.

void TFormMain::changeInterfaceLanguage(Lang lang)
{
    // The stored word stays while it means this language ("rus" is English).
    if (langFromSetting(languageSetting_) != lang)
        languageSetting_ = settingFromLang(lang);
    language_ = lang;
    ChangeIFace();
}

void TFormMain::ChangeIFace()
{
    const Lang lang = language_;
    // Every window gets a LanguageChange event from this (later); the main
    // window's texts are set at once, as other parts read them right after.
    installTranslations(lang);
    for (const QString &f : session_->setLanguage(lang))
        ecuPage_->setInfo([this, f] { return listFileTooLargeText(f, language_); });
    retranslate();
}

void TFormMain::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Not before the first ChangeIFace has made the pages' texts.
    if (e->type() == QEvent::LanguageChange && !texts_.tsECU.isEmpty())
        retranslate();
}

void TFormMain::retranslate()
{
    texts_ = UiTexts::forLanguage(language_);
    PageControl1->setTabText(0, texts_.tsECU);
    PageControl1->setTabText(1, texts_.tsParams);
    PageControl1->setTabText(2, texts_.tsErr);
    PageControl1->setTabText(3, ChecksPage::caption(language_));
    PageControl1->setTabToolTip(0, texts_.tsECUHint);
    PageControl1->setTabToolTip(1, texts_.tsParamsHint);
    PageControl1->setTabToolTip(2, texts_.tsErrHint);
    PageControl1->setTabToolTip(3, texts_.tsChecksHint);
    ecuPage_->applyTexts(texts_);
    checksPage_->applyLanguage(language_);
    params_->applyTexts(texts_);
    // The strips' hints follow too; what they show stays.
    const QList<int> codes = session_->selectedParamCodes();
    for (int i = 0; i < codes.size() && i < 7; ++i)
        if (PlotStrip *s = params_->plotStrip(i)) {
            s->label()->setToolTip(paramHint(codes[i]));
            s->valueBox()->setToolTip(paramHint(codes[i]));
        }
    faultPage_->applyTexts(texts_);
    faultPage_->setLanguage(language_);
    topBar_->applyTexts(texts_, isConnected());
    updateLinkState();
    faultPage_->refreshGuide();
    if (help_)
        help_->setWindowTitle(texts_.helpTitle);
    if (review_)
        review_->retranslate();
    if (linkStatus_)
        linkStatus_->retranslate();
}

QString TFormMain::paramHint(int code) const
{
    if (code < 0 || code > 12)
        return {};
    return texts_.paramHints[static_cast<std::size_t>(code)];
}

void TFormMain::updateLinkState()
{
    TopBar::LinkView v;
    v.connected = isConnected();
    v.virtualEcu = session_->isVirtualConnection();
    v.lost = linkLost_;
    v.ecuType = session_->detectedEcuType();
    v.virtualFile = review_ && review_->reviewing() && review_->recordingProvenance().isVirtual();
    topBar_->showLink(v, texts_);
}

void TFormMain::updateEraseEnabled()
{
    // Erasing needs an ECU on the line; a reviewed file has none.
    faultPage_->setEraseEnabled(isConnected() && !(review_ && review_->reviewing()));
}

void TFormMain::clearSessionViews()
{
    // What the last ECU showed goes at once, so that the next ECU's
    // identification never stands beside it.  The recording stays for
    // review until here.
    faultPage_->clearRows();
    faultPage_->markStale(false);
    ecuPage_->clearIdent();
    params_->clearValues();
    params_->markValuesStale(false);
    for (int row = 0; row < TfmAdParams::RowCount; ++row)
        if (QLineEdit *e = adParams_->edit(row))
            e->clear();
}

void TFormMain::setEcuTypeSetting(int s)
{
    ecuTypeSetting_ = s;
    session_->setEcuTypeSetting(static_cast<EcuTypeSetting>(s));
}

// ---------------------------------------------------------------------------
// Parameters.

QList<int> TFormMain::ml41Reselection()
{
    // Codes 11 and 12 only come from an M1.5: the selection is rebuilt
    // from the stored flags of codes 0..10, which lose those two.
    reg_.writeBool(QStringLiteral("TPSens"), false);
    reg_.writeBool(QStringLiteral("ADS"), false);
    QList<int> codes;
    for (int code = 0; code <= 10; ++code)
        if (reg_.readBool(paramFlagName(code), false))
            codes.append(code);
    reg_.sync();
    return codes;
}

// ---------------------------------------------------------------------------
// Tabs.

void TFormMain::onTabChanged(int index)
{
    bool allow = true;
    PageControl1Changing(lastTab_, allow);
    if (!allow) {
        QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(lastTab_);
        return;
    }
    lastTab_ = index;
    PageControl1Change(index);
}

void TFormMain::PageControl1Changing(int from, bool &allow)
{
    allow = session_->tabChangeAllowed();
    if (PageControl1->widget(from) == faultPage_)
        session_->stopFaultReading();
    // A check borrows the live display: it runs while its page is shown.
    if (allow && PageControl1->widget(from) == checksPage_)
        session_->cancelCheck();
}

void TFormMain::PageControl1Change(int to)
{
    QWidget *page = PageControl1->widget(to);
    if (page == params_) {
        faultPage_->stopBlinking();
        if (session_->dialogueRunning() && session_->takeAutoPlay())
            pressPlay();
        mPanel1Resize();
        params_->setFocus();
    } else if (page == ecuPage_) {
        faultPage_->stopBlinking();
    } else if (page == faultPage_ && session_->dialogueRunning()) {
        session_->startFaultReading();
        faultPage_->startBlinking();
    }
}

bool TFormMain::eventFilter(QObject *o, QEvent *e)
{
    if (help_ && o != this && o == help_->parentWidget() && e->type() == QEvent::Hide) {
        returnHelpToWindow();
        o->removeEventFilter(this);
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------
// Fault page, ECU page, database.

void TFormMain::btErrClearClick()
{
    // Only what the ECU has been asked to erase leaves the list.
    if (session_->eraseFaults())
        faultPage_->clearRows();
}

void TFormMain::btROMReadClick()
{
    romDialog_->prepare(epromFileBase(), shownVirtual_);
    romDialog_->exec();
}

void TFormMain::btDBClick(QObject *sender)
{
    QObject *sendIdent = ecuPage_->sendButton();
    QObject *sendFaults = faultPage_->sendButton();
    if (shownVirtual_ && (sender == sendIdent || sender == sendFaults)) {
        // A workshop's records must never receive an emulated car.
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Kalverin"), texts_.dbVirtualRefused,
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("dbVirtualRefused"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    if (!db_)
        db_ = std::make_unique<DbExport>(*dbMessages_);
    if (sender == sendIdent) {
        const IdentTexts id = identTexts();
        db_->sendIdentification(language_, {id.ecu, id.boschN, id.eprom, id.engine});
    } else if (sender == sendFaults) {
        QList<DbFaultRow> rows;
        for (const auto &r : faultPage_->rowTexts())
            rows.append({r.first, r.second});
        db_->sendFaults(language_, rows);
    } else {
        db_->openDatabase(language_);
    }
}

// ---------------------------------------------------------------------------
// Connect and disconnect.

QStringList TFormMain::portCaptions(const QString &typedPath) const
{
    QStringList c;
    for (const PortEntry &e : portcatalogue::list(typedPath))
        c << e.caption;
    return c;
}

PortChoice TFormMain::chooseEndpoint(int comPort, const QString &portPath) const
{
    if (chooser_) {
        PortChoice c;
        c.factory = chooser_(comPort, &c.isVirtual, &c.error);
        return c;
    }
    return portcatalogue::resolveStored(comPort, portPath,
                                        TextsIn(language_).translate("TFormMain", "Port #%1 not found"));
}

void TFormMain::btConnClick()
{
    if (closing_ || session_->state() == Session::State::Connecting)
        return;
    if (session_->state() == Session::State::Disconnected) {
        if (!review_->beforeConnect())
            return;
        topBar_->setConnEnabled(false);
        topBar_->setConnGlyph(true);
        topBar_->indicatorIdle();
        userDisconnect_ = false;
        // The last ECU's data goes now, not when the next one answers: it
        // must never stand under the new attempt.
        linkLost_ = false;
        clearSessionViews();
        updateLinkState();
        PageControl1->setCurrentWidget(ecuPage_);
        QSettings &store = reg_.raw();
        const int port = readSettingIntInRange(store, QLatin1String(settingname::ComPort), 0, 0,
                                               settingrange::ComPortMax);
        const QString portPath = readSettingPortPath(store);
        store.sync();
        ecuPage_->setInfo([this] { return texts_.textConnecting; });
        session_->setEcuTypeSetting(static_cast<EcuTypeSetting>(ecuTypeSetting_));
        // Kept from its first event: the trace of a failed attempt too.
        review_->connectStarting();
        // The session empties the query list to the acknowledge and
        // reports the outcome (at once when the port cannot be used).
        session_->connectTo(chooseEndpoint(port, portPath));
    } else {
        // The worker closes the port and reports connectionLost: the end
        // the user asked for, not a loss.
        topBar_->setConnEnabled(false);
        userDisconnect_ = true;
        session_->disconnectFromEcu();
    }
}

void TFormMain::applySweep(const Sweep &sweep)
{
    params_->applySweep(sweep);
    if (review_)
        review_->sweep(sweep);
}

void TFormMain::onConnected(int)
{
    topBar_->setConnEnabled(true);
    ecuPage_->clearInfo();
    ecuPage_->hideFirstStartHint();
    params_->resetForConnection();
    linkUp_ = true;
    shownVirtual_ = session_->isVirtualConnection();
    linkLost_ = false;
    clearSessionViews();
    topBar_->setConnHint(texts_.textDisconnect);
    updateLinkState();
    review_->sessionStarted();
    updateEraseEnabled();
    devices_->refreshState();
}

void TFormMain::onNoConnection(const QString &reason)
{
    topBar_->indicatorIdle();
    topBar_->setConnEnabled(true);
    // A reason the user can fix (permission, port busy) follows the text.
    ecuPage_->setInfo([this, reason] {
        return reason.isEmpty() ? texts_.textNoConnection : texts_.textNoConnection + QLatin1Char('\n') + reason;
    });
    topBar_->setConnGlyph(false);
    review_->connectFailed();
    QApplication::beep();
}

void TFormMain::onConnectionLost()
{
    topBar_->indicatorIdle();
    topBar_->setConnGlyph(false);
    ecuPage_->setInfo([this] { return texts_.textConnectionLost; });
    romDialog_->connectionEnded();
    const bool wasUp = linkUp_;
    linkUp_ = false;
    topBar_->setConnEnabled(true);
    topBar_->setConnHint(texts_.textConnect);
    const bool lost = wasUp && !userDisconnect_;
    if (lost) {
        // Nothing on any tab may pass for live after a loss.
        linkLost_ = true;
        params_->markValuesStale(true);
        faultPage_->markStale(true);
    }
    userDisconnect_ = false;
    updateLinkState();
    review_->sessionEnded(lost);
    devices_->refreshState();
    updateEraseEnabled();
}

void TFormMain::onWorkerError(const QString &message)
{
    if (closing_)
        return;
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Kalverin"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("workerErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---------------------------------------------------------------------------
// Help.

int TFormMain::helpTopicForCurrentPage() const
{
    QWidget *p = PageControl1->currentWidget();
    if (p == params_)
        return 8;
    if (p == faultPage_)
        return 10;
    if (p == checksPage_)
        return 13;
    return 7;
}

HelpWindow *TFormMain::helpWindow() const { return help_.data(); }

void TFormMain::openHelp(int topic)
{
    // Asked for from a modal dialog, the help belongs to that dialog for as
    // long as it shows: a window outside it would be blocked, and a window
    // manager keeps it under the dialog.
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *owner = (modal && modal != help_.data()) ? modal : this;
    if (!help_) {
        help_ = new HelpWindow(owner);
    } else if (help_->parentWidget() != owner) {
        const QRect where = help_->geometry();
        help_->setParent(owner, help_->windowFlags());
        help_->setGeometry(where);
    }
    if (owner != this)
        owner->installEventFilter(this);
    help_->showTopic(texts_.helpFolder, topic, texts_.helpTitle);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void TFormMain::returnHelpToWindow()
{
    // The dialog that held the help goes away: the help stays open, now
    // the main window's again.
    if (!help_ || help_->parentWidget() == this)
        return;
    const bool shown = help_->isVisible();
    const QRect where = help_->geometry();
    help_->setParent(this, help_->windowFlags());
    help_->setGeometry(where);
    if (shown)
        help_->show();
}

// ---------------------------------------------------------------------------
// Shut-down.

void TFormMain::closeOnSignal()
{
    if (closing_)
        return;
    // Every dialog that is open ends first, each by its own way out: the
    // actuator dialog by Exit, which switches the actuator off.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            break;
        if (m == devices_)
            devices_->btOkClick();
        else if (m == romDialog_)
            romDialog_->btExitClick();
        else if (auto *d = qobject_cast<QDialog *>(m))
            d->done(QDialog::Rejected);
        else
            m->close();
    }
    if (devices_->isVisible())
        devices_->btOkClick();
    close();
}

void TFormMain::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    closing_ = true;
    params_->stopTimers();
    faultPage_->stopBlinking();
    // The session switches a running actuator off, waits for the ECU's
    // answer and closes the port, bounded; no event loop runs meanwhile.
    session_->shutdown();
    review_->windowClosing();
    reg_.writeString(QStringLiteral("IFace"), languageSetting_);
    reg_.writeInt(QStringLiteral("DetermType"), ecuTypeSetting_ + 1);
    reg_.sync();
}

void TFormMain::desktopSessionEnding()
{
    // The session ends (actuator off, awaiting the ECU) and the settings
    // are written either way; the logout may still be cancelled, so the
    // window stays usable and can connect again.
    session_->shutdown();
    reg_.writeString(QStringLiteral("IFace"), languageSetting_);
    reg_.writeInt(QStringLiteral("DetermType"), ecuTypeSetting_ + 1);
    reg_.sync();
}

void TFormMain::closeEvent(QCloseEvent *e)
{
    shutdown();
    if (help_)
        help_->close();
    e->accept();
}

} // namespace kalverin
