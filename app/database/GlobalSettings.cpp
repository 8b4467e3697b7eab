#include "app/database/GlobalSettings.h"

#include "app/database/DataBaseTables.h"
#include "app/database/SettingsRows.h"
#include "library/core/QXService.h"

#include <stdexcept>

namespace {

bool InList(int index) {
  return index >= 0 && index < TPredefinedCardValues::Count;
}

} // namespace

TOperatorData::TOperatorData() {
  AssignOperatorData(*this, DefaultRowValues(TableOperatorData));
}

Currency TPredefinedCardValues::GetValue(int index) const {
  return InList(index) ? m_Values[size_t(index)] : Currency();
}

void TPredefinedCardValues::SetValue(int index, Currency amount) {
  if (InList(index))
    m_Values[size_t(index)] = amount;
}

TGlobalSettings::TGlobalSettings() {
  AssignSettings(*this, DefaultRowValues(TableSettings));
}

TGlobalSettings &GlobalSettings() {
  TGlobalSettings *settings = QXService<TGlobalSettings>();
  if (!settings)
    throw std::logic_error("TGlobalSettings: no settings are installed");
  return *settings;
}
