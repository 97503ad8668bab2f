// What the window needs of the ECU link and the interpreter.  The window
// talks only to this interface; LinkBackend is the real one (link, virtual
// ECUs and interpreter); tests of the window alone run without a backend.
#pragma once

#include "Block.h"

#include <QObject>
#include <QString>

#include <vector>

namespace kalverin {

class EcuBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~EcuBackend() override = default;

    // Starts a connect attempt on the port list entry comPort with the ECU
    // type setting (0 ML4.1, 1 M1.5, 2 Auto).  The timed steps run on a
    // worker; the result arrives as connected() or noConnection().
    virtual void startConnect(int comPort, int ecuTypeSetting) = 0;
    // Asks the dialogue to end; connectionLost() follows.
    virtual void disconnectFromEcu() = 0;
    // Hands a copy of the window's query list to the dialogue.
    virtual void handOver(const std::vector<TQueryRec> &list) = 0;
    // Ends every worker and waits for them (window close).
    virtual void shutdown() = 0;

signals:
    void connected(int ecuType, bool virtualEcu);
    void noConnection(const QString &reason);
    void connectionLost();
    void workerError(const QString &message);
};

} // namespace kalverin
