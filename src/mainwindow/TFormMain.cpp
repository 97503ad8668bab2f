#include "TFormMain.h"

#include "AdParams.h"
#include "AnswerInterpret.h"
#include "Connection.h"
#include "DbExport.h"
#include "Decoders.h"
#include "DevicesActivate.h"
#include "Glyphs.h"
#include "HelpWindow.h"
#include "LinkStatus.h"
#include "ParSet.h"
#include "PlotStrip.h"
#include "PortList.h"
#include "QueryCatalogue.h"
#include "RecordingReview.h"
#include "Settings.h"
#include "TextFiles.h"
#include "TfmROMRead.h"
#include "VirtualEcuPort.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kalverin {

namespace {

constexpr int kRoleImage = Qt::UserRole;       // the row's image number
constexpr int kRoleShown = Qt::UserRole + 1;   // state picture currently shown

QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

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
    QString interfaceLanguage() const override { return w_.interfaceLanguage(); }
    bool emulatedData() const override { return w_.shownDataVirtual(); }
    QString recordingFile() const override { return w_.recordingReview()->shownFile(); }

private:
    TFormMain &w_;
};

} // namespace

// ---------------------------------------------------------------------------
IndicatorShape::IndicatorShape(QWidget *parent) : QWidget(parent), color_(buttonFace())
{
    setFixedSize(15, 15);
}

void IndicatorShape::setBrushColor(const QColor &c)
{
    if (c == color_)
        return;
    color_ = c;
    update();
}

void IndicatorShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(color_);
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

// ---------------------------------------------------------------------------
TFormMain::TFormMain(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    registerInterpretMetaTypes();
    buildUi();
    FormCreate();
    // The dialogs that live as long as the window.
    adParams_ = new TfmAdParams(*this, this);
    devices_ = new TfmDevicesActivate(*this, this);
    romDialog_ = new TfmROMRead(this);
    connect(&events_, &InterpretEvents::switchTextsChanged, adParams_, &TfmAdParams::applySwitchTexts);
    connect(adParams_, &TfmAdParams::showingChanged, this, [this](bool on) { control_.setAdParamsShowing(on); });
    dbMessages_ = std::make_unique<DbMessageBoxes>(this);
    reportHost_ = std::make_unique<WindowReportHost>(*this);
    review_ = new RecordingReview(*this);
    linkStatus_ = new LinkStatus(*this, *connection_);
}

