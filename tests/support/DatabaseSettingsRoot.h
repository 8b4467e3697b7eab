#pragma once

// A settings root with the two database nodes on the test registry: the file
// node (an embedded database file) and the server node.
#include "library/database/QXDBSettings.h"
#include "library/settings/QXSettingsDestinations.h"

namespace qxtest {

class TDatabasesDestination : public TQXSDRegAppDatabases {
public:
  using TQXSDRegAppDatabases::TQXSDRegAppDatabases;
  TQXSSDBJet *Jet = nullptr;
  TQXSSDBServer *Server = nullptr;

protected:
  void CreateProperties() override {
    Jet = QXSettingsCreate<TQXSSDBJet>(this, QStringLiteral("Jet"), TResourceString{}, TResourceString{}, -1,
                                       TQXDBFileOptions{}, false);
    Server = QXSettingsCreate<TQXSSDBServer>(this, QStringLiteral("Server"), TResourceString{},
                                             TResourceString{}, -1, QStringLiteral("Vorlan"));
  }
};

class TDatabasesRoot : public TQXAbstractSettings {
public:
  TDatabasesDestination *Databases = nullptr;

protected:
  void CreateProperties() override { Databases = QXSettingsCreate<TDatabasesDestination>(this); }
};

} // namespace qxtest
