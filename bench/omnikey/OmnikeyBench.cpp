// Reads and then writes a whole Mifare Classic 4K image through the card
// manager, the Omnikey reader and pcscd, and once more through the reader
// alone with one authentication per sector; counts the APDUs of each against
// the least a client needs (one authentication per sector and key, one command
// per block) and times them against a bare PC/SC client that replays the same
// APDUs.
//
// scripts/bench-omnikey [rounds] runs it. By hand, it needs the private pcscd
// with the virtual reader:
//   d=$(mktemp -d) && scripts/pcscd-start "$d" && . "$d/env"
//   build/bench/omnikey/bench_omnikey [rounds]
//   scripts/pcscd-stop "$d"
#include "cards/manager/QXCardManager.h"
#include "cards/model/CommonCards.h"
#include "cards/model/MifareCard.h"
#include "readers/omnikey/OKReaders.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VpcdConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using virtualcard::VirtualMifareCard;

namespace {

constexpr int Sectors = 40;
constexpr int Blocks = 256;
constexpr int BlockSize = 16;
const QByteArray Uid = QByteArray::fromHex("04C0FFEE");
// Data blocks read and written with key A or B; keys written with key B.
const QByteArray AccessBits = QByteArray::fromHex("7F078869");

int FirstBlock(int sector) {
  return sector < 32 ? 4 * sector : 128 + 16 * (sector - 32);
}
int BlocksIn(int sector) {
  return sector < 32 ? 4 : 16;
}
bool Writable(int block) {
  return block != 0 && VirtualMifareCard::TrailerOfSector(VirtualMifareCard::SectorOfBlock(block)) != block;
}

// Every command APDU sent through a channel of the wrapped PC/SC binding.
class RecordingPcscApi : public pcsc::IPcscApi {
public:
  explicit RecordingPcscApi(std::shared_ptr<pcsc::IPcscApi> inner) : m_Inner(std::move(inner)) {}

  std::vector<QByteArray> Commands;

  LONG EstablishContext(SCARDCONTEXT &context) override { return m_Inner->EstablishContext(context); }
  LONG ReleaseContext(SCARDCONTEXT context) override { return m_Inner->ReleaseContext(context); }
  LONG IsValidContext(SCARDCONTEXT context) override { return m_Inner->IsValidContext(context); }
  LONG ListReaders(SCARDCONTEXT context, QStringList &readers) override {
    return m_Inner->ListReaders(context, readers);
  }
  LONG GetStatusChange(SCARDCONTEXT context, DWORD timeout, const QString &reader, DWORD currentState,
                       DWORD &eventState) override {
    return m_Inner->GetStatusChange(context, timeout, reader, currentState, eventState);
  }
  LONG Cancel(SCARDCONTEXT context) override { return m_Inner->Cancel(context); }
  LONG Connect(SCARDCONTEXT context, const QString &reader, DWORD shareMode, DWORD preferredProtocols,
               SCARDHANDLE &card, DWORD &activeProtocol) override {
    return m_Inner->Connect(context, reader, shareMode, preferredProtocols, card, activeProtocol);
  }
  LONG Disconnect(SCARDHANDLE card, DWORD disposition) override {
    return m_Inner->Disconnect(card, disposition);
  }
  LONG Status(SCARDHANDLE card, DWORD &state, DWORD &protocol, QByteArray &atr) override {
    return m_Inner->Status(card, state, protocol, atr);
  }
  LONG GetAttrib(SCARDHANDLE card, DWORD attribute, qsizetype maxLength, QByteArray &value) override {
    return m_Inner->GetAttrib(card, attribute, maxLength, value);
  }
  std::unique_ptr<syncapi::ICardChannel> OpenChannel(SCARDHANDLE card, DWORD protocol) override {
    return std::make_unique<Channel>(m_Inner->OpenChannel(card, protocol), Commands);
  }

private:
  class Channel : public syncapi::ICardChannel {
  public:
    Channel(std::unique_ptr<syncapi::ICardChannel> inner, std::vector<QByteArray> &log)
        : m_Inner(std::move(inner)), m_Log(log) {}
    uint32_t Transmit(const QByteArray &command, QByteArray &response) override {
      m_Log.push_back(command);
      return m_Inner->Transmit(command, response);
    }

