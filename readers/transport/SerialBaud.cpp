// termios2 is kept apart: its header cannot share a unit with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomBaudrate(int fd, int baudrate) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0)
    return false;
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  tio.c_ispeed = static_cast<speed_t>(baudrate);
  tio.c_ospeed = static_cast<speed_t>(baudrate);
  return ioctl(fd, TCSETS2, &tio) == 0;
}
