// Reads and writes whole cards through the USLB reader over a pseudo-terminal
// whose terminal models a 19200-baud line, and prints the time next to the
// line-rate time of the bytes that crossed the line (requests with their
// checksums, and answers) and the ratio of the two. Run by hand, not by ctest:
//   bench_uslb [ROUNDS]
#include "library/core/QXLibraryServices.h"
#include "readers/uslb/QXUSLB.h"
#include "tools/uslbterminal/USLBPtyServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Baudrate = 19200;
constexpr int BitsPerByte = 10;
constexpr int TerminalPort = 1;
// A long transfer goes in frames of 64 bytes, with a pause of 10 ms after each.
constexpr int FrameBytes = USLB_MAX_BLOCK;
constexpr int FramePauseMs = 10;

void Check(bool ok, const char *what) {
  if (!ok)
    throw std::runtime_error(what);
}

bool ProcessEventsUntil(const std::function<bool()> &done) {
  QDeadlineTimer deadline(20000);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

class OnePort : public ISerialPortList {
public:
  explicit OnePort(QString device) : m_Device(std::move(device)) {}
  QString DeviceName(int port) const override { return port == TerminalPort ? m_Device : QString(); }
  TFTDIPort FTDIInfo(int) const override { return {}; }

private:
  QString m_Device;
};

struct Card {
  const char *Name;
  quint8 Code;
};

struct Figures {
  qint64 Ns = 0;
  uint64_t Bytes = 0;
};

// The median round, with the bytes that crossed the line in it.
Figures Measure(TUSLBPtyServer &server, int rounds, const std::function<void()> &transfer) {
  std::vector<Figures> all;
  for (int round = 0; round < rounds; ++round) {
    const uint64_t before = server.BytesReceived() + server.BytesSent();
    QElapsedTimer timer;
    timer.start();
    transfer();
    all.push_back({timer.nsecsElapsed(), server.BytesReceived() + server.BytesSent() - before});
  }
  std::sort(all.begin(), all.end(), [](const Figures &a, const Figures &b) { return a.Ns < b.Ns; });
  return all[all.size() / 2];
}

// The time, the line-rate time and their ratio; then where the rest went: the
// pause the reader makes after each frame, and all else (turnarounds).
void Print(const char *card, const char *what, int size, const Figures &figures) {
  const double ms = double(figures.Ns) / 1e6;
  const double lineMs = double(figures.Bytes) * BitsPerByte * 1000.0 / Baudrate;
  const int frames = (size + FrameBytes - 1) / FrameBytes;
  const double pausesMs = double(frames) * FramePauseMs;
  std::printf("%-14s %-5s %6d bytes  %9.1f ms  line %6llu bytes %9.1f ms  ratio %.3f"
              "  (pauses %d x %d ms = %.1f ms, rest %.1f ms)\n",
              card, what, size, ms, static_cast<unsigned long long>(figures.Bytes), lineMs, ms / lineMs,
              frames, FramePauseMs, pausesMs, ms - lineMs - pausesMs);
}

int Run(int rounds) {
  TUSLBPtyServer server(Baudrate);
  QString error;
  Check(server.Start(error), "pseudo-terminal");
  TUSLB reader(std::make_shared<OnePort>(server.SlaveName()));
  reader.SetAcousticEvents(false);
  int inserted = 0;
  reader.OnCardInserted = [&](TObject *) { ++inserted; };
  TUSLBSettings settings;
  settings.Interface = TUSLBProtocol::InterfaceSerial;
  settings.Port = TerminalPort;
  settings.Baudrate = Baudrate;
  reader.Assign(&settings);
  Check(reader.Activate() == 0, "terminal opened");

  std::printf("USLB reader over a pseudo-terminal at %d baud (%d bits a byte), median of %d\n", Baudrate,
              BitsPerByte, rounds);
  for (const Card card : {Card{"SLE 4442", 42}, Card{"I2C 256 Kbit", 156}}) {
    const int before = inserted;
    server.InsertCard(card.Code);
    Check(ProcessEventsUntil([&] { return inserted > before; }), "card inserted");
    const int size = reader.GetMemorySize();
    Check(size > 0, "card size");
    QByteArray image;
    const Figures read =
        Measure(server, rounds, [&] { Check(reader.ReadData(0, size, image) == 0, "read"); });
    Check(image.size() == size, "whole card read");
    for (int i = 0; i < size; ++i)
      image[i] = char(i * 13 + 5);
    const Figures write = Measure(server, rounds, [&] { Check(reader.WriteData(0, image) == 0, "write"); });
    QByteArray back;
    Check(reader.ReadData(0, size, back) == 0 && back == image, "written image read back");
    Print(card.Name, "read", size, read);
    Print(card.Name, "write", size, write);
    server.RemoveCard();
  }
  reader.Deactivate();
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const TQXLibraryServices services;
  const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
  try {
    return Run(rounds);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "bench_uslb: failed: %s\n", error.what());
    return 1;
  }
}