  private:
    std::unique_ptr<syncapi::ICardChannel> m_Inner;
    std::vector<QByteArray> &m_Log;
  };

  std::shared_ptr<pcsc::IPcscApi> m_Inner;
};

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

QByteArray KeyBytes(const TMifareKey &key) {
  return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
}

// Keys A and B of each sector for a card of the class with the chip's UID.
struct SectorKeys {
  QByteArray A[Sectors];
  QByteArray B[Sectors];
};

SectorKeys ClassKeys() {
  SectorKeys keys;
  auto card = QXCreate<TNordivMFCard>(TSmartCardType::SCT_CL_MIFARE_4K);
  card->SetChipID(QString::fromLatin1(Uid));
  for (int sector = 0; sector < Sectors; ++sector) {
    const int trailer = VirtualMifareCard::TrailerOfSector(sector);
    const auto *area = dynamic_cast<TMifareWorkSpace *>(card->GetWorkSpace(trailer));
    Check(area != nullptr, "Mifare area");
    keys.A[sector] = KeyBytes(area->GetKeyA(0));
    keys.B[sector] = KeyBytes(area->GetKeyB(0));
  }
  return keys;
}

QByteArray ReadImage(TOKCardReader &reader, const SectorKeys &keys) {
  QByteArray image;
  for (int sector = 0; sector < Sectors; ++sector) {
    Check(reader.VerifyKey(TMifareKeyKind::KeyA, quint8(FirstBlock(sector)), keys.A[sector]) == 0,
          "authentication for reading");
    for (int block = FirstBlock(sector); block < FirstBlock(sector) + BlocksIn(sector); ++block) {
      QByteArray data;
      Check(reader.ReadData(quint16(block), BlockSize, data) == 0, "block read");
      image += data;
    }
  }
  return image;
}

void WriteImage(TOKCardReader &reader, const SectorKeys &keys, const QByteArray &image) {
  for (int sector = 0; sector < Sectors; ++sector) {
    Check(reader.VerifyKey(TMifareKeyKind::KeyB, quint8(FirstBlock(sector)), keys.B[sector]) == 0,
          "authentication for writing");
    for (int block = FirstBlock(sector); block < FirstBlock(sector) + BlocksIn(sector); ++block)
      if (Writable(block))
        Check(reader.WriteData(quint16(block), image.mid(block * BlockSize, BlockSize)) == 0, "block write");
  }
}

// The bare client: one connection, the recorded APDUs sent one after the other.
class BareClient {
public:
  explicit BareClient(const QString &reader) {
    Check(SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &m_Context) == SCARD_S_SUCCESS,
          "bare context");
    const QByteArray name = reader.toLocal8Bit();
    Check(SCardConnect(m_Context, name.constData(), SCARD_SHARE_EXCLUSIVE,
                       SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &m_Card, &m_Protocol) == SCARD_S_SUCCESS,
          "bare connect");
  }
  ~BareClient() {
    SCardDisconnect(m_Card, SCARD_LEAVE_CARD);
    SCardReleaseContext(m_Context);
  }

  void Replay(const std::vector<QByteArray> &commands) {
    const SCARD_IO_REQUEST *pci = m_Protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    unsigned char answer[MAX_BUFFER_SIZE];
    for (const QByteArray &command : commands) {
      DWORD length = sizeof answer;
      Check(SCardTransmit(m_Card, pci, reinterpret_cast<const unsigned char *>(command.constData()),
                          DWORD(command.size()), nullptr, answer, &length) == SCARD_S_SUCCESS &&
                length >= 2 && answer[length - 2] == 0x90 && answer[length - 1] == 0x00,
            "replayed APDU");
    }
  }

private:
  SCARDCONTEXT m_Context = 0;
  SCARDHANDLE m_Card = 0;
  DWORD m_Protocol = 0;
};

struct Pass {
  Pass(const char *name, int minimum, std::function<void()> body)
      : Name(name), Minimum(minimum), Body(std::move(body)) {}

