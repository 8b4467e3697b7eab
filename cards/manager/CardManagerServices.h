#pragma once

// The card manager's services, installed while the TCardManagerServices
// object lives (QXService.h):
//
//   UserKeyAlgorithms()   the Mifare key routines, registered in the key sets'
//                         order
//   CardManager()         the card manager, on the facade of the reader
//                         services it was built on
//
// They also let every reader of those reader services read the card-type and
// card-user codes through the manager, and take that back when they end. The
// reader services outlive these (the manager deactivates its reader when it is
// freed). The card families are registered by whoever composes the program
// (RegisterCardClasses), as is the reader choice of the settings
// (RegisterQXSPSmartCardReader). They nest like the library's services
// (QXLibraryServices.h).
#include "cards/manager/QXCardManager.h"
#include "cards/model/MifareKeys.h"
#include "library/core/QXService.h"

class TCardReaderServices;

class TCardManagerServices {
public:
  explicit TCardManagerServices(TCardReaderServices &Readers);
  ~TCardManagerServices();
  TCardManagerServices(const TCardManagerServices &) = delete;
  TCardManagerServices &operator=(const TCardManagerServices &) = delete;

  TMifareUserKeyAlgorithms &KeyRoutines() { return *m_KeyRoutines; }
  TQXCardManager &Manager() { return *m_Manager; }

private:
  TCardReaderServices &m_Readers;
  TQXOwnedService<TMifareUserKeyAlgorithms> m_KeyRoutines;
  std::unique_ptr<TQXCardManager> m_Manager;
  std::unique_ptr<TQXInstalledService<TCardManagerServices>> m_Installed;
};
