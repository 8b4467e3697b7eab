/*
 * Opens a registry ini file with full access inside a QObject.
 */
#include "library/core/ui/QXRegIniEx.h"

TQXRegIniFileEx::TQXRegIniFileEx(QObject *parent, HKEY RootKey, const QString &Path)
    : QObject(parent), m_RegIniFile(RootKey, KEY_ALL_ACCESS, false, true, Path) {}
