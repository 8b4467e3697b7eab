// Reads and writes a whole Mifare Classic 1K and 4K image through the card
// manager, the Omnikey reader and pcscd, and compares each pass with a bare
// PC/SC client that replays the least APDU sequence doing the same work: the
// card's UID (the manager checks which card it has), for each sector and key
// one key load and one authentication, one command per block. Program and
// bare rounds alternate; the medians are printed with the APDU counts.
//
// scripts/bench-omnikey [rounds] runs it. By hand, it needs the private pcscd
// with the virtual reader:
//   d=$(mktemp -d) && scripts/pcscd-start "$d" && . "$d/env"
//   build/bench/omnikey/bench_omnikey [rounds]
//   scripts/pcscd-stop "$d"
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "cards/model/CommonCards.h"
#include "cards/model/MifareCard.h"
#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXLibraryServices.h"
#include "platform/syncapi/StorageCommands.h"
#include "readers/facade/CardReaderServices.h"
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

constexpr int BlockSize = 16;

const QByteArray Uid = QByteArray::fromHex("04C0FFEE");
// Data blocks read and written with key A or B; keys written with key B.
const QByteArray AccessBits = QByteArray::fromHex("7F078869");

// Every command APDU sent through a channel of the wrapped PC/SC binding.
class RecordingPcscApi : public pcsc::IPcscApi {
public:
  explicit RecordingPcscApi(std::shared_ptr<pcsc::IPcscApi> inner) : m_Inner(std::move(inner)) {}

  int Commands = 0;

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
    Channel(std::unique_ptr<syncapi::ICardChannel> inner, int &count)
        : m_Inner(std::move(inner)), m_Count(count) {}
    uint32_t Transmit(const QByteArray &command, QByteArray &response) override {
      ++m_Count;
      return m_Inner->Transmit(command, response);
    }

  private:
    std::unique_ptr<syncapi::ICardChannel> m_Inner;
    int &m_Count;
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

// The bare client: one PC/SC context for the run, as the program holds one
// (on a busy machine a context just established is served faster), and a
// connection per round; the APDUs are sent one after the other.
class BareClient {
public:
  explicit BareClient(QString reader) : m_Reader(std::move(reader)) {
    Check(SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &m_Context) == SCARD_S_SUCCESS,
          "bare context");
  }
  ~BareClient() { SCardReleaseContext(m_Context); }
  BareClient(const BareClient &) = delete;
  BareClient &operator=(const BareClient &) = delete;

  // Connects, sends the commands, disconnects; the nanoseconds of the sending.
  qint64 Replay(const std::vector<QByteArray> &commands) {
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const QByteArray name = m_Reader.toLocal8Bit();
    Check(SCardConnect(m_Context, name.constData(), SCARD_SHARE_EXCLUSIVE,
                       SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol) == SCARD_S_SUCCESS,
          "bare connect");
    const SCARD_IO_REQUEST *pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    unsigned char answer[MAX_BUFFER_SIZE];
    bool ok = true;
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &command : commands) {
      DWORD length = sizeof answer;
      ok = ok &&
           SCardTransmit(card, pci, reinterpret_cast<const unsigned char *>(command.constData()),
                         DWORD(command.size()), nullptr, answer, &length) == SCARD_S_SUCCESS &&
           length >= 2 && answer[length - 2] == 0x90 && answer[length - 1] == 0x00;
    }
    const qint64 ns = timer.nsecsElapsed();
    SCardDisconnect(card, SCARD_LEAVE_CARD);
    Check(ok, "replayed APDU");
    return ns;
  }

private:
  QString m_Reader;
  SCARDCONTEXT m_Context = 0;
};

// The least APDU sequence of a pass: the UID, then for each block the key it
// needs, loaded and authenticated only when it changes, and the block command.
class LeastSequence {
public:
  LeastSequence() { Add(syncapi::BuildCommand(Commands().GetUid, 0, {}, 256)); }

  void Block(int block, bool keyB, const QByteArray &key, const syncapi::CommandApdu &command) {
    const int sector = int(MifareSectorOfBlock(uint32_t(block)));
    if (sector != m_Sector || keyB != m_KeyB || key != m_Key) {
      if (key != m_Loaded) {
        Add(syncapi::BuildCommand(Commands().LoadKey, 0, key, -1));
        m_Loaded = key;
      }
      QByteArray data;
      data.append(char(0x01)).append(char(block >> 8)).append(char(block));
      data.append(char(keyB ? 0x61 : 0x60)).append(char(0x00));
      Add(syncapi::BuildCommand(Commands().Authenticate, 0, data, -1));
      m_Sector = sector;
      m_KeyB = keyB;
      m_Key = key;
    }
    Add(command);
  }

  const std::vector<QByteArray> &Apdus() const { return m_Apdus; }

  static const syncapi::StorageCommandTable &Commands() { return syncapi::DefaultStorageCommands(); }

private:
  void Add(const syncapi::CommandApdu &command) { m_Apdus.push_back(command.Encode()); }