TFormMain::~TFormMain()
{
    closing_ = true;
    // No handler of this window may run while its members go away.
    disconnect(PageControl1, nullptr, this, nullptr);
    Timer1->stop();
    Timer2->stop();
    replotTimer_->stop();
    delete help_.data();
    delete romDialog_;
    delete adParams_;
    delete devices_;
    // Workers end before the objects they use go away.
    theater_.terminateAll();
    connection_.reset();
    interp_.reset();
    theater_.awaitAll();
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

    // Top bar.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(33);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(6, 1, 6, 1);
    top->setSpacing(6);
    Shape1 = new IndicatorShape(Panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    btConn = new QToolButton(Panel1);
    btConn->setObjectName(QStringLiteral("btConn"));
    btConn->setIconSize(QSize(24, 24));
    btConn->setAutoRaise(true);
    setConnGlyph(false);
    lVirtual = new QLabel(Panel1);
    lVirtual->setObjectName(QStringLiteral("lVirtual"));
    lVirtual->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background-color: #c02020; font-weight: bold; padding: 1px 4px; }"));
    lVirtual->setVisible(false);
    // The ECU type in use, while connected.
    lEcuType = new QLabel(Panel1);
    lEcuType->setObjectName(QStringLiteral("lEcuType"));
    lEcuType->setVisible(false);
    // A lost connection, on every tab until the next connection.
    lLinkLost = new QLabel(Panel1);
    lLinkLost->setObjectName(QStringLiteral("lLinkLost"));
    lLinkLost->setStyleSheet(QStringLiteral("QLabel { color: #c02020; font-weight: bold; }"));
    lLinkLost->setVisible(false);
    top->addWidget(Shape1);
    top->addWidget(btConn);
    top->addWidget(lEcuType);
    top->addWidget(lLinkLost);
    top->addWidget(lVirtual);
    top->addStretch(1);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    lTitle1 = new QLabel(QStringLiteral("KALVERIN v 1.21"), Panel1);
    lTitle1->setObjectName(QStringLiteral("lTitle1"));
    QFont tf = lTitle1->font();
    tf.setBold(true);
    tf.setPixelSize(13);
    lTitle1->setFont(tf);
    lTitle1->setAlignment(Qt::AlignCenter);
    lTitle2 = new QLabel(QStringLiteral("diagnostic tester for Bosch Motronic ML4.1 / M1.5"), Panel1);
    lTitle2->setObjectName(QStringLiteral("lTitle2"));
    QFont cf = lTitle2->font();
    cf.setPixelSize(9);
    lTitle2->setFont(cf);
    lTitle2->setAlignment(Qt::AlignCenter);
    titles->addWidget(lTitle1);
    titles->addWidget(lTitle2);
    top->addLayout(titles);
    top->addStretch(1);
    auto glyphButton = [this](const char *name, const char *glyphName) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(glyphIcon(QString::fromLatin1(glyphName)));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        return b;
    };
    btConfig = glyphButton("btConfig", "CONFIG");
    btHelp = glyphButton("btHelp", "HELP");
    btDB = glyphButton("btDB", "DB");
    top->addWidget(btConfig);
    top->addWidget(btHelp);
    top->addWidget(btDB);
    root->addWidget(Panel1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1, 1);

    // ECU tab.
    tsECU = new QWidget;
    tsECU->setObjectName(QStringLiteral("tsECU"));
    auto *ecu = new QVBoxLayout(tsECU);
    lInfo = new QLabel(tsECU);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setAlignment(Qt::AlignCenter);
    lInfo->setWordWrap(true);
    lInfo->setMinimumHeight(36);
    QFont inf = lInfo->font();
    inf.setPixelSize(13);
    inf.setBold(true);
    lInfo->setFont(inf);
    ecu->addWidget(lInfo);
    GroupBox1 = new QGroupBox(tsECU);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    btSendEPROM = new QToolButton(GroupBox1);
    btSendEPROM->setObjectName(QStringLiteral("btSendEPROM"));
    btSendEPROM->setIcon(glyphIcon(QStringLiteral("SEND"), 16));
    btSendEPROM->setAutoRaise(true);
    struct FieldDef {
        const char *label, *edit, *caption;
        QLineEdit **target;
    };
    const FieldDef fields[] = {
        {"lECU", "edECU", "ECU", &edECU},         {"lEngine", "edEngine", "ENGINE", &edEngine},
        {"lACode", "edACode", "ALPHA CODE", &edACode}, {"lBoschN", "edBoschN", "BOSCH", &edBoschN},
        {"lGMN", "edGMN", "GM", &edGMN},           {"lEPROM", "edEPROM", "EPROM", &edEPROM},
    };
    int r = 0;
    QFont ef = font();
    ef.setPixelSize(13);
    ef.setBold(true);
    for (const FieldDef &f : fields) {
        auto *l = new QLabel(QString::fromLatin1(f.caption), GroupBox1);
        l->setObjectName(QString::fromLatin1(f.label));
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(f.edit));
        e->setFont(ef);
        // Button-face background; the user may edit the texts.
        e->setStyleSheet(QStringLiteral("QLineEdit { background-color: palette(button); }"));
        *f.target = e;
        if (r == 0)
            grid->addWidget(btSendEPROM, r, 0);
        grid->addWidget(l, r, 1);
        grid->addWidget(e, r, 2);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    ecu->addWidget(GroupBox1);
    ecu->addStretch(1);
    auto *ecuBottom = new QHBoxLayout;
    btROMRead = new QPushButton(QStringLiteral("EPROM"), tsECU);
    btROMRead->setObjectName(QStringLiteral("btROMRead"));
    ecuBottom->addWidget(btROMRead);
    ecuBottom->addStretch(1);
    ecu->addLayout(ecuBottom);
    PageControl1->addTab(tsECU, QString());

    // Parameters tab.
    tsParams = new QWidget;
    tsParams->setObjectName(QStringLiteral("tsParams"));
    auto *par = new QVBoxLayout(tsParams);
    par->setContentsMargins(0, 0, 0, 0);
    par->setSpacing(0);
    mPanel1 = new QWidget(tsParams);
    mPanel1->setObjectName(QStringLiteral("mPanel1"));
    mPanel1->installEventFilter(this);
    for (int i = 0; i < 7; ++i) {
        auto *s = new PlotStrip(i + 1, mPanel1);
        s->setVisible(false);
        strips_[static_cast<std::size_t>(i)] = s;
        connect(s, &PlotStrip::chartMousePress, this, &TFormMain::chartPress);
        connect(s, &PlotStrip::chartMouseMove, this, &TFormMain::chartMove);
        connect(s, &PlotStrip::chartMouseRelease, this, &TFormMain::chartRelease);
    }
    par->addWidget(mPanel1, 1);
    mPanel2 = new QFrame(tsParams);
    mPanel2->setObjectName(QStringLiteral("mPanel2"));
    mPanel2->setFixedHeight(37);
    mPanel2->setFrameShape(QFrame::StyledPanel);
    auto *bottom = new QHBoxLayout(mPanel2);
    bottom->setContentsMargins(4, 2, 4, 2);
    auto transport = [this](const char *name, const char *glyphName) {
        auto *b = new QToolButton(mPanel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(glyphIcon(QString::fromLatin1(glyphName), 16));
        b->setFixedSize(23, 24);
        b->setCheckable(true);
        b->setAutoRaise(false);
        return b;
    };
    btRewind = transport("btRewind", "REWIND");
    btStop = transport("btStop", "STOP");
    btPlay = transport("btPlay", "PLAY");
    btFF = transport("btFF", "FF");
    for (QToolButton *b : {btRewind, btStop, btPlay, btFF})
        bottom->addWidget(b);
    bottom->addSpacing(12);
    auto plain = [this](const char *name) {
        auto *b = new QPushButton(mPanel2);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btDevices = plain("btDevices");
    btPrint = plain("btPrint");
    btAdParams = plain("btAdParams");
    btSets = plain("btSets");
    bottom->addStretch(1);
    for (QPushButton *b : {btDevices, btPrint, btAdParams, btSets})
        bottom->addWidget(b);
    par->addWidget(mPanel2);
    PageControl1->addTab(tsParams, QString());

    // Errors tab.
    tsErr = new QWidget;
    tsErr->setObjectName(QStringLiteral("tsErr"));
    auto *err = new QVBoxLayout(tsErr);
    lvErr = new QTreeWidget(tsErr);
    lvErr->setObjectName(QStringLiteral("lvErr"));
    lvErr->setColumnCount(3);
    lvErr->setHeaderHidden(true);
    lvErr->setRootIsDecorated(false);
    lvErr->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvErr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvErr->setColumnWidth(0, 80);
    lvErr->setColumnWidth(1, 719);
    lvErr->setColumnWidth(2, 60);
    lvErr->setIconSize(QSize(16, 16));
    QFont lf = lvErr->font();
    lf.setPixelSize(12);
    lf.setBold(true);
    lvErr->setFont(lf);
    lvErr->viewport()->installEventFilter(this);
    err->addWidget(lvErr, 1);
    auto *errBottom = new QHBoxLayout;
    btSendMalfs = new QToolButton(tsErr);
    btSendMalfs->setObjectName(QStringLiteral("btSendMalfs"));
    btSendMalfs->setIcon(glyphIcon(QStringLiteral("SEND"), 16));
    btSendMalfs->setAutoRaise(true);
    btErrClear = new QPushButton(tsErr);
    btErrClear->setObjectName(QStringLiteral("btErrClear"));
    errBottom->addWidget(btSendMalfs);
    errBottom->addStretch(1);
    errBottom->addWidget(btErrClear);
    err->addLayout(errBottom);
    PageControl1->addTab(tsErr, QString());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    // All strip redraws of one moment are drawn together by this timer.
    replotTimer_ = new QTimer(this);
    replotTimer_->setObjectName(QStringLiteral("replotTimer"));
    replotTimer_->setInterval(30);
    replotTimer_->start();

    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TFormMain::Timer2Timer);
    connect(replotTimer_, &QTimer::timeout, this, &TFormMain::replotDirtyStrips);
    connect(btConn, &QToolButton::clicked, this, &TFormMain::btConnClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormMain::onTabChanged);
    connect(btPlay, &QToolButton::clicked, this, [this] { pressPlay(); });
    connect(btStop, &QToolButton::clicked, this, [this] { pressStop(); });
    connect(btRewind, &QToolButton::clicked, this, [this] { btRewindClick(btRewind); });
    connect(btFF, &QToolButton::clicked, this, [this] { btRewindClick(btFF); });
    connect(btSets, &QPushButton::clicked, this, &TFormMain::btSetsClick);
    connect(btErrClear, &QPushButton::clicked, this, &TFormMain::btErrClearClick);
    connect(btROMRead, &QPushButton::clicked, this, &TFormMain::btROMReadClick);
    connect(btHelp, &QToolButton::clicked, this, [this] { openHelp(0); });
    connect(btConfig, &QToolButton::clicked, this, [this] { runSettingsDialog(*this, this); });
    connect(btAdParams, &QPushButton::clicked, this, [this] { runAdParamsDialog(*adParams_); });
    connect(btDevices, &QPushButton::clicked, this, [this] { runDevicesDialog(*devices_); });
    connect(btPrint, &QPushButton::clicked, this, [this] { printReport(*reportHost_, this); });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{btDB, btSendEPROM, btSendMalfs})
        connect(b, &QAbstractButton::clicked, this, [this, b] { btDBClick(b); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { openHelp(helpTopicForCurrentPage()); });
}

// ---------------------------------------------------------------------------
// Start-up.

void TFormMain::FormCreate()
{
    setConnGlyph(false);
    // Workers and containers; the interpreter starts at once and waits.
    Interpreter::Parts parts{flags_, selection_, identLists_, faultDesc_, eprom_, control_, events_};
    interpreter_ = std::make_unique<Interpreter>(parts, numberLocale());
    interp_ = std::make_unique<TAnswerInterpret>(answerContainer_, *interpreter_, events_, &theater_);
    connection_ = std::make_unique<Connection>(queryContainer_, answerContainer_, flags_, theater_);
    connect(&events_, &InterpretEvents::indicatorPulse, this, [this] { Shape1->setBrushColor(QColor(0, 255, 0)); });
    connect(&events_, &InterpretEvents::identUpdated, this, &TFormMain::applyIdent);
    connect(&events_, &InterpretEvents::sweepCompleted, this, &TFormMain::applySweep);
    connect(&events_, &InterpretEvents::faultRowsReplaced, this, &TFormMain::setFaultRows);
    connect(&events_, &InterpretEvents::epromProgress, this, [this](int n) { romDialog_->setProgress(n); });
    connect(&events_, &InterpretEvents::epromCompleted, this, [this] { romDialog_->downloadComplete(); });
    connect(&events_, &InterpretEvents::workerFailed, this, &TFormMain::onWorkerError);
    connect(connection_.get(), &Connection::connected, this, &TFormMain::onConnected);
    connect(connection_.get(), &Connection::noConnection, this, &TFormMain::onNoConnection);
    connect(connection_.get(), &Connection::connectionLost, this, &TFormMain::onConnectionLost);
    // The connection's own errors go to linkStatus_ (shown with the loss).
    interp_->start();

    language_ = readSettingLanguage(reg_.raw());
    ChangeIFace();
    for (int code = 0; code < 13; ++code) {
        const bool on = reg_.readBool(paramFlagName(code), false);
        // At most seven strips exist; further flags of a hand-edited store
        // are ignored.
        if (on && selection_.count() < 7)
            AddSelectedParam(code);
    }
    if (selection_.count() == 0) {
        AddSelectedParam(0);
        reg_.writeBool(QStringLiteral("ES"), true);
    }
    // A number outside 1..3 is garbage: the default (Auto) is written.
    const int determ = readSettingIntInRange(reg_.raw(), QLatin1String(settingname::DetermType), 3,
                                             settingrange::DetermTypeMin, settingrange::DetermTypeMax);
    ecuTypeSetting_ = determ - 1;
    // The other keys are checked now too, so that a garbage value is
    // repaired at start as a missing one is.
    readSettingIntInRange(reg_.raw(), QLatin1String(settingname::ComPort), 0, 0, settingrange::ComPortMax);
    readSettingPortPath(reg_.raw());
    setValueAxisLabelsVisible(reg_.readBool(QStringLiteral("AxisY"), true));
    reg_.sync();
    for (const QString &f : identLists_.load())
        lInfo->setText(listFileTooLargeText(f, langFromSetting(language_)));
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
        PageControl1->setCurrentWidget(tsECU);
        lastTab_ = 0;
        tsECU->setFocus();
    }
}

