/*
 * Keeps the registered reader classes, the live reader instances and the facade that works with
 * both. The two lists share one mutex and are handed out as copies. The free functions at the end
 * look up the installed services object on each call and pass the request on; with none installed
 * they do nothing or return an empty result. The services object therefore has to exist before
 * other units register their readers.
 */
#include "readers/facade/CardReaderServices.h"

#include "readers/facade/NoCardReader.h"

#include <algorithm>

namespace {

const QString UnitName = QStringLiteral("QXSmartCardReader");

TQXDebugLog UnitLog() {
  return TQXDebugLog(ComponentLogger(), UnitName);
}

} // namespace

TCardReaderServices::TCardReaderServices() {
  TraceUnitInitializationEnter(ComponentLogger(), UnitName);
  // Registered before anything else can be, which keeps the placeholder at the front of the class
  // list.
  RegisterCardReader(TNoCardReader::ClassInfo());
  // Lets CreateFromStream find the settings class by the name in a stored stream.
  RegisterClass(TNoCardReaderSettings::ClassInfo());
  // The members, m_Installed among them, are initialised before this body runs, so the services
  // can already be reached while the facade is constructed. Facade() still returns null until the
  // assignment is done.
  m_Facade = QXCreate<TCardReader>();
  TraceUnitInitializationExit(ComponentLogger(), UnitName);
}

TCardReaderServices::~TCardReaderServices() {
  TraceUnitFinalizationEnter(ComponentLogger(), UnitName);
  try {
    // Freed here and not by member destruction, so the lists, the mutex and the log are still
    // usable when the readers that go with the facade call RemoveInstance.
    m_Facade.reset();
  } catch (const std::exception &error) {
    UnitLog().SendError(QString::fromUtf8(error.what()));
  }
  TraceUnitFinalizationExit(ComponentLogger(), UnitName);
}

void TCardReaderServices::RegisterCardReader(const TQXClassInfo &ReaderClass) {
  const TQXDebugLog log = UnitLog();
  log.EnterMethod(QStringLiteral("RegisterCardReader"));
  // A class outside the reader hierarchy raises before the lock is taken, so the list stays
  // unchanged.
  if (!ReaderClass.InheritsFrom(TCustomQXCardReader::ClassInfo()))
    QXRaiseNotDerived(ReaderClass, TCustomQXCardReader::ClassInfo());
  // The facade creates an instance of every registered class; leaving its own class out keeps it
  // from creating another facade.
  if (!ReaderClass.InheritsFrom(TCardReader::ClassInfo())) {
    // Search and insertion share one lock, so two threads cannot both add the same class. A
    // duplicate is only logged.
    std::lock_guard lock(m_Mutex);
    if (std::find(m_Classes.begin(), m_Classes.end(), &ReaderClass) != m_Classes.end()) {
      log.SendMsgValue(QStringLiteral("Class already registered"), ReaderClass.ClassName());
    } else {
      log.SendMsgValue(QStringLiteral("Registering class"), ReaderClass.ClassName());
      m_Classes.push_back(&ReaderClass);
    }
  }
  log.ExitMethod(QStringLiteral("RegisterCardReader"));
}

std::vector<const TQXClassInfo *> TCardReaderServices::ReaderClasses() const {
  std::lock_guard lock(m_Mutex);
  return m_Classes;
}

std::vector<TCustomQXCardReader *> TCardReaderServices::ReaderInstances() const {
  std::lock_guard lock(m_Mutex);
  // The copy can be walked while readers come and go, but its pointers own nothing and do not keep
  // a reader alive.
  return m_Instances;
}

void TCardReaderServices::AddInstance(TCustomQXCardReader *Reader) {
  // The mutex is not recursive: code that runs while it is held, logging included, must not call
  // back into these lists.
  std::lock_guard lock(m_Mutex);
  if (std::find(m_Instances.begin(), m_Instances.end(), Reader) != m_Instances.end()) {
    UnitLog().Send(QStringLiteral("Card reader already registered"));
    return;
  }
  UnitLog().Send(QStringLiteral("Registering card reader"));
  m_Instances.push_back(Reader);
}

void TCardReaderServices::RemoveInstance(TCustomQXCardReader *Reader) {
  std::lock_guard lock(m_Mutex);
  // A reader that is not in the list is ignored. The class name is read from the object, so the
  // call has to come before its memory is released.
  if (std::erase(m_Instances, Reader) > 0)
    UnitLog().SendMsgValue(QStringLiteral("Unregistering card reader"), Reader->ClassName());
}

void TCardReaderServices::SetCardCodeReaders(TReadCardCodeFunc TypeCode, TReadCardCodeFunc UserCode) {
  // Both functions are replaced together and, unlike the lists, without the mutex.
  m_ReadCardTypeCode = std::move(TypeCode);
  m_ReadCardUserCode = std::move(UserCode);
}

void TCardReaderServices::SetBeep(TCardReaderBeepFunc Beep) {
  m_Beep = std::move(Beep);
}

// --- the installed services

void RegisterCardReader(const TQXClassInfo &ReaderClass) {
  if (TCardReaderServices *services = QXService<TCardReaderServices>())
    services->RegisterCardReader(ReaderClass);
}

std::vector<const TQXClassInfo *> CardReaderClasses() {
  const TCardReaderServices *services = QXService<TCardReaderServices>();
  return services ? services->ReaderClasses() : std::vector<const TQXClassInfo *>();
}

std::vector<TCustomQXCardReader *> CardReaderInstances() {
  const TCardReaderServices *services = QXService<TCardReaderServices>();
  return services ? services->ReaderInstances() : std::vector<TCustomQXCardReader *>();
}

TCardReader *CardReader() {
  TCardReaderServices *services = QXService<TCardReaderServices>();
  // Null has two causes: no services are installed, or they are just building or freeing the
  // facade.
  return services ? services->Facade() : nullptr;
}
