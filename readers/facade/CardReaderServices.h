#pragma once

// The reader layer's services, installed while the TCardReaderServices object
// lives (QXService.h):
//
//   RegisterCardReader(), CardReaderClasses()   the registered reader classes,
//                                               TNoCardReader first
//   CardReaderInstances()                       the live reader instances
//   CardReader()                                the facade
//   the card codes                              how a reader reads the card-type
//                                               and card-user codes of its card
//                                               (the card manager's services
//                                               provide them; until then the
//                                               codes stay unknown)
//   the beep                                    the sound of a card event (the
//                                               user interface provides it;
//                                               until then events are silent)
//
// The facade creates one instance of every registered class when it first
// needs them and frees them with itself, before the registries go. The other
// reader units' registrations (RegisterOKReaders, ...) are made by whoever
// composes the program. They nest like the library's services
// (QXLibraryServices.h).
#include "library/core/QXService.h"
#include "readers/facade/CardReader.h"

#include <memory>
#include <mutex>
#include <vector>

class TCardReaderServices {
public:
  TCardReaderServices();
  ~TCardReaderServices();
  TCardReaderServices(const TCardReaderServices &) = delete;
  TCardReaderServices &operator=(const TCardReaderServices &) = delete;

  // Null only while the services are being built or freed.
  TCardReader *Facade() const { return m_Facade.get(); }

  // Adds a reader class (a descendant of TCustomQXCardReader) once; the
  // facade class is ignored.
  void RegisterCardReader(const TQXClassInfo &ReaderClass);
  std::vector<const TQXClassInfo *> ReaderClasses() const;
  std::vector<TCustomQXCardReader *> ReaderInstances() const;
  // A reader instance comes and goes (TCustomQXCardReader does this itself).
  void AddInstance(TCustomQXCardReader *Reader);
  void RemoveInstance(TCustomQXCardReader *Reader);

  const TReadCardCodeFunc &CardTypeCodeReader() const { return m_ReadCardTypeCode; }
  const TReadCardCodeFunc &CardUserCodeReader() const { return m_ReadCardUserCode; }
  void SetCardCodeReaders(TReadCardCodeFunc TypeCode, TReadCardCodeFunc UserCode);
  const TCardReaderBeepFunc &Beep() const { return m_Beep; }
  void SetBeep(TCardReaderBeepFunc Beep);

private:
  // Readers live on the main thread; the mutex only keeps the lists whole
  // when a transport thread asks.
  mutable std::mutex m_Mutex;
  std::vector<const TQXClassInfo *> m_Classes;
  std::vector<TCustomQXCardReader *> m_Instances;
  TReadCardCodeFunc m_ReadCardTypeCode;
  TReadCardCodeFunc m_ReadCardUserCode;
  TCardReaderBeepFunc m_Beep;
  TQXInstalledService<TCardReaderServices> m_Installed{*this};
  std::unique_ptr<TCardReader> m_Facade;
};
