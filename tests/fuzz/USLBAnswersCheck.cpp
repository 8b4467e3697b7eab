// The answers and event frames of a USLB terminal, whatever it sends: each
// command ends (the clock runs out on a terminal that falls silent), a command
// that succeeds hands over exactly what it asked for, and event frames are
// taken one by one.
#include "FuzzChecks.h"

#include "readers/uslb/USLBProtocol.h"
#include "tests/support/FakeClock.h"

#include <array>

namespace {

// A line to a terminal that answers each request with the next of its answers.
class TScriptedTerminal : public IUSLBChannel {
public:
  QList<QByteArray> Answers;
  QByteArray Received;
  bool Open = true;

  bool IsOpen() override { return Open; }
  void SetOpen(bool value) override { Open = value; }
  int RxWaiting() override { return int(Received.size() - m_ReadAt); }
  int TxWaiting() override { return 0; }
  bool ReadChar(quint8 &value) override {
    if (m_ReadAt >= Received.size())
      return false;
    value = quint8(Received[m_ReadAt++]);
    return true;
  }
  void Write(const QByteArray &request) override { Deliver(request); }
  void LogError(int, const QString &, const QString &) override {}

  // The answer to the request arrives (empty: unasked).
  void Deliver(const QByteArray &request = {}) {
    if (const auto answer = qxfuzz::Respond(request))
      Received += *answer;
    else if (!Answers.isEmpty())
      Received += Answers.takeFirst();
  }

private:
  qsizetype m_ReadAt = 0;
};

QString Expect(bool promise, const char *what) {
  return promise ? QString() : QString::fromLatin1(what);
}

} // namespace

// The first byte chooses the chip (odd: SLE 4442); of the parts after it the
// first arrives before any request, each further one answers one request.
QString CheckUSLBAnswers(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    qxtest::FakeClock clock;
    TScriptedTerminal terminal;
    terminal.Answers = qxfuzz::Parts(bytes.mid(1));
    terminal.Deliver();
    TUSLBProtocol protocol;
    protocol.SetChannel(TUSLBProtocol::InterfaceSerial, &terminal);
    protocol.SetChannel(TUSLBProtocol::InterfaceD2XX, &terminal);
    int events = 0;
    protocol.OnCard = [&](int) { ++events; };
    const bool sle = !bytes.isEmpty() && quint8(bytes[0]) % 2 == 1;
    protocol.SetCardType(sle ? TSmartCardType::SCT_SLE_4442 : TSmartCardType::SCT_I2C_2K);

    QStringList faults;
    protocol.HandleCardEvent();
    TUSLBCardStatus status;
    protocol.GetStatus(status);
    TUSLBReaderInfo info;
    protocol.GetReaderInfo(info);
    QByteArray block;
    if (protocol.ReadBlock(3, 16, block) == 0)
      faults << Expect(block.size() == 17 && block[0] == 16,
                       "a block read hands over another count of bytes");
    QByteArray data;
    if (protocol.ReadData(10, 150, data) == 0)
      faults << Expect(data.size() == 150, "a long read hands over another count of bytes");
    std::array<bool, 32> flags{};
    protocol.ReadProtection(flags);
    quint8 counter = 0;
    protocol.ReadErrorCounter(counter);
    protocol.WriteData(7, QByteArray(130, 'x'));
    protocol.PresentPIN(3, 1, 2, 3);
    terminal.Deliver();
    protocol.HandleCardEvent();
    for (const QString &fault : faults)
      if (!fault.isEmpty())
        return fault;
    return QString();
  });
}
