// The main window: top bar, the ECU, Parameters and Errors tabs, settings,
// language, live plots with recording and markers, and the fault view.  It
// owns the workers and containers of the link and the interpreter.
#pragma once

#include "AppSettings.h"
#include "Block.h"
#include "Containers.h"
#include "DialogHost.h"
#include "Eprom.h"
#include "FaultMemory.h"
#include "Gala.h"
#include "IdentLists.h"
#include "InterpretControl.h"
#include "InterpretEvents.h"
#include "Interpreter.h"
#include "ParamSelection.h"
#include "PortEndpoint.h"
#include "Report.h"
#include "SharedFlags.h"
#include "UiTexts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace kalverin {

class Connection;
class DbExport;
class DbMessageBoxes;
class HelpWindow;
class LinkStatus;
class RecordingReview;
class PlotStrip;
class TAnswerInterpret;
class TfmAdParams;
class TfmDevicesActivate;
class TfmROMRead;

// The connection indicator: a small filled circle.
class IndicatorShape : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorShape(QWidget *parent = nullptr);
    void setBrushColor(const QColor &c);
    QColor brushColor() const { return color_; }
    QSize sizeHint() const override { return {15, 15}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor color_;
};

class TFormMain : public QWidget, public DialogHost {
    Q_OBJECT
public:
    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // Makes the endpoint for a port-list entry; tests may replace it (for
    // example to keep a handle on the virtual ECU's emulator).
    using EndpointChooser = std::function<PortEndpointFactory(int comPort, bool *isVirtual, QString *error)>;
    void setEndpointChooser(EndpointChooser c) { chooser_ = std::move(c); }

    // ---- DialogHost ----------------------------------------------------------
    QString interfaceLanguage() const override { return language_; }
    void changeInterfaceLanguage(const QString &lang) override;
    QSettings &settings() override { return reg_.raw(); }
    int detectedEcuType() const override { return flags_.DetectedEcuType.load(); }
    int ecuTypeSetting() const override { return ecuTypeSetting_; }
    void setEcuTypeSetting(int s) override { ecuTypeSetting_ = s; }
    void QListClear() override;
    void QListAdd(const TQueryRec &r) override;
    void QListDelete(std::uint8_t code) override;
    void handOver() override { QueryPut(); }
    bool isPlaying() const override { return isPlayDown(); }
    void stopPlaying() override { pressStop(); }
    void startPlaying() override { pressPlay(); }
    QList<int> selectedParamCodes() const override;
    void rebuildSelectedParams(const QList<int> &codes) override;
    void layoutStrips() override { mPanel1Resize(); }
    void setSampleIndex(int index) override;
    void setValueAxisLabelsVisible(bool visible) override;
    QStringList portCaptions(const QString &typedPath) const override;
    void showHelpTopic(int topic) override { openHelp(topic); }

    // ---- what the report needs (see reportHost()) ----------------------------
    bool isPlayDown() const;
    bool isStopDown() const;
    void setPlayDown();
    void setStopDown();
    ReportStrip reportStrip(int k) const;
    ReportHost &reportHost() { return *reportHost_; }
    int selectedCount() const { return selection_.count(); }

    // ---- state other parts read ----------------------------------------------
    SharedFlags &flags() { return flags_; }
    const UiTexts &texts() const { return texts_; }
    bool isConnected() const { return connState_ == 1; }
    bool isVirtualConnection() const { return virtualConnected_; }
    // The identification, faults and values shown come from a virtual ECU
    // (kept after the connection ends, until the next one).
    bool shownDataVirtual() const { return shownVirtual_; }
    // "ML4.1, 8861 baud" / "M1.5, 9600 baud" for the top bar.
    static QString ecuTypeCaption(int ecuType, const UiTexts &texts);
    QString epromFileBase() const { return epromFileBase_; }
    ParamSelection &selection() { return selection_; }
    EpromDownload &eprom() { return eprom_; }
    FaultDescriptions &faultDescriptions() { return faultDesc_; }
    Theater &theater() { return theater_; }
    Connection *connection() const { return connection_.get(); }
    IdentTexts identTexts() const;
    RecordingReview *recordingReview() const { return review_; }
    LinkStatus *linkStatus() const { return linkStatus_; }

    // ---- language --------------------------------------------------------------
    void ChangeIFace();
    QString paramHint(int code) const;

    // ---- query list --------------------------------------------------------------
    void QueryPut();
    // Copies of the entries of the query list, in order.
    std::vector<TQueryRec> queryListCopy() const;

    // ---- parameters and strips -----------------------------------------------------
    void AddSelectedParam(int code);
    bool IsParamSelected(int code) const { return selection_.isSelected(code); }
    PlotStrip *plotStrip(int i) const { return strips_[static_cast<std::size_t>(i)]; }
    int sampleIndex() const { return selection_.sampleIndex(); }
    void mPanel1Resize();
    // Sweep publication on the window thread, as one step.
    void applySweep(const Sweep &sweep);
    void replotDirtyStrips();
    static QString FormatParamsData(int code, int x, const PlotStrip *strip);
    void ShowMarkerData();
    void DrawMarkers(double x);

