// The main window: a view over one diagnostic session.  It composes the
// top bar and the ECU, Parameters and Errors pages, keeps the settings and
// the language, implements what the dialogs and the report ask of the
// window, and turns the session's reports into what the pages show.
#pragma once

#include "AppSettings.h"
#include "DialogHost.h"
#include "EcuPage.h"
#include "FaultPage.h"
#include "ParamsPage.h"
#include "PortCatalogue.h"
#include "Report.h"
#include "Session.h"
#include "TopBar.h"
#include "UiTexts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QTabWidget;

namespace kalverin {

class ChecksPage;
class DbExport;
class DbMessageBoxes;
class HelpWindow;
class LinkStatus;
class RecordingReview;
class PlotStrip;
class TfmAdParams;
class TfmDevicesActivate;
class TfmROMRead;

class TFormMain : public QWidget, public DialogHost {
    Q_OBJECT
public:
    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // Makes the endpoint for a port-list entry; tests may replace it (for
    // example to keep a handle on the virtual ECU's emulator).
    using EndpointChooser = std::function<PortEndpointFactory(int comPort, bool *isVirtual, QString *error)>;
    void setEndpointChooser(EndpointChooser c) { chooser_ = std::move(c); }

    Session &session() { return *session_; }

    // ---- DialogHost ----------------------------------------------------------
    Lang interfaceLanguage() const override { return language_; }
    void changeInterfaceLanguage(Lang lang) override;
    QSettings &settings() override { return reg_.raw(); }
    int detectedEcuType() const override { return session_->detectedEcuType(); }
    int ecuTypeSetting() const override { return ecuTypeSetting_; }
    void setEcuTypeSetting(int s) override;
    void startSwitchReading() override { session_->startSwitchReading(); }
    void stopSwitchReading() override { session_->stopSwitchReading(); }
    bool actuatorOn(int item) override { return session_->actuatorOn(item); }
    void actuatorOff() override { session_->actuatorOff(); }
    bool isActuatorOn() const override { return session_->isActuatorOn(); }
    bool isActuatorOffPending() const override { return session_->isActuatorOffPending(); }
    bool linkUp() const override { return session_->isConnected() && session_->dialogueRunning(); }
    bool linkLost() const override { return linkLost_; }
    bool isPlaying() const override { return isPlayDown(); }
    void stopPlaying() override { pressStop(); }
    void startPlaying() override { pressPlay(); }
    QList<int> selectedParamCodes() const override { return session_->selectedParamCodes(); }
    void rebuildSelectedParams(const QList<int> &codes) override { params_->rebuildSelectedParams(codes); }
    void layoutStrips() override { mPanel1Resize(); }
    void resetSampleIndex() override { session_->resetSampleIndex(); }
    void setValueAxisLabelsVisible(bool visible) override { params_->setValueAxisLabelsVisible(visible); }
    QStringList portCaptions(const QString &typedPath) const override;
    bool portInUse(const QString &device) const override { return session_->holdsDevice(device); }
    void showHelpTopic(int topic) override { openHelp(topic); }

    // ---- what the report needs (see reportHost()) ----------------------------
    bool isPlayDown() const { return params_->isPlayDown(); }
    bool isStopDown() const { return params_->isStopDown(); }
    void setPlayDown() { params_->setPlayDown(); }
    void setStopDown() { params_->setStopDown(); }
    ReportStrip reportStrip(int k) const { return params_->reportStrip(k); }
    ReportHost &reportHost() { return *reportHost_; }
    int selectedCount() const { return session_->selectedCount(); }

    // ---- state other parts read ----------------------------------------------
    const UiTexts &texts() const { return texts_; }
    bool isConnected() const { return session_->isConnected(); }
    bool isVirtualConnection() const { return session_->isVirtualConnection(); }
    // The identification, faults and values shown come from a virtual ECU
    // (kept after the connection ends, until the next one).
    bool shownDataVirtual() const { return shownVirtual_; }
    // "ML4.1, 8861 baud" / "M1.5, 9600 baud" for the top bar.
    static QString ecuTypeCaption(int ecuType, const UiTexts &texts) { return kalverin::ecuTypeCaption(ecuType, texts); }
    QString epromFileBase() const { return session_->epromFileBase(); }
    IdentTexts identTexts() const { return ecuPage_->identTexts(); }
    // Erase follows the link and the review (a file has no ECU to erase).
    void updateEraseEnabled();
    // The top bar's link state (a reviewed virtual recording keeps its mark).
    void updateLinkState();
    // The link was lost (not ended by the user); shown until the next one.
    bool linkLostShown() const { return linkLost_; }

