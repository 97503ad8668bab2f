// The master side of a pseudo-terminal pair, in packet mode, so that the
// emulator learns of the tester's purges (its stand-in for the wake-up).
#pragma once

#include <QString>

namespace kalverin::emu {

class PtyMaster {
public:
    PtyMaster() = default;
    ~PtyMaster();
    PtyMaster(const PtyMaster &) = delete;
    PtyMaster &operator=(const PtyMaster &) = delete;

    // Opens a new pair: master non-blocking, close-on-exec, packet mode;
    // the slave starts raw so nothing echoes before the tester sets it up.
    bool open(QString *error);
    void close();
    int fd() const { return fd_; }
    QString slavePath() const { return slavePath_; }

private:
    int fd_ = -1;
    QString slavePath_;
};

// The slave's bit rate as the tester set it, read on the master; -1 on error.
int ptyBaudRate(int masterFd);

} // namespace kalverin::emu