void TFormMain::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
}

// ---------------------------------------------------------------------------
// Language.

void TFormMain::changeInterfaceLanguage(const QString &lang)
{
    language_ = lang;
    ChangeIFace();
}

void TFormMain::ChangeIFace()
{
    texts_ = UiTexts::forLanguage(language_);
    const Lang lang = langFromSetting(language_);
    PageControl1->setTabText(0, texts_.tsECU);
    PageControl1->setTabText(1, texts_.tsParams);
    PageControl1->setTabText(2, texts_.tsErr);
    btPrint->setText(texts_.btPrint);
    btAdParams->setText(texts_.btAdParams);
    btSets->setText(texts_.btSets);
    btDevices->setText(texts_.btDevices);
    btDevices->setToolTip(texts_.btDevicesHint);
    btErrClear->setText(texts_.btErrClear);
    btConfig->setToolTip(texts_.btConfigHint);
    btHelp->setToolTip(texts_.btHelpHint);
    btDB->setToolTip(texts_.btDBHint);
    btConn->setToolTip(connState_ == 1 ? texts_.textDisconnect : texts_.textConnect);
    updateVirtualBadge();
    updateLinkState();
    control_.setLanguage(lang);
    for (const QString &f : faultDesc_.load(lang))
        lInfo->setText(listFileTooLargeText(f, lang));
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
    const bool up = connState_ == 1;
    lEcuType->setText(up ? ecuTypeCaption(flags_.DetectedEcuType.load(), texts_) : QString());
    lEcuType->setVisible(up && !lEcuType->text().isEmpty());
    lLinkLost->setText(texts_.textConnectionLost);
    lLinkLost->setVisible(linkLost_ && !up);
}

