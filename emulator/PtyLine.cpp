#include "PtyLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kalverin::emu {

PtyMaster::~PtyMaster() { close(); }

void PtyMaster::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    slavePath_.clear();
}

bool PtyMaster::open(QString *error)
{
    close();
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        close();
        return false;
    };
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return fail("posix_openpt");
    if (::grantpt(fd_) != 0)
        return fail("grantpt");
    if (::unlockpt(fd_) != 0)
        return fail("unlockpt");
    char name[128] = {};
    if (::ptsname_r(fd_, name, sizeof name) != 0)
        return fail("ptsname_r");
    int on = 1;
    if (::ioctl(fd_, TIOCPKT, &on) != 0)
        return fail("TIOCPKT");
    // Mode settings on the master apply to the slave.
    struct termios t {};
    if (::tcgetattr(fd_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    slavePath_ = QString::fromLocal8Bit(name);
    return true;
}

} // namespace kalverin::emu