    // ---- transport -------------------------------------------------------------------
    void btPlayClick();
    void btStopClick();
    void pressPlay();   // Play shown down, then the Play action
    void pressStop();   // Stop shown down, then the Stop action

    // ---- ECU tab and fault view ----------------------------------------------------------
    void applyIdent(const IdentUpdate &u);
    void setFaultRows(const QList<FaultRow> &rows);
    QString faultListText() const;

    TfmROMRead *romDialog() const { return romDialog_; }
    TfmAdParams *adParamsDialog() const { return adParams_; }
    TfmDevicesActivate *devicesDialog() const { return devices_; }

    void openHelp(int topic);   // 0 = contents
    int helpTopicForCurrentPage() const;
    HelpWindow *helpWindow() const;

public slots:
    void btConnClick();
    // A termination signal: the open dialogs end (the actuator switched
    // off), then the window closes as on the user's close.
    void closeOnSignal();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void FormCreate();
    void PageControl1Changing(int from, bool &allow);
    void PageControl1Change(int to);
    void onTabChanged(int index);
    void Timer1Timer();
    void Timer2Timer();
    void btRewindClick(QToolButton *sender);
    void btSetsClick();
    void btErrClearClick();
    void btROMReadClick();
    void btDBClick(QObject *sender);
    void setTransportDown(QToolButton *b);
    void onConnected(int ecuType);
    void onNoConnection(const QString &reason);
    void onConnectionLost();
    void onWorkerError(const QString &message);
    void chartPress(PlotStrip *s, Qt::MouseButton b, double x);
    void chartMove(PlotStrip *s, double x);
    void chartRelease(PlotStrip *s);
    void updateVirtualBadge();
    void updateLinkState();
    void clearSessionViews();
    void markValuesStale(bool stale);
    void setConnGlyph(bool disconn);
    void returnHelpToWindow();
    PortEndpointFactory chooseEndpoint(int comPort, const QString &portPath, bool *isVirtual,
                                       QString *error) const;

    // Link and interpreter, created in this order and destroyed in reverse
    // (the workers first).
    SharedFlags flags_;
    AppSettings reg_;
    Theater theater_;
    TQueryContainer queryContainer_;
    TAnswerContainer answerContainer_;
    ParamSelection selection_;
    IdentLists identLists_;
    FaultDescriptions faultDesc_;
    EpromDownload eprom_;
    InterpretControl control_;
    InterpretEvents events_;
    std::unique_ptr<Interpreter> interpreter_;
    std::unique_ptr<TAnswerInterpret> interp_;
    std::unique_ptr<Connection> connection_;
    QueryList queryList_{queryContainer_};
    EndpointChooser chooser_;

    UiTexts texts_;
    QString language_ = QStringLiteral("RUS");
    int ecuTypeSetting_ = SettingML41;
    int connState_ = 0;   // 0 disconnected, 1 connected
    bool connecting_ = false;
    bool virtualAttempt_ = false;
    bool virtualConnected_ = false;
    bool shownVirtual_ = false;
    bool linkLost_ = false;   // an established connection ended; shown until the next one
    bool closing_ = false;
    bool firstShown_ = false;
    QString epromFileBase_;

    std::array<PlotStrip *, 7> strips_{};
    bool dragging_ = false;

    // Controls.
    QFrame *Panel1 = nullptr;
    IndicatorShape *Shape1 = nullptr;
    QToolButton *btConn = nullptr, *btConfig = nullptr, *btHelp = nullptr, *btDB = nullptr;
    QLabel *lTitle1 = nullptr, *lTitle2 = nullptr, *lVirtual = nullptr, *lEcuType = nullptr,
           *lLinkLost = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsECU = nullptr, *tsParams = nullptr, *tsErr = nullptr;
    QLabel *lInfo = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *edECU = nullptr, *edEngine = nullptr, *edACode = nullptr, *edBoschN = nullptr,
              *edGMN = nullptr, *edEPROM = nullptr;
    QToolButton *btSendEPROM = nullptr, *btSendMalfs = nullptr;
    QPushButton *btROMRead = nullptr;
    QWidget *mPanel1 = nullptr;
    QFrame *mPanel2 = nullptr;
    QToolButton *btRewind = nullptr, *btStop = nullptr, *btPlay = nullptr, *btFF = nullptr;
    QPushButton *btDevices = nullptr, *btPrint = nullptr, *btAdParams = nullptr, *btSets = nullptr;
    QTreeWidget *lvErr = nullptr;
    QPushButton *btErrClear = nullptr;
    QTimer *Timer1 = nullptr, *Timer2 = nullptr, *replotTimer_ = nullptr;
    int lastTab_ = 0;

    TfmROMRead *romDialog_ = nullptr;
    TfmAdParams *adParams_ = nullptr;
    TfmDevicesActivate *devices_ = nullptr;
    std::unique_ptr<DbMessageBoxes> dbMessages_;
    std::unique_ptr<DbExport> db_;
    std::unique_ptr<ReportHost> reportHost_;
    QPointer<HelpWindow> help_;
    RecordingReview *review_ = nullptr;
    LinkStatus *linkStatus_ = nullptr;
};

} // namespace kalverin