QString TFormMain::ecuTypeCaption(int ecuType, const UiTexts &texts)
{
    if (ecuType == EcuML41)
        return QStringLiteral("ML4.1, 8861 ") + texts.baud;
    if (ecuType == EcuM15)
        return QStringLiteral("M1.5, 9600 ") + texts.baud;
    return {};
}

void TFormMain::clearSessionViews()
{
    // What the last ECU showed goes at once, so that the next ECU's
    // identification never stands beside it.  The recording stays for
    // review until here.
    lvErr->clear();
    for (PlotStrip *s : strips_)
        s->valueBox()->clear();
    markValuesStale(false);
    for (int row = 0; row < TfmAdParams::RowCount; ++row)
        if (QLineEdit *e = adParams_->edit(row))
            e->clear();
}

void TFormMain::markValuesStale(bool stale)
{
    for (PlotStrip *s : strips_) {
        s->valueBox()->setProperty("stale", stale);
        // Grey text: the last values of a lost connection are no live values.
        s->valueBox()->setStyleSheet(stale ? QStringLiteral("QLineEdit { color: gray; }") : QString());
        // The loss is marked half a sample after the last point; a strip
        // that follows the live data moves on by one sample, so the mark
        // stands inside the plot rather than on its frame.
        const bool mark = stale && s->hasPoints();
        if (mark && s->windowMax() <= s->lastX() + 0.5 && s->windowMax() >= s->lastX() - 0.5)
            s->moveWindow(1);
        s->setLossMark(mark, mark ? s->lastX() + 0.5 : 0.0);
    }
}

