#pragma once

// A registry ini file placed on a form (a child object of the form), so that
// components of the form, such as the form state, find their storage.
#include "library/core/QXRegistry.h"

#include <QObject>

class TQXRegIniFileEx : public QObject {
  Q_OBJECT
public:
  // Positioned on the key `Path` under RootKey, created when missing.
  TQXRegIniFileEx(QObject *parent, HKEY RootKey, const QString &Path);

  TQXRegIniFile &RegIniFile() { return m_RegIniFile; }

private:
  TQXRegIniFile m_RegIniFile;
};