  std::vector<QByteArray> m_Apdus;
  int m_Sector = -1;
  bool m_KeyB = false;
  QByteArray m_Key;
  QByteArray m_Loaded;
};

struct Pass {
  Pass(const char *name, std::function<void()> prepare, std::function<void()> program,
       std::vector<QByteArray> least)
      : Name(name), Prepare(std::move(prepare)), Program(std::move(program)), Least(std::move(least)) {}

  const char *Name;
  std::function<void()> Prepare; // untimed: the card object the program works on
  std::function<void()> Program;
  std::vector<QByteArray> Least;
  int ProgramApdus = 0; // of the last round
  std::vector<qint64> ProgramNs;
  std::vector<qint64> BareNs;
};

double MedianMs(std::vector<qint64> ns) {
  std::sort(ns.begin(), ns.end());
  const size_t n = ns.size();
  return (n % 2 ? double(ns[n / 2]) : (double(ns[n / 2 - 1]) + double(ns[n / 2])) / 2) / 1e6;
}

class Bench {
public:
  Bench(TQXCardManager &manager, TOKCardReader &reader, RecordingPcscApi &api, QString readerName,
        uint16_t port)
      : m_Manager(manager), m_Reader(reader), m_Api(api), m_Bare(std::move(readerName)), m_Port(port) {}

  void Run(VirtualMifareCard::Model model, int rounds) {
    const bool classic4K = model == VirtualMifareCard::Model::Classic4K;
    const TSmartCardType chip =
        classic4K ? TSmartCardType::SCT_CL_MIFARE_4K : TSmartCardType::SCT_CL_MIFARE_1K;
    const int blocks = classic4K ? 256 : 64;
    const int sectors = int(MifareSectorOfBlock(uint32_t(blocks - 1))) + 1;

    // A card of the class "Mifare Karte" with the keys of its layout in every sector.
    auto layout = QXCreate<TNordivMFCard>(chip);
    layout->SetChipID(QString::fromLatin1(Uid));
    const auto area = [&](int block) {
      auto *workSpace = dynamic_cast<TMifareWorkSpace *>(layout->GetWorkSpace(block));
      Check(workSpace != nullptr, "Mifare area");
      return workSpace;
    };
    VirtualMifareCard card(model, Uid);
    for (int sector = 0; sector < sectors; ++sector) {
      const int trailer = VirtualMifareCard::TrailerOfSector(sector);
      card.SetBlock(trailer,
                    KeyBytes(area(trailer)->GetKeyA(0)) + AccessBits + KeyBytes(area(trailer)->GetKeyB(0)));
    }
    Insert(card);
    Check(m_Manager.ChipType() == chip, "Mifare chip detected");

    // The manager writes each block whose layout row names a key (rows 0, 2, 3
    // and 5); the header and the layout's blocks keep their blank values, which
    // the class accepts, every other block gets a pattern.
    constexpr int LastLayoutBlock = 8;
    QByteArray pattern(blocks * BlockSize, '\0');
    for (qsizetype i = (LastLayoutBlock + 1) * BlockSize; i < pattern.size(); ++i)
      pattern[i] = char(i * 7 + 3);
    std::vector<int> written;
    LeastSequence leastRead, leastWrite;
    for (int block = 0; block < blocks; ++block) {
      const TMifareWorkSpace *space = area(block);
      leastRead.Block(
          block, false, KeyBytes(space->GetKeyA(0)),
          syncapi::BuildCommand(LeastSequence::Commands().ReadBlock, uint32_t(block), {}, BlockSize));
      const uint8_t row = space->GetKeySelector();
      if (!space->Writable() || MifareIsTrailerBlock(uint32_t(block)) ||
          (row != 0 && row != 2 && row != 3 && row != 5))
        continue;
      written.push_back(block);
      const bool keyB = row != 0;
      leastWrite.Block(block, keyB, KeyBytes(keyB ? space->GetKeyB(0) : space->GetKeyA(0)),
                       syncapi::BuildCommand(LeastSequence::Commands().UpdateBlock, uint32_t(block),
                                             pattern.mid(block * BlockSize, BlockSize), -1));
    }

    std::unique_ptr<TNordivMFCard> image;
    const auto fresh = [&] { image = QXCreate<TNordivMFCard>(chip); };
    const auto read = [&] {
      Check(m_Manager.ReadCardData(*image, true, false, false) == 0, "card manager read");
    };
    Pass passes[] = {
        {"read", fresh, read, leastRead.Apdus()},
        {"write",
         [&] {
           for (int block : written) {
             image->WriteImageBytes(block * BlockSize, pattern.mid(block * BlockSize, BlockSize));
             image->GetWorkSpace(block)->SetModified(true);
           }
         },
         [&] { Check(m_Manager.WriteCardData(*image, false, false) == 0, "card manager write"); },
         leastWrite.Apdus()},
    };
    for (int round = 0; round < rounds; ++round)
      for (Pass &pass : passes) {
        TakeCard();
        pass.Prepare();
        m_Api.Commands = 0;
        QElapsedTimer timer;
        timer.start();
        pass.Program();
        pass.ProgramNs.push_back(timer.nsecsElapsed());
        pass.ProgramApdus = m_Api.Commands;

        m_Reader.PCSCReader().Disconnect();
        pass.BareNs.push_back(m_Bare.Replay(pass.Least));
      }
    TakeCard();
    fresh();
    read();
    for (int block : written)
      Check(image->ImageCopy(block * BlockSize, BlockSize) == pattern.mid(block * BlockSize, BlockSize),
            "image read back");
    Remove();

    std::printf("\nMifare Classic %s, %d sectors, %d blocks; medians of %d alternating rounds\n",
                classic4K ? "4K" : "1K", sectors, blocks, rounds);
    std::printf("%-6s %6s %6s %12s %12s %7s   %s\n", "pass", "APDUs", "least", "program ms", "bare ms",
                "ratio", "least: UID + key loads + authentications + block commands");
    for (const Pass &pass : passes) {
      const double ms = MedianMs(pass.ProgramNs);
      const double bareMs = MedianMs(pass.BareNs);
      const auto count = [&](const syncapi::CommandTemplate &command) {
        return std::count_if(pass.Least.begin(), pass.Least.end(),
                             [&](const QByteArray &apdu) { return quint8(apdu[1]) == command.Ins; });
      };
      const syncapi::StorageCommandTable &commands = LeastSequence::Commands();
      std::printf("%-6s %6d %6zu %12.2f %12.2f %7.2f   %td + %td + %td + %td\n", pass.Name, pass.ProgramApdus,
                  pass.Least.size(), ms, bareMs, bareMs > 0 ? ms / bareMs : 0.0, count(commands.GetUid),
                  count(commands.LoadKey), count(commands.Authenticate),
                  count(commands.ReadBlock) + count(commands.UpdateBlock));
    }
  }

private:
  // vpcd may drop a card that arrives while it still lets go of the card of
  // an earlier run: then the card is put in again.
  void Insert(VirtualMifareCard &card) {
    const auto readerEmpty = [&] { return (m_Reader.PCSCReader().ReaderState() & SCARD_STATE_EMPTY) != 0; };
    for (int attempt = 0; attempt < 3 && !(m_Connection && m_Reader.GetCardActive()); ++attempt) {
      m_Connection.reset();
      Check(ProcessEventsUntil(readerEmpty), "empty reader");
      m_Connection = std::make_unique<virtualcard::VpcdConnection>(card, m_Port);
      Check(ProcessEventsUntil(
                [&] { return (m_Reader.PCSCReader().ReaderState() & SCARD_STATE_PRESENT) != 0; }),
            "card insertion");
    }
    Check(m_Manager.CardPresent(), "card present");
  }