    // ---- the pages ---------------------------------------------------------------
    TopBar *topBar() const { return topBar_; }
    EcuPage *ecuPage() const { return ecuPage_; }
    ParamsPage *paramsPage() const { return params_; }
    FaultPage *faultPage() const { return faultPage_; }
    RecordingReview *recordingReview() const { return review_; }
    LinkStatus *linkStatus() const { return linkStatus_; }

    // ---- language --------------------------------------------------------------
    void ChangeIFace();
    // Every text of the window and its pages in the current language.
    void retranslate();
    QString paramHint(int code) const;

    // ---- query list --------------------------------------------------------------
    // Copies of the entries of the query list, in order.
    std::vector<TQueryRec> queryListCopy() const { return session_->queryListCopy(); }

    // ---- parameters and strips -----------------------------------------------------
    void AddSelectedParam(int code) { params_->addSelectedParam(code); }
    bool IsParamSelected(int code) const { return session_->isParamSelected(code); }
    PlotStrip *plotStrip(int i) const { return params_->plotStrip(i); }
    int sampleIndex() const { return session_->sampleIndex(); }
    void mPanel1Resize() { params_->layoutStrips(); }
    // Sweep publication on the window thread, as one step.
    // One published sweep: the strips, then the recording kept for saving.
    void applySweep(const Sweep &sweep);
    void replotDirtyStrips() { params_->replotDirtyStrips(); }
    static QString FormatParamsData(int code, int x, const PlotStrip *strip)
    {
        return ParamsPage::FormatParamsData(code, x, strip);
    }
    void ShowMarkerData() { params_->ShowMarkerData(); }
    void DrawMarkers(double x) { params_->DrawMarkers(x); }

    // ---- transport -------------------------------------------------------------------
    void btPlayClick() { params_->btPlayClick(); }
    void btStopClick() { params_->btStopClick(); }
    void pressPlay() { params_->pressPlay(); }   // Play shown down, then the Play action
    void pressStop() { params_->pressStop(); }   // Stop shown down, then the Stop action

    // ---- ECU tab and fault view ----------------------------------------------------------
    void setFaultRows(const QList<FaultRow> &rows) { faultPage_->setFaultRows(rows); }
    QString faultListText() const { return faultPage_->faultListText(); }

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
    // Ends the session (actuator off and confirmed, port closed) and keeps
    // the settings; every way out comes here, the close included.  Safe to
    // call more than once.
    void shutdown();
    // The desktop's session ends (logoff, shutdown): the ECU session ends
    // safely and the settings are written, the window stays.
    void desktopSessionEnding();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void FormCreate();
    void PageControl1Changing(int from, bool &allow);
    void PageControl1Change(int to);
    void onTabChanged(int index);
    void btErrClearClick();
    void btROMReadClick();
    void btDBClick(QObject *sender);
    QList<int> ml41Reselection();
    void onConnected(int ecuType);
    void onNoConnection(const QString &reason);
    void onConnectionLost();
    void onWorkerError(const QString &message);

    void clearSessionViews();
    void returnHelpToWindow();
    PortChoice chooseEndpoint(int comPort, const QString &portPath) const;

    AppSettings reg_;
    std::unique_ptr<Session> session_;
    EndpointChooser chooser_;

    UiTexts texts_;
    Lang language_ = Lang::Russian;
    QString languageSetting_ = QStringLiteral("RUS");   // the "IFace" word, written back on close
    int ecuTypeSetting_ = SettingML41;
    bool shownVirtual_ = false;
    bool linkUp_ = false;     // connected, as the window last heard
    bool linkLost_ = false;   // an established connection ended; shown until the next one
    bool closing_ = false;
    bool shutDown_ = false;
    bool userDisconnect_ = false;   // the user asked for the end of the link
    bool firstShown_ = false;

    TopBar *topBar_ = nullptr;
    QTabWidget *PageControl1 = nullptr;
    EcuPage *ecuPage_ = nullptr;
    ParamsPage *params_ = nullptr;
    FaultPage *faultPage_ = nullptr;
    ChecksPage *checksPage_ = nullptr;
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
