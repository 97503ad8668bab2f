// Stands in for the main window in the dialog tests.  It keeps real state:
// the real query list and query container of the link (with a taker that
// plays the dialogue worker's batch takes), the real parameter selection of
// the interpreter, a real settings file in a temporary folder and the real
// port list.  Every call a dialog makes is also logged in order.
#pragma once

#include "Containers.h"
#include "DialogHost.h"
#include "Gala.h"
#include "ParamSelection.h"
#include "PortList.h"
#include "QueryCatalogue.h"
#include "QueryEdits.h"
#include "SharedFlags.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kalverin {

// The dialogue worker's side of the query container, driven by the test on
// its own thread: each take is one batch the worker would send.
class BatchTaker : public Worker {
protected:
    void body() override {}
};

class TestHost : public DialogHost {
public:
    TestHost()
    {
        settingsFile = dir.filePath(QStringLiteral("Kalverin.conf"));
        store = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    }

    // ---- state
    QTemporaryDir dir;
    QString settingsFile;
    std::unique_ptr<QSettings> store;
    Lang language = Lang::Russian;
    int changeIFaceCount = 0;
    int detected = EcuML41;
    int setting = SettingAuto;
    TQueryContainer container;
    QueryList list{container};
    int handOvers = 0;
    bool actuatorRunning = false;
    bool offPending = false;
    // The dialogue runs; lost: it ended without being asked to.
    bool link = true;
    bool lost = false;
    // The device the session would hold (the adapter check says "in use").
    QString heldPort;
    // The list edits as the session makes them: each hand-over counted.
    struct Edits final : QueryListEdits {
        explicit Edits(TestHost &h) : h_(h) {}
        void QListClear() override { h_.list.QListClear(); }
        void QListAdd(const TQueryRec &r) override { h_.list.QListAdd(r); }
        void QListDelete(std::uint8_t code) override { h_.list.QListDelete(code); }
        void handOver() override
        {
            h_.list.handOver();
            ++h_.handOvers;
            h_.log << QStringLiteral("handover");
        }
        TestHost &h_;
    } edits{*this};
    bool playing = false;
    ParamSelection selection;
    int sampleIndex = 1000;
    bool axisLabels = true;
    QList<bool> axisCalls;
    QList<int> helpTopics;
    // Ports listed besides the real ones (none when empty: the real list).
    QStringList fakePorts;
    bool useFakePorts = false;
    // Every call in order: "stop", "play", "rebuild:0,2", "layout",
    // "sample:51", "lang:ENG", "handover".
    QStringList log;

    // ---- DialogHost
    Lang interfaceLanguage() const override { return language; }
    void changeInterfaceLanguage(Lang lang) override
    {
        language = lang;
        ++changeIFaceCount;
        log << QStringLiteral("lang:") + settingFromLang(lang);
    }
    QSettings &settings() override { return *store; }
    int detectedEcuType() const override { return detected; }
    int ecuTypeSetting() const override { return setting; }
    void setEcuTypeSetting(int s) override { setting = s; }
    // The session's switch and actuator actions, over the same shared
    // edits the session makes.
    void startSwitchReading() override
    {
        queryedits::addSwitchQueries(edits, detected);
    }
    void stopSwitchReading() override
    {
        queryedits::removeSwitchQueries(edits, detected, selectedParamCodes());
    }
    bool actuatorOn(int item) override
    {
        actuatorRunning = queryedits::putActuatorQueries(edits, item, detected);
        return actuatorRunning;
    }
    void actuatorOff() override
    {
        queryedits::removeActuatorQueries(edits);
        actuatorRunning = false;
    }
    bool isActuatorOn() const override { return actuatorRunning; }
    bool isActuatorOffPending() const override { return offPending; }
    bool linkUp() const override { return link; }
    bool linkLost() const override { return lost; }
    bool portInUse(const QString &device) const override { return !heldPort.isEmpty() && device == heldPort; }
    bool isPlaying() const override { return playing; }
    void stopPlaying() override
    {
        playing = false;
        list.QListClear();
        list.QListAdd(qAck);
        list.handOver();
        log << QStringLiteral("stop");
    }
    void startPlaying() override
    {
        playing = true;
        log << QStringLiteral("play");
    }
    QList<int> selectedParamCodes() const override
    {
        QList<int> codes;
        for (const TParameter &p : selection.entries())
            codes << p.Code;
        return codes;
    }
    void rebuildSelectedParams(const QList<int> &codes) override
    {
        selection.clear();
        const auto &table = paramTable(language);
        QStringList text;
        for (int c : codes) {
            selection.add(table[static_cast<std::size_t>(c)]);
            text << QString::number(c);
        }
        log << QStringLiteral("rebuild:") + text.join(QLatin1Char(','));
    }
    void layoutStrips() override { log << QStringLiteral("layout"); }
    void resetSampleIndex() override
    {
        sampleIndex = 51;
        log << QStringLiteral("sample:51");
    }
    void setValueAxisLabelsVisible(bool visible) override
    {
        axisLabels = visible;
        axisCalls << visible;
    }
    QStringList portCaptions(const QString &typedPath) const override
    {
        QStringList out;
        if (useFakePorts) {
            out = fakePorts;
            if (!typedPath.isEmpty())
                out << typedPath;
            return out;
        }
        for (const PortEntry &e : buildPortList(typedPath))
            out << e.caption;
        return out;
    }
    void showHelpTopic(int topic) override { helpTopics << topic; }

    // ---- helpers for the tests
    // Selects these parameter codes as the window's start-up would.
    void select(const QList<int> &codes)
    {
        selection.clear();
        const auto &table = paramTable(language);
        for (int c : codes)
            selection.add(table[static_cast<std::size_t>(c)]);
    }
    // Codes of the query list, in order.
    QList<int> listCodes() const
    {
        QList<int> codes;
        for (int i = 0; i < list.size(); ++i)
            codes << list.at(i).code;
        return codes;
    }
    // Puts these templates in the list and hands it over, as a feature of
    // the window would have.
    void prime(const QList<const TQueryRec *> &queries)
    {
        list.QListClear();
        for (const TQueryRec *q : queries)
            list.QListAdd(*q);
        list.handOver();
    }
    // One batch the dialogue worker takes: the codes it would send, in
    // order.  Empty when nothing is pending.
    QList<int> takeBatch()
    {
        QList<int> sent;
        if (container.batchSize() == 0)
            return sent;
        PendingList pending;
        container.QueryTake(taker, pending, 0);
        for (const QueryRef &r : pending)
            sent << container.snapshot(r).code;
        return sent;
    }
    // Every block the worker sends over n batches.
    QList<int> takeBatches(int n)
    {
        QList<int> all;
        for (int i = 0; i < n; ++i)
            all += takeBatch();
        return all;
    }

    BatchTaker taker;
};

} // namespace kalverin
