#pragma once

// A smart-card subsystem in memory for tests of PC/SC users: readers, cards
// put in and pulled out (emulated cards answer the APDUs), a daemon that can
// stop and come back. It behaves as pcsc-lite does where the connector
// depends on it: the event counter in the high word of a reader state, a
// cancel that reaches only a wait in progress, contexts that die with the
// daemon, handles that fail once their card was pulled. Thread-safe.
#include "readers/transport/PcscApi.h"
#include "tools/virtualcard/VirtualCard.h"

#include <QHash>
#include <QMap>

#include <condition_variable>
#include <mutex>

namespace pcscfake {

class FakePcscApi : public pcsc::IPcscApi {
public:
  void AddReader(const QString &name);
  // Puts the card into the reader (not owned; it must outlive its time there).
  void Insert(const QString &reader, virtualcard::VirtualCard &card);
  // A card that the reader cannot power.
  void InsertMute(const QString &reader);
  void Remove(const QString &reader);
  // Pulls the card during a later command: the card carries out the
  // transmissions-th command from now, then leaves without an answer.
  void PullAfter(const QString &reader, int transmissions);
  // A stopped daemon fails every call; the contexts of before stay dead.
  void SetServiceRunning(bool running);
  // Attributes the reader driver supports (none unless set).
  void SetAttribute(DWORD attribute, const QByteArray &value);

  int ContextsEstablished() const;
  // Calls of EstablishContext, failed ones included.
  int EstablishAttempts() const;
  int ContextsOpen() const;
  DWORD LastPreferredProtocols() const;
  // Whether a GetStatusChange is waiting now.
  bool Waiting() const;

  LONG EstablishContext(SCARDCONTEXT &context) override;
  LONG ReleaseContext(SCARDCONTEXT context) override;
  LONG IsValidContext(SCARDCONTEXT context) override;
  LONG ListReaders(SCARDCONTEXT context, QStringList &readers) override;
  LONG GetStatusChange(SCARDCONTEXT context, DWORD timeout, const QString &reader, DWORD currentState,
                       DWORD &eventState) override;
  LONG Cancel(SCARDCONTEXT context) override;
  LONG Connect(SCARDCONTEXT context, const QString &reader, DWORD shareMode, DWORD preferredProtocols,
               SCARDHANDLE &card, DWORD &activeProtocol) override;
  LONG Disconnect(SCARDHANDLE card, DWORD disposition) override;
  LONG Status(SCARDHANDLE card, DWORD &state, DWORD &protocol, QByteArray &atr) override;
  LONG GetAttrib(SCARDHANDLE card, DWORD attribute, qsizetype maxLength, QByteArray &value) override;
  std::unique_ptr<syncapi::ICardChannel> OpenChannel(SCARDHANDLE card, DWORD protocol) override;

  // The channel's transmission (through the handle, as SCardTransmit).
  uint32_t Transmit(SCARDHANDLE card, const QByteArray &command, QByteArray &response);

private:
  struct Reader {
    virtualcard::VirtualCard *card = nullptr;
    bool present = false;
    bool mute = false;
    DWORD events = 0;
    SCARDHANDLE connected = 0;
    int pullAfter = 0; // transmissions until the card is pulled (0: none planned)
  };
  struct Context {
    int generation = 0;
    bool waiting = false;
    bool cancelled = false;
  };
  struct Handle {
    QString reader;
    DWORD events = 0; // of the reader when connected
    DWORD protocol = 0;
  };

  // A card (or, present without one, a mute card) put in, or the reader emptied.
  void PutCard(const QString &reader, virtualcard::VirtualCard *card, bool present);
  void PutCardLocked(Reader &reader, virtualcard::VirtualCard *card, bool present);
  LONG CheckContext(SCARDCONTEXT context) const;
  // The card of a handle, or the error for a pulled card or a stale handle.
  LONG CheckHandle(SCARDHANDLE card, Reader **reader);
  DWORD StateOf(const Reader &reader) const;
  void Changed();

  mutable std::mutex m_Mutex;
  std::condition_variable m_Changed;
  QMap<QString, Reader> m_Readers;
  QHash<SCARDCONTEXT, Context> m_Contexts;
  QHash<SCARDHANDLE, Handle> m_Handles;
  QHash<DWORD, QByteArray> m_Attributes;
  bool m_Running = true;
  int m_Generation = 0;
  int m_Established = 0;
  int m_EstablishAttempts = 0;
  SCARDCONTEXT m_NextContext = 0x1000;
  SCARDHANDLE m_NextHandle = 0x2000;
  DWORD m_LastPreferredProtocols = 0;
};

} // namespace pcscfake
