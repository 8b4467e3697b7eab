// Serves an emulated USLB terminal on a pseudo-terminal, for trying the serial
// line against it. Prints the terminal's device path, then answers until its
// standard input ends or says "quit".
//   uslbterminal [--baud RATE] [CARD CODE]
// RATE models the line (default 0: bytes move at memory speed); CARD CODE puts
// a blank card in at start (0: none, the default). Commands, one a line, each
// answered "ok" once done:
//   insert CODE   put a blank card of that chip code in (42 SLE 4442, 102 I2C 2K, ...)
//   remove        pull the card
//   reinsert      put the card pulled last back in
//   silent        stop answering
//   answer        answer again
//   stats         print "bytes RECEIVED SENT" (bytes that crossed the line)
//   quit
#include "tools/uslbterminal/USLBPtyServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: uslbterminal [--baud RATE] [CARD CODE]\n");
  return 2;
}

bool ParseCode(const std::string &text, int &code) {
  char *end = nullptr;
  code = int(std::strtol(text.c_str(), &end, 10));
  return !text.empty() && *end == '\0' && code >= 0 && code <= 255;
}

} // namespace

int main(int argc, char **argv) {
  int baud = 0;
  int code = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
      baud = std::atoi(argv[++i]);
      if (baud < 0)
        return Usage();
    } else if (!ParseCode(argv[i], code)) {
      return Usage();
    }
  }
  TUSLBPtyServer server(baud);
  QString error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "uslbterminal: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  if (code)
    server.InsertCard(quint8(code));
  std::printf("%s\n", server.SlaveName().toLocal8Bit().constData());
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    if (command == "quit")
      break;
    if (command == "insert" && ParseCode(argument, code))
      server.InsertCard(quint8(code));
    else if (command == "remove")
      server.RemoveCard();
    else if (command == "reinsert")
      server.ReinsertCard();
    else if (command == "silent" || command == "answer")
      server.SetSilent(command == "silent");
    else if (command == "stats")
      std::printf("bytes %llu %llu\n", static_cast<unsigned long long>(server.BytesReceived()),
                  static_cast<unsigned long long>(server.BytesSent()));
    else if (!command.empty()) {
      std::printf("unknown command\n");
      std::fflush(stdout);
      continue;
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  return 0;
}
