// Kept apart: <asm/termbits.h> (struct termios2) clashes with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kalverin {

int readBackBaud(int fd)
{
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return -1;
    return static_cast<int>(t.c_ospeed);
}

} // namespace kalverin
