// Kept apart: <asm/termbits.h> (struct termios2) clashes with <termios.h>.
#include "PtyLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kalverin::emu {

int ptyBaudRate(int masterFd)
{
    // On a pseudo-terminal master the mode ioctls reach the slave's
    // settings, so this reads the rate the tester set on its side.
    struct termios2 t {};
    if (ioctl(masterFd, TCGETS2, &t) != 0)
        return -1;
    return static_cast<int>(t.c_ospeed);
}

} // namespace kalverin::emu