  const char *Name;
  int Minimum;
  std::function<void()> Body;
  std::vector<QByteArray> Commands; // of the last round
  qint64 BestReaderNs = 0;
  qint64 BestBareNs = 0;
};

qint64 Best(qint64 best, qint64 now) {
  return best == 0 ? now : std::min(best, now);
}

int Run(int rounds) {
  if (qEnvironmentVariableIsEmpty("PCSCLITE_CSOCK_NAME") || qEnvironmentVariableIsEmpty("QX_VPCD_PORT") ||
      qEnvironmentVariableIsEmpty("QX_VPCD_READER")) {
    std::fprintf(
        stderr,
        "bench_omnikey: no private pcscd; start one with scripts/pcscd-start DIR and source DIR/env\n");
    return 2;
  }
  const QString readerName = qEnvironmentVariable("QX_VPCD_READER") + QStringLiteral(" 00 00");
  const auto port = static_cast<uint16_t>(qEnvironmentVariableIntValue("QX_VPCD_PORT"));

  // The reader instance on the recording binding: the facade takes it instead of making its own.
  RegisterQXSmartCardReader();
  RegisterOKReaders();
  auto api = std::make_shared<RecordingPcscApi>(pcsc::DefaultPcscApi());
  TOKCardReader *reader = nullptr;
  {
    auto created = QXCreate<TOKCardReader>(api);
    created->SetOwner(CardReader());
    reader = created.release(); // the facade's instance registry frees it
  }
  reader->SetAcousticEvents(false);
  TQXCardManager *manager = CardManager();
  int inserted = 0;
  Check(manager->Initialize({}, false, 0, 0, {}, {}, {}, [&](TObject *) { ++inserted; }),
        "card manager start");
  TOKSettings settings;
  settings.SetReaderNumber(qint32(reader->PCSCReader().ReaderList().indexOf(readerName)));
  Check(settings.ReaderNumber() >= 0, "virtual reader in the list");
  manager->SelectReaderBySettings(&settings);
  Check(manager->ReaderActive() && reader->PCSCReader().SelectedReader() == readerName,
        "virtual reader selected");
  const auto readerEmpty = [&] { return (reader->PCSCReader().ReaderState() & SCARD_STATE_EMPTY) != 0; };

  // A card of the class "Allgemein MF" with its keys in every sector.
  const SectorKeys keys = ClassKeys();
  VirtualMifareCard card(VirtualMifareCard::Model::Classic4K, Uid);
  for (int sector = 0; sector < Sectors; ++sector)
    card.SetBlock(VirtualMifareCard::TrailerOfSector(sector), keys.A[sector] + AccessBits + keys.B[sector]);
  // vpcd may drop a card that arrives while it still lets go of the card of
  // an earlier run: then the card is put in again.
  std::unique_ptr<virtualcard::VpcdConnection> connection;
  for (int attempt = 0; attempt < 3 && !(connection && reader->GetCardActive()); ++attempt) {
    connection.reset();
    Check(ProcessEventsUntil(readerEmpty), "empty reader");
    inserted = 0;
    connection = std::make_unique<virtualcard::VpcdConnection>(card, port);
    Check(ProcessEventsUntil([&] { return inserted > 0; }), "card insertion");
  }
  Check(manager->ChipType() == TSmartCardType::SCT_CL_MIFARE_4K, "Mifare 4K detected");
  Check(manager->DetectCardClass() == TQXCardClass::Of<TNordivMFCard>(), "card class detected");

  // The header and the layout of the class (blocks 1 to 8) keep their blank
  // values, which the manager accepts; every other block gets a pattern.
  constexpr int LastLayoutBlock = 8;
  QByteArray written(Blocks * BlockSize, '\0');
  for (qsizetype i = (LastLayoutBlock + 1) * BlockSize; i < written.size(); ++i)
    written[i] = char(i * 7 + 3);
  std::unique_ptr<TNordivMFCard> image;

  // The least: one authentication per sector, one command per block (for a
  // write, every block but the manufacturer block and the sector trailers).
  constexpr int LeastRead = Sectors + Blocks;
  constexpr int LeastWrite = Sectors + (Blocks - Sectors - 1);
  // The manager writes a block with the key its layout row names (rows 0, 2,
  // 3 and 5); blocks of other rows are left out of its write pass.
  std::vector<int> managerWritten;
  int managerWriteLeast = 0;
  {
    auto layout = QXCreate<TNordivMFCard>(TSmartCardType::SCT_CL_MIFARE_4K);
    int lastSector = -1;
    for (int block = 0; block < Blocks; ++block) {
      const auto *area = dynamic_cast<TMifareWorkSpace *>(layout->GetWorkSpace(block));
      const uint8_t row = area ? area->GetKeySelector() : 1;
      if (!area || !area->Writable() || (row != 0 && row != 2 && row != 3 && row != 5))
        continue;
      managerWritten.push_back(block);
      const int sector = VirtualMifareCard::SectorOfBlock(block);
      managerWriteLeast += sector != lastSector ? 2 : 1;
      lastSector = sector;
    }
  }
  Pass passes[] = {
      {"manager read", LeastRead,
       [&] {
         image = QXCreate<TNordivMFCard>(TSmartCardType::SCT_CL_MIFARE_4K);
         Check(manager->ReadCardData(*image, true, false, false) == 0, "card manager read");
       }},
      {"manager write", managerWriteLeast,
       [&] {
         for (int block : managerWritten) {
           image->WriteImageBytes(block * BlockSize, written.mid(block * BlockSize, BlockSize));
           image->GetWorkSpace(block)->SetModified(true);
         }
         Check(manager->WriteCardData(*image, false, false) == 0, "card manager write");
       }},
      {"reader read", LeastRead,
       [&] { Check(ReadImage(*reader, keys).size() == Blocks * BlockSize, "whole image read"); }},
      {"reader write", LeastWrite, [&] { WriteImage(*reader, keys, written); }},
  };
  for (int round = 0; round < rounds; ++round)
    for (Pass &pass : passes) {
      api->Commands.clear();
      QElapsedTimer timer;
      timer.start();
      pass.Body();
      pass.BestReaderNs = Best(pass.BestReaderNs, timer.nsecsElapsed());
      pass.Commands = api->Commands;
    }
  const QByteArray back = ReadImage(*reader, keys);
  for (int block = 0; block < Blocks; ++block)
    if (Writable(block))
      Check(back.mid(block * BlockSize, BlockSize) == written.mid(block * BlockSize, BlockSize),
            "image read back");

  // The reader lets go of the card; the bare client takes it. Its first,
  // untimed round leaves the reader's key store as the recorded round found it.
  manager->DeactivateReader();
  {
    BareClient bare(readerName);
    for (int round = 0; round <= rounds; ++round)
      for (Pass &pass : passes) {
        QElapsedTimer timer;
        timer.start();
        bare.Replay(pass.Commands);
        if (round > 0)
          pass.BestBareNs = Best(pass.BestBareNs, timer.nsecsElapsed());
      }
  }
  connection.reset();
  FinalizeCardManager();
  FinalizeQXSmartCardReader();

  std::printf("Mifare Classic 4K, %d sectors, %d blocks; best of %d rounds\n", Sectors, Blocks, rounds);
  std::printf(
      "minimum: one authentication per sector and key, one command per block; a key load counts beyond it\n");
  std::printf("%-14s %6s %8s %12s %12s %7s\n", "pass", "APDUs", "minimum", "ms", "bare ms", "ratio");
  for (const Pass &pass : passes) {
    const double ms = double(pass.BestReaderNs) / 1e6;
    const double bareMs = double(pass.BestBareNs) / 1e6;
    std::printf("%-14s %6zu %8d %12.2f %12.2f %7.2f\n", pass.Name, pass.Commands.size(), pass.Minimum, ms,
                bareMs, bareMs > 0 ? ms / bareMs : 0.0);
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
  try {
    return Run(rounds);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "bench_omnikey: failed: %s\n", error.what());
    return 1;
  }
}
