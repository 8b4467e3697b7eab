#pragma once

// The settings data module: the default image lists of every settings root,
// 16x16 (ILDefaultSmall) and 32x32 (ILDefaultBig), holding the images that
// node and property classes choose by index:
//   0 root, 1 current user, 2 computer, 3 registry, 4 databases, 5 new users,
//   6 ini file, 7 group, 8 number, 9 text, 10 GUID, 11 binary data,
//   12 folder, 13 file, 14 list, 15 list entry, 16 switch, 17 choice,
//   18 password, 19 card reader.
// Also the images of the editor's actions.
#include "library/settings/ui/QXSettingsViews.h"

class TDMQXSettings {
public:
  TDMQXSettings();

  const TQXImageList &ILDefaultSmall() const { return m_Small; }
  const TQXImageList &ILDefaultBig() const { return m_Big; }
  // Add, delete, copy (the list actions).
  const TQXImageList &ILListActions() const { return m_ListActions; }
  // Edit, apply, cancel (the edit actions).
  const TQXImageList &ILEditActions() const { return m_EditActions; }

private:
  TQXImageList m_Small, m_Big, m_ListActions, m_EditActions;
};

// The data module, created on first use (a GUI application must exist).
TDMQXSettings *DMQXSettings();
void FinalizeDMQXSettings();