  // pcscd sees the card leave before the reader lets go of it.
  void Remove() {
    m_Connection->Close();
    Check(ProcessEventsUntil([&] { return (m_Reader.PCSCReader().ReaderState() & SCARD_STATE_EMPTY) != 0; }),
          "card removal");
    m_Connection.reset();
  }

  // The reader connects to the card again (after the bare client let go of it).
  void TakeCard() { Check(m_Manager.CardPresent(), "card present"); }

  TQXCardManager &m_Manager;
  TOKCardReader &m_Reader;
  RecordingPcscApi &m_Api;
  BareClient m_Bare;
  uint16_t m_Port;
  std::unique_ptr<virtualcard::VpcdConnection> m_Connection;
};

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
  auto readers = std::make_unique<TCardReaderServices>();
  RegisterOKReaders();
  auto api = std::make_shared<RecordingPcscApi>(pcsc::DefaultPcscApi());
  TOKCardReader *reader = nullptr;
  {
    auto created = QXCreate<TOKCardReader>(api);
    created->SetOwner(CardReader());
    reader = created.release(); // the facade's instance registry frees it
  }
  reader->SetAcousticEvents(false);
  auto cards = std::make_unique<TCardManagerServices>(*readers);
  TQXCardManager *manager = CardManager();
  Check(manager->Initialize({}, false, 0, 0), "card manager start");
  TOKSettings settings;
  settings.SetReaderNumber(qint32(reader->PCSCReader().ReaderList().indexOf(readerName)));
  Check(settings.ReaderNumber() >= 0, "virtual reader in the list");
  manager->SelectReaderBySettings(&settings);
  Check(manager->ReaderActive() && reader->PCSCReader().SelectedReader() == readerName,
        "virtual reader selected");

  std::printf("least: the UID, one key load and one authentication per sector and key, one command per "
              "block\n");
  Bench bench(*manager, *reader, *api, readerName, port);
  bench.Run(VirtualMifareCard::Model::Classic1K, rounds);
  bench.Run(VirtualMifareCard::Model::Classic4K, rounds);
  cards.reset();
  readers.reset();
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const TQXLibraryServices services;
  const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;
  try {
    return Run(rounds);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "bench_omnikey: failed: %s\n", error.what());
    return 1;
  }
}
