// The main window: top bar, the ECU, Parameters and Errors tabs, settings,
// language, live plots with recording and markers, and the fault view.
#pragma once

#include "Block.h"
#include "SharedFlags.h"
#include "StripParam.h"
#include "UiTexts.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalverin {

class EcuBackend;
class HelpWindow;
class PlotStrip;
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

// One value of a completed sweep: the entry of SelectedParams it belongs to.
struct SweepValue {
    int entry = 0;
    double value = 0.0;
    QString text;
};

// One row of the fault view.
struct FaultRow {
    int code = 0;
    int picture = -1;   // state picture 0..4, -1 none (joins the blinking rows)
    QString description;
    int counter = 0;
};

// Identification fields of the ECU tab.
enum class IdentField { Ecu, Engine, ACode, BoschN, GMN, Eprom };

class TFormMain : public QWidget {
    Q_OBJECT
public:
    // backend may be null (window without a link: connect attempts fail at
    // once).  The window does not own the backend.
    explicit TFormMain(EcuBackend *backend = nullptr, QWidget *parent = nullptr);
    ~TFormMain() override;

    void setBackend(EcuBackend *backend);

    // --- state other parts read or set -------------------------------------
    SharedFlags &flags() { return flags_; }
    const UiTexts &texts() const { return texts_; }
    QString interfaceLanguage() const { return language_; }
    void setInterfaceLanguage(const QString &lang) { language_ = lang; }
    int ecuTypeSetting() const { return ecuTypeSetting_; }
    void setEcuTypeSetting(int s) { ecuTypeSetting_ = s; }
    int detectedEcuType() const { return flags_.DetectedEcuType.load(); }
    bool isConnected() const { return connState_ == 1; }
    bool isVirtualConnection() const { return virtualConnected_; }
    QString epromFileBase() const { return epromFileBase_; }

    // --- language ------------------------------------------------------------
    void ChangeIFace();
    QString paramHint(int code) const;
    // Fault descriptions of the current language, supplied by the interpreter
    // side on every language change (code -> long text for the tips).
    void setFaultLongTexts(std::map<int, QString> texts) { faultLongTexts_ = std::move(texts); }

    // --- query list ------------------------------------------------------------
    void QListClear();
    void QListAdd(const TQueryRec &rec);
    void QListDelete(std::uint8_t code);
    void QueryPut();
    const std::vector<TQueryRec> &queryList() const { return queries_; }
    const std::vector<TQueryRec> &lastHandOver() const { return lastHandOver_; }
    int handOverCount() const { return handOverCount_; }

    // --- parameters and strips ------------------------------------------------
    void AddSelectedParam(int code);
    void clearSelectedParams();
    bool IsParamSelected(int code) const;
    const QList<StripParam> &selectedParams() const { return selected_; }
    QList<int> selectedCodes() const;
    PlotStrip *strip(int i) const { return strips_[static_cast<std::size_t>(i)]; }
    int sampleIndex() const { return sampleIndex_; }
    void setSampleIndex(int v) { sampleIndex_ = v; }
    void setAxisLabelsShown(bool on);
    void mPanel1Resize();
    // Sweep publication: value boxes, one point per value at SampleIndex,
    // windows moved by one; then SampleIndex + 1 when advance is true.
    void publishSweep(const QList<SweepValue> &values, bool advance);
    void replotDirtyStrips();
    static QString FormatParamsData(int code, int x, const PlotStrip *strip);
    void ShowMarkerData();
    void DrawMarkers(double x);

    // --- transport ---------------------------------------------------------------
    void btPlayClick();
    void btStopClick();
    void pressPlay();   // shows Play down and runs the Play action
    void pressStop();   // shows Stop down and runs the Stop action
    bool isPlayDown() const;
    bool isStopDown() const;

    // --- ECU tab and fault view (written by the interpreter side) ----------------
    void setIdentField(IdentField f, const QString &text);
    void pulseIndicator();
    void setFaultRows(const QList<FaultRow> &rows);
    void clearFaultRows();
    QString faultListText() const;   // rows as handed to the workshop database

    // EPROM dialog.
    TfmROMRead *romDialog() const { return romDialog_; }
    void setEpromProgress(int bytes);
    void setEpromComplete(const QByteArray &image);

    // Dialog hooks, wired by the dialogs when they exist.
    std::function<void()> paramSetDialog;   // shown modally inside btSetsClick
    std::function<void()> settingsDialog, adParamsDialog, devicesDialog, printReport;
    std::function<void(QObject *sender)> databaseExport;

    void openHelp(int topic);   // 0 = contents
    int helpTopicForCurrentPage() const;

signals:
    // For the interpreter side: a connect attempt starts (fault bytes last
    // shown are reset), Play reset ValueIndex, the selection changed.
    void connectStarting();
    void playStarted();
    void selectionChanged(const QList<int> &codes);
    void languageChanged(const QString &language);
    void epromDownloadStarted(int ecuType);

public slots:
    void btConnClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void FormCreate();
    void FormActivate();
    void applySettingsAtStart();
    void PageControl1Changing(int from, bool &allow);
    void PageControl1Change(int to);
    void onTabChanged(int index);
    void Timer1Timer();
    void Timer2Timer();
    void btRewindClick(QToolButton *sender);
    void btSetsClick();
    void btErrClearClick();
    void btROMReadClick();
    void setTransportDown(QToolButton *b);
    void onConnected(int ecuType, bool virtualEcu);
    void onNoConnection(const QString &reason);
    void onConnectionLost();
    void onWorkerError(const QString &message);
    void chartPress(PlotStrip *s, Qt::MouseButton b, double x);
    void chartMove(PlotStrip *s, double x);
    void chartRelease(PlotStrip *s);
    void updateVirtualBadge();
    void setConnGlyph(bool disconn);

    EcuBackend *backend_ = nullptr;
    SharedFlags flags_;
    UiTexts texts_;
    QString language_ = QStringLiteral("RUS");
    int ecuTypeSetting_ = 0;
    int connState_ = 0;   // 0 disconnected, 1 connected
    bool connecting_ = false;
    bool virtualConnected_ = false;
    bool closing_ = false;
    QString epromFileBase_;
    std::map<int, QString> faultLongTexts_;

    std::vector<TQueryRec> queries_;
    std::vector<TQueryRec> lastHandOver_;
    int handOverCount_ = 0;

    QList<StripParam> selected_;
    std::array<PlotStrip *, 7> strips_{};
    int sampleIndex_ = 51;
    bool dragging_ = false;

    // Controls.
    QFrame *Panel1 = nullptr;
    IndicatorShape *Shape1 = nullptr;
    QToolButton *btConn = nullptr, *btConfig = nullptr, *btHelp = nullptr, *btDB = nullptr;
    QLabel *lTitle1 = nullptr, *lTitle2 = nullptr, *lVirtual = nullptr;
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
    QPointer<HelpWindow> help_;
};

} // namespace kalverin