void TFormMain::updateVirtualBadge()
{
    lVirtual->setText(texts_.virtualBadge);
    lVirtual->setToolTip(texts_.virtualBadge);
    lVirtual->setVisible(virtualConnected_ && connState_ == 1);
}

// ---------------------------------------------------------------------------
// Query list.

void TFormMain::QListClear() { queryList_.QListClear(); }
void TFormMain::QListAdd(const TQueryRec &r) { queryList_.QListAdd(r); }
void TFormMain::QListDelete(std::uint8_t code) { queryList_.QListDelete(code); }
void TFormMain::QueryPut() { queryList_.handOver(); }

std::vector<TQueryRec> TFormMain::queryListCopy() const
{
    std::vector<TQueryRec> v;
    for (int i = 0; i < queryList_.size(); ++i)
        v.push_back(queryList_.at(i));
    return v;
}

// ---------------------------------------------------------------------------
// Parameters and strips.

void TFormMain::AddSelectedParam(int code)
{
    if (code < 0 || code > 12)
        return;
    TParameter p = paramTable(langFromSetting(language_))[static_cast<std::size_t>(code)];
    p.Hint = paramHint(code);
    const int n = selection_.add(p);
    if (n < 0)
        return;
    strips_[static_cast<std::size_t>(n)]->bind(p.Caption, p.Hint, p.PlotMin, p.PlotMax);
}

QList<int> TFormMain::selectedParamCodes() const
{
    QList<int> c;
    for (const TParameter &p : selection_.entries())
        c.append(p.Code);
    return c;
}

void TFormMain::rebuildSelectedParams(const QList<int> &codes)
{
    selection_.clear();
    for (int code : codes)
        AddSelectedParam(code);
}

void TFormMain::setSampleIndex(int index)
{
    // The selection knows one reset value only: 51.
    Q_UNUSED(index);
    selection_.resetSampleIndex();
}

void TFormMain::setValueAxisLabelsVisible(bool on)
{
    for (PlotStrip *s : strips_)
        s->setValueLabelsShown(on);
}

void TFormMain::mPanel1Resize()
{
    for (PlotStrip *s : strips_)
        s->setVisible(false);
    const int n = selection_.count();
    if (n <= 0)
        return;
    const int h = mPanel1->height() / n;
    for (int i = 0; i < n && i < 7; ++i) {
        PlotStrip *s = strips_[static_cast<std::size_t>(i)];
        s->setGeometry(0, i * h, mPanel1->width(), h);
        s->setVisible(true);
    }
}

void TFormMain::applySweep(const Sweep &sweep)
{
    // A sweep computed against an older selection would land on the wrong
    // strips.
    if (sweep.generation != selection_.generation())
        return;
    for (const SweepEntry &e : sweep.entries) {
        if (e.index < 0 || e.index >= 7)
            continue;
        PlotStrip *s = strips_[static_cast<std::size_t>(e.index)];
        s->valueBox()->setText(e.text);
        s->appendPoint(sweep.sampleIndex, e.value);
        s->moveWindow(1);
    }
    review_->sweep(sweep);
}

void TFormMain::replotDirtyStrips()
{
    for (PlotStrip *s : strips_)
        s->replotIfDirty();
}

QString TFormMain::FormatParamsData(int code, int x, const PlotStrip *strip)
{
    const int count = strip->pointCount();
    if (x <= 50 || x > count + 50)
        return {};
    // Same texts as the interpreter's value boxes.
    return formatMarkerValue(code, strip->pointY(x - 51), numberLocale());
}

void TFormMain::DrawMarkers(double x)
{
    for (PlotStrip *s : strips_) {
        s->setMarker(x);
        s->setMarkerVisible(true);
    }
}

void TFormMain::ShowMarkerData()
{
    const QList<TParameter> entries = selection_.entries();
    for (int i = 0; i < entries.size() && i < 7; ++i) {
        PlotStrip *s = strips_[static_cast<std::size_t>(i)];
        // Halves go to the even neighbour.
        const int x = static_cast<int>(std::nearbyint(s->markerX()));
        s->valueBox()->setText(FormatParamsData(entries[i].Code, x, s));
    }
}

void TFormMain::chartPress(PlotStrip *, Qt::MouseButton b, double x)
{
    if (b == Qt::LeftButton) {
        DrawMarkers(x);
        dragging_ = true;
        btStopClick();
        setTransportDown(btStop);
        ShowMarkerData();
    } else if (b == Qt::RightButton) {
        for (PlotStrip *s : strips_)
            s->setMarkerVisible(false);
        dragging_ = false;
    }
}

void TFormMain::chartMove(PlotStrip *, double x)
{
    if (!dragging_)
        return;
    DrawMarkers(x);
    ShowMarkerData();
}

