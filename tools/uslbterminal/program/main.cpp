// Serves an emulated USLB terminal on a pseudo-terminal, for trying the serial
// line against it. Prints the terminal's device path, then answers until killed.
//   uslbterminal [card code]      (default 102, an I2C 2K card; 0 = no card)
#include "tools/uslbterminal/USLBTerminal.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char **argv) {
  TUSLBTerminal terminal;
  const int code = argc > 1 ? std::atoi(argv[1]) : 102;
  if (code < 0 || code > 255) {
    std::fprintf(stderr, "uslbterminal: card code out of range\n");
    return 2;
  }
  terminal.CardCode = quint8(code);
  terminal.State = code ? 100 : 10;
  terminal.ByteAddressing = code == 42;

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("uslbterminal");
    return 1;
  }
  termios raw{};
  if (tcgetattr(master, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
  }
  std::printf("%s\n", ptsname(master));
  std::fflush(stdout);

  char buffer[256];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0) {
      // No peer has the device open yet.
      usleep(50000);
      continue;
    }
    const QByteArray answer = terminal.Feed(QByteArray(buffer, int(n)));
    for (qsizetype done = 0; done < answer.size();) {
      const ssize_t w = write(master, answer.constData() + done, size_t(answer.size() - done));
      if (w <= 0)
        break;
      done += w;
    }
  }
}
