// The answers of a storage card behind a PC/SC reader, whatever they are:
// every operation ends, and one that succeeds hands over exactly what it asked
// for. Through the storage-card operations with raw responses, and through
// the reader with the card's ATR, its UID and chunked reads.
#include "FuzzChecks.h"

#include "platform/syncapi/SyncCardApi.h"
#include "readers/omnikey/OKReaders.h"
#include "tests/readers/transport/fake/FakePcscApi.h"

namespace {

// A card channel that answers each command with the next response (an empty
// one fails the transmission).
class TScriptedChannel : public syncapi::ICardChannel {
public:
  explicit TScriptedChannel(QList<QByteArray> responses) : m_Responses(std::move(responses)) {}
  uint32_t Transmit(const QByteArray &command, QByteArray &response) override {
    if (const auto answer = qxfuzz::Respond(command))
      response = *answer;
    else
      response = m_Responses.isEmpty() ? QByteArray() : m_Responses.takeFirst();
    return response.isEmpty() ? uint32_t(SCARD_W_REMOVED_CARD) : 0;
  }

private:
  QList<QByteArray> m_Responses;
};

QString Expect(bool promise, const char *what) {
  return promise ? QString() : QString::fromLatin1(what);
}

// An I2C memory of 2 KB.
constexpr uint8_t I2CCode = 17;

QString CheckOperations(const QList<QByteArray> &responses) {
  TScriptedChannel channel(responses);
  syncapi::SyncCardApi api(channel);
  QStringList faults;
  QByteArray data;
  if (api.SCard2WBPReadData(200, data, 40) == 0)
    faults << Expect(data.size() == 200, "a 2-wire read hands over another count of bytes");
  QByteArray flags;
  if (api.SCard2WBPReadProtectionMemory(flags) == 0)
    faults << Expect(flags.size() == 4, "the protection memory is not 4 bytes");
  uint8_t counter = 0;
  api.SCard2WBPReadErrorCounter(counter);
  api.SCard2WBPPresentPIN(QByteArray("\x01\x02\x03", 3));
  api.SCard2WBPWriteData(QByteArray(70, 'x'), 10);
  if (api.SCardI2CInit(I2CCode) == 0 && api.SCardI2CReadData(data, 5, 200) == 0)
    faults << Expect(data.size() == 200, "an I2C read hands over another count of bytes");
  api.SCardI2CWriteData(QByteArray(40, 'y'), 3);
  QByteArray uid;
  if (api.SCardCLGetUID(uid) == 0)
    faults << Expect(!uid.isEmpty() && uid.size() <= 15, "a UID of no or too many bytes");
  if (api.SCardCLMifareStdAuthent(4, 0x60, 0, 0, QByteArray(6, '\xFF')) == 0 &&
      api.SCardCLMifareStdRead(4, data) == 0)
    faults << Expect(data.size() == 16, "a Mifare block is not 16 bytes");
  api.SCardCLMifareStdWrite(5, QByteArray(16, 'z'));
  for (const QString &fault : faults)
    if (!fault.isEmpty())
      return fault;
  return QString();
}

// A card with the ATR given, answering each command with the next response:
// its data, then the status word from its last two bytes.
class TScriptedCard : public virtualcard::VirtualCard {
public:
  TScriptedCard(QByteArray atr, QList<QByteArray> responses)
      : m_Atr(std::move(atr)), m_Responses(std::move(responses)) {}
  QByteArray Atr() const override { return m_Atr; }
  void Reset() override {}

protected:
  virtualcard::ResponseApdu Process(const virtualcard::CommandApdu &command) override {
    QByteArray response;
    if (const auto answer = qxfuzz::Respond(command.Encode()))
      response = *answer;
    else
      response = m_Responses.isEmpty() ? QByteArray("\x6F\x00", 2) : m_Responses.takeFirst();
    if (response.size() < 2)
      return Status(virtualcard::Sw::Success);
    return {response.chopped(2),
            uint16_t(quint8(response[response.size() - 2]) << 8 | quint8(response.back()))};
  }

private:
  QByteArray m_Atr;
  QList<QByteArray> m_Responses;
};

// A one-byte ATR part picks one of the ATRs the reader knows.
QByteArray Atr(const QByteArray &part) {
  if (part.size() != 1)
    return part;
  const QByteArray known[] = {TOKCardReader::AtrSLE4442, TOKCardReader::AtrI2C, TOKCardReader::AtrMifare1K,
                              TOKCardReader::AtrMifare4K};
  return known[quint8(part[0]) % 4];
}

QString CheckReader(QList<QByteArray> parts) {
  const QString name = QStringLiteral("OMNIKEY CardMan 5x21-CL 0");
  auto pcsc = std::make_shared<pcscfake::FakePcscApi>();
  pcsc->AddReader(name);
  const auto answer = qxfuzz::Respond(QByteArray());
  TScriptedCard card(answer ? *answer : Atr(parts.isEmpty() ? QByteArray() : parts.takeFirst()), parts);
  pcsc->Insert(name, card);
  auto reader = QXCreate<TOKCardReader>(pcsc);
  reader->SetAcousticEvents(false);
  TPCSCConnector &connector = reader->PCSCReader();
  if (!connector.UpdateReaderList())
    return QString();
  connector.SetUseReaderNum(0);
  if (reader->Activate() != 0 || !reader->GetCardActive())
    return QString();
  QStringList faults;
  const TSmartCardType type = reader->GetSmartCardType();
  QByteArray data;
  if (reader->ReadData(16, 100, data) == 0 && type != TSmartCardType::SCT_CL_MIFARE_1K &&
      type != TSmartCardType::SCT_CL_MIFARE_4K)
    faults << Expect(data.size() == 100, "a chunked read hands over another count of bytes");
  QByteArray uid;
  if (reader->GetUID(uid) == 0)
    faults << Expect(!uid.isEmpty() && uid.size() <= 15, "a UID of no or too many bytes");
  TProtectionFlags flags;
  reader->ReadProtection(flags);
  quint8 counter = 0;
  reader->ReadErrorCounter(counter);
  reader->WriteData(20, QByteArray(16, 'w'));
  pcsc->Remove(name);
  reader->Deactivate();
  for (const QString &fault : faults)
    if (!fault.isEmpty())
      return fault;
  return QString();
}

} // namespace

// The first byte chooses: even raw responses to the storage-card operations,
// odd a card in the reader (the first part its ATR, then its responses).
QString CheckPCSCAnswers(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    if (bytes.isEmpty())
      return QString();
    const QList<QByteArray> parts = qxfuzz::Parts(bytes.mid(1));
    return quint8(bytes[0]) % 2 == 0 ? CheckOperations(parts) : CheckReader(parts);
  });
}