void TFormMain::chartRelease(PlotStrip *)
{
    dragging_ = false;
    ShowMarkerData();
}

ReportStrip TFormMain::reportStrip(int k) const
{
    ReportStrip r;
    if (k < 0 || k >= 7)
        return r;
    PlotStrip *s = strips_[static_cast<std::size_t>(k)];
    r.plot = s->plot();
    r.name = s->label()->toolTip();
    r.value = s->valueBox()->text();
    return r;
}

// ---------------------------------------------------------------------------
// Transport.

void TFormMain::setTransportDown(QToolButton *b)
{
    for (QToolButton *t : {btRewind, btStop, btPlay, btFF})
        t->setChecked(t == b);
}

bool TFormMain::isPlayDown() const { return btPlay->isChecked(); }
bool TFormMain::isStopDown() const { return btStop->isChecked(); }
void TFormMain::setPlayDown() { setTransportDown(btPlay); }
void TFormMain::setStopDown() { setTransportDown(btStop); }

void TFormMain::pressPlay()
{
    setTransportDown(btPlay);
    btPlayClick();
}

void TFormMain::pressStop()
{
    setTransportDown(btStop);
    btStopClick();
}

void TFormMain::btPlayClick()
{
    for (PlotStrip *s : strips_)
        s->setMarkerVisible(false);
    const int ecu = detectedEcuType();
    if (ecu == EcuML41) {
        if (IsParamSelected(11) || IsParamSelected(12)) {
            // Codes 11 and 12 only come from an M1.5: rebuild from the flags
            // of codes 0..10 and lay the strips out again, so that no strip
            // of the old set stays visible.
            reg_.writeBool(QStringLiteral("TPSens"), false);
            reg_.writeBool(QStringLiteral("ADS"), false);
            selection_.clear();
            for (int code = 0; code <= 10; ++code)
                if (reg_.readBool(paramFlagName(code), false))
                    AddSelectedParam(code);
            reg_.sync();
            mPanel1Resize();
        }
        QListClear();
        QListAdd(qAck);
        QueryPut();
        static const TQueryRec *const single[11] = {&qMem003A, &qChannel7, &qMem0062, &qChannel0,
                                                    &qChannel1, &qChannel2, &qChannel3, &qChannel4,
                                                    &qChannel5, &qMem0020, &qMem0042};
        for (int code = 0; code <= 10; ++code)
            if (IsParamSelected(code))
                QListAdd(*single[code]);
    } else if (ecu == EcuM15) {
        QListClear();
        bool frame12 = false;
        for (int code : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            frame12 = frame12 || IsParamSelected(code);
        if (frame12)
            QListAdd(qM15Frame12);
        if (IsParamSelected(2) || IsParamSelected(12))
            QListAdd(qM15Frame1C);
    }
    QueryPut();
    selection_.resetValueIndex();
    const int m = std::max(selection_.sampleIndex() - 1, 50);
    for (PlotStrip *s : strips_)
        s->setWindow(m - 50, m);
}

void TFormMain::btStopClick()
{
    QListClear();
    QListAdd(qAck);
    QueryPut();
    if (btStop->isChecked())
        Timer1->stop();
}

void TFormMain::btRewindClick(QToolButton *sender)
{
    const bool down = sender->isChecked();
    if (down)
        for (QToolButton *t : {btRewind, btStop, btPlay, btFF})
            if (t != sender)
                t->setChecked(false);
    btStopClick();
    if (down)
        Timer1->start();
    else
        Timer1->stop();
}

void TFormMain::Timer1Timer()
{
    PlotStrip *s1 = strips_[0];
    if (btFF->isChecked()) {
        if (!s1->hasPoints() || s1->windowMax() >= s1->lastX()) {
            Timer1->stop();
            return;
        }
        for (PlotStrip *s : strips_)
            s->moveWindow(1);
    } else if (btRewind->isChecked()) {
        if (s1->windowMin() > 0) {
            for (PlotStrip *s : strips_)
                s->moveWindow(-1);
        } else {
            Timer1->stop();
        }
    }
}

void TFormMain::btSetsClick()
{
    // Stops a running display, shows the dialog, plays again afterwards.
    runParSetDialog(*this, this);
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
    allow = flags_.TabChangeAllowed.load();
    if (PageControl1->widget(from) == tsErr) {
        QListDelete(qcode::FaultRead);
        QueryPut();
    }
}

void TFormMain::PageControl1Change(int to)
{
    QWidget *page = PageControl1->widget(to);
    if (page == tsParams) {
        Timer2->stop();
        if (flags_.DialogueRunning.load() && flags_.AutoPlayPending.load()) {
            pressPlay();
            flags_.AutoPlayPending = false;
        }
        mPanel1Resize();
        tsParams->setFocus();
    } else if (page == tsECU) {
        Timer2->stop();
    } else if (page == tsErr && flags_.DialogueRunning.load()) {
        QListAdd(qFaultRead);
        QueryPut();
        Timer2->start();
    }
}

bool TFormMain::eventFilter(QObject *o, QEvent *e)
{
    if (help_ && o != this && o == help_->parentWidget() && e->type() == QEvent::Hide) {
        returnHelpToWindow();
        o->removeEventFilter(this);
    } else if (o == mPanel1 && e->type() == QEvent::Resize) {
        mPanel1Resize();
    } else if (lvErr && o == lvErr->viewport() && e->type() == QEvent::ToolTip) {
        // The tip of a fault row is the long text of its code.
        auto *he = static_cast<QHelpEvent *>(e);
        if (QTreeWidgetItem *it = lvErr->itemAt(he->pos())) {
            if (const auto tip = faultDesc_.infoTip(it->text(0)); tip && !tip->isEmpty()) {
                QToolTip::showText(he->globalPos(), *tip, lvErr->viewport());
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------
// Fault view.

void TFormMain::setFaultRows(const QList<FaultRow> &rows)
{
    lvErr->clear();
    for (const FaultRow &r : rows) {
        auto *it = new QTreeWidgetItem(lvErr);
        it->setText(0, r.caption);
        it->setText(1, r.description);
        it->setText(2, r.counter);
        it->setData(0, kRoleImage, r.imageIndex);
        // A status outside the table keeps image number 0, hidden at first.
        const bool shown = r.picture >= 0;
        it->setData(0, kRoleShown, shown);
        it->setIcon(0, shown ? QIcon(faultStatePicture(r.picture)) : QIcon(faultStatePicture(-1)));
    }
}

QString TFormMain::faultListText() const
{
    QString t;
    for (int i = 0; i < lvErr->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lvErr->topLevelItem(i);
        t += it->text(0) + QLatin1Char(' ') + it->text(1) + QStringLiteral("\n\r");
    }
    t.chop(2);
    return t;
}

void TFormMain::Timer2Timer()
{
    QList<QTreeWidgetItem *> blinking;
    for (int i = 0; i < lvErr->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = lvErr->topLevelItem(i);
        const int img = it->data(0, kRoleImage).toInt();
        if (img == 0 || img == 1)
            blinking.append(it);
    }
    if (blinking.isEmpty())
        return;
    const bool hide = blinking.first()->data(0, kRoleShown).toBool();
    for (QTreeWidgetItem *it : blinking) {
        it->setData(0, kRoleShown, !hide);
        it->setIcon(0, QIcon(faultStatePicture(hide ? -1 : it->data(0, kRoleImage).toInt())));
    }
}

void TFormMain::btErrClearClick()
{
    lvErr->clear();
    control_.requestFaultViewCleared();
    QListAdd(qFaultErase);
    QueryPut();
}

// ---------------------------------------------------------------------------
// ECU tab.

void TFormMain::applyIdent(const IdentUpdate &u)
{
    for (const auto &f : u.fields) {
        if (auto *e = findChild<QLineEdit *>(identFieldObjectName(f.first)))
            e->setText(f.second);
    }
    if (u.hasEpromFileBase)
        epromFileBase_ = u.epromFileBase;
}

IdentTexts TFormMain::identTexts() const
{
    return {edECU->text(), edEngine->text(), edACode->text(), edBoschN->text(), edGMN->text(), edEPROM->text()};
}

void TFormMain::btROMReadClick()
{
    romDialog_->prepare(epromFileBase_, shownVirtual_);
    romDialog_->exec();
}

void TFormMain::btDBClick(QObject *sender)
{
    if (shownVirtual_ && (sender == btSendEPROM || sender == btSendMalfs)) {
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
    if (sender == btSendEPROM) {
        db_->sendIdentification(language_, {edECU->text(), edBoschN->text(), edEPROM->text(), edEngine->text()});
    } else if (sender == btSendMalfs) {
        QList<DbFaultRow> rows;
        for (int i = 0; i < lvErr->topLevelItemCount(); ++i)
            rows.append({lvErr->topLevelItem(i)->text(0), lvErr->topLevelItem(i)->text(1)});
        db_->sendFaults(language_, rows);
    } else {
        db_->openDatabase(language_);
    }
}

// ---------------------------------------------------------------------------
// Connect and disconnect.

void TFormMain::setConnGlyph(bool disconn)
{
    const QString name = disconn ? QStringLiteral("BITMAP_DISCONN") : QStringLiteral("BITMAP_CONN");
    btConn->setIcon(glyphIcon(name));
    btConn->setProperty("glyph", name);
}

QStringList TFormMain::portCaptions(const QString &typedPath) const
{
    QStringList c;
    for (const PortEntry &e : buildPortList(typedPath))
        c << e.caption;
    return c;
}

PortEndpointFactory TFormMain::chooseEndpoint(int comPort, const QString &portPath, bool *isVirtual,
                                              QString *error) const
{
    if (chooser_)
        return chooser_(comPort, isVirtual, error);
    *isVirtual = false;
    const QList<PortEntry> ports = buildPortList(QString());
    if (!portPath.isEmpty()) {
        // The stored path names the device: the wake-up goes to it or to
        // nothing, whatever else was plugged in or out since.
        for (const PortEntry &e : ports)
            if (e.virtualEcu >= 0 && e.caption == portPath) {
                *isVirtual = true;
                return virtualEcuFactory(e.virtualEcu);
            }
        const QString path = portPath;
        return [path] { return std::make_unique<DevicePathEndpoint>(path); };
    }
    if (comPort < 0 || comPort >= ports.size()) {
        const qint64 shown = qint64(comPort) + 1;
        *error = isRussian(language_) ? QStringLiteral("Порт №%1 не найден").arg(shown)
                                      : QStringLiteral("Port #%1 not found").arg(shown);
        return {};
    }
    const PortEntry &e = ports[comPort];
    if (e.virtualEcu >= 0) {
        *isVirtual = true;
        return virtualEcuFactory(e.virtualEcu);
    }
    const QString path = e.device;
    return [path] { return std::make_unique<DevicePathEndpoint>(path); };
}

void TFormMain::btConnClick()
{
    if (connecting_ || closing_)
        return;
    if (connState_ == 0) {
        if (!review_->beforeConnect())
            return;
        btConn->setEnabled(false);
        setConnGlyph(true);
        connecting_ = true;
        control_.requestConnectionReset();   // ErrBytesShown := zeros
        PageControl1->setCurrentWidget(tsECU);
        flags_.AutoPlayPending = true;
        flags_.TabChangeAllowed = false;
        QListClear();
        QListAdd(qAck);
        QueryPut();
        QSettings &store = reg_.raw();
        const int port = readSettingIntInRange(store, QLatin1String(settingname::ComPort), 0, 0,
                                               settingrange::ComPortMax);
        const QString portPath = readSettingPortPath(store);
        store.sync();
        lInfo->setText(texts_.textConnecting);
        bool isVirtual = false;
        QString error;
        PortEndpointFactory f = chooseEndpoint(port, portPath, &isVirtual, &error);
        virtualAttempt_ = isVirtual;
        if (!f) {
            onNoConnection(error);
            return;
        }
        // A worker of the last connection that has ended but was not
        // released yet is released now.
        if (connection_->isActive())
            connection_->waitForEnd();
        if (!connection_->connectTo(std::move(f), static_cast<EcuTypeSetting>(ecuTypeSetting_)))
            onNoConnection(QString());
    } else {
        // The worker closes the port and reports connectionLost.
        btConn->setEnabled(false);
        connection_->disconnectFromEcu();
    }
}

void TFormMain::onConnected(int ecuType)
{
    connecting_ = false;
    btConn->setEnabled(true);
    flags_.DetectedEcuType = static_cast<std::uint8_t>(ecuType);
    lInfo->clear();
    for (PlotStrip *s : strips_) {
        s->clearSeries();
        s->setWindow(0, 50);
    }
    selection_.resetSampleIndex();
    connState_ = 1;
    virtualConnected_ = virtualAttempt_;
    shownVirtual_ = virtualAttempt_;
    linkLost_ = false;
    clearSessionViews();
    btConn->setToolTip(texts_.textDisconnect);
    updateVirtualBadge();
    updateLinkState();
    review_->sessionStarted();
}

void TFormMain::onNoConnection(const QString &reason)
{
    connecting_ = false;
    btConn->setEnabled(true);
    flags_.DetectedEcuType = EcuNone;
    // A reason the user can fix (permission, port busy) follows the text.
    lInfo->setText(reason.isEmpty() ? texts_.textNoConnection
                                    : texts_.textNoConnection + QLatin1Char('\n') + reason);
    setConnGlyph(false);
    QApplication::beep();
    flags_.TabChangeAllowed = true;
}

void TFormMain::onConnectionLost()
{
    connecting_ = false;
    Shape1->setBrushColor(buttonFace());
    setConnGlyph(false);
    lInfo->setText(texts_.textConnectionLost);
    romDialog_->connectionEnded();
    flags_.DialogueRunning = false;
    const bool wasUp = connState_ == 1;
    connState_ = 0;
    virtualConnected_ = false;
    btConn->setEnabled(true);
    btConn->setToolTip(texts_.textConnect);
    if (wasUp) {
        linkLost_ = true;
        markValuesStale(true);
    }
    updateVirtualBadge();
    updateLinkState();
    review_->sessionEnded();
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
    if (p == tsParams)
        return 8;
    if (p == tsErr)
        return 10;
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

void TFormMain::closeEvent(QCloseEvent *e)
{
    if (!closing_) {
        closing_ = true;
        Timer1->stop();
        Timer2->stop();
        replotTimer_->stop();
        // Every worker is asked to end; the window keeps handling its
        // events while it waits for them.
        theater_.terminateAll();
        while (!theater_.awaitAll(50))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        connection_->waitForEnd();
        flags_.DialogueRunning = false;
        reg_.writeString(QStringLiteral("IFace"), language_);
        reg_.writeInt(QStringLiteral("DetermType"), ecuTypeSetting_ + 1);
        reg_.sync();
        if (help_)
            help_->close();
    }
    e->accept();
}

} // namespace kalverin
