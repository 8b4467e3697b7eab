/*
 * Creates the Mifare key routines and the card manager, lends the manager to the reader services
 * for reading card codes, and installs itself last. The destructor goes through the same steps
 * backwards, so the service lookup and the code readers are gone before the manager is freed.
 * CardManager() finds the manager through the installed service.
 */
#include "cards/manager/CardManagerServices.h"

#include "readers/facade/CardReaderServices.h"

namespace {

const QString UnitName = QStringLiteral("QXCardManager");

} // namespace

TCardManagerServices::TCardManagerServices(TCardReaderServices &Readers) : m_Readers(Readers) {
  TraceUnitInitializationEnter(ComponentLogger(), UnitName);
  auto keyRoutines = QXCreate<TMifareUserKeyAlgorithms>();
  RegisterMifareKeyRoutines(*keyRoutines);
  m_KeyRoutines.Install(std::move(keyRoutines));
  m_Manager = QXCreate<TQXCardManager>(Readers.Facade());
  TQXCardManager *manager = m_Manager.get();
  Readers.SetCardCodeReaders(
      [manager](TCustomQXCardReader &Reader) { return manager->ReadCardTypeCode(Reader); },
      [manager](TCustomQXCardReader &Reader) { return manager->ReadCardUserCode(Reader); });
  m_Installed = std::make_unique<TQXInstalledService<TCardManagerServices>>(*this);
  TraceUnitInitializationExit(ComponentLogger(), UnitName);
}

TCardManagerServices::~TCardManagerServices() {
  TraceUnitFinalizationEnter(ComponentLogger(), UnitName);
  m_Installed.reset();
  m_Readers.SetCardCodeReaders({}, {});
  m_Manager.reset();
  m_KeyRoutines.Reset();
  TraceUnitFinalizationExit(ComponentLogger(), UnitName);
}

TQXCardManager *CardManager() {
  TCardManagerServices *services = QXService<TCardManagerServices>();
  // Null while no TCardManagerServices object is installed; callers such as RegisterCardClasses
  // test for it.
  return services ? &services->Manager() : nullptr;
}
