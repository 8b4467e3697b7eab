/*
 * Offers the card manager's readers as a settings choice. No reader is remembered here: every call
 * fetches the manager again and asks it, so a reader switched elsewhere shows at the next call.
 * GetChoices and SelectChoice walk the same list in the same order, and the accepted entry goes
 * back to the manager as its settings, not as its name.
 */
#include "cards/manager/QXSPSmartCardReader.h"

#include "cards/manager/QXCardManager.h"
#include "library/core/QXLogging.h"
#include "library/settings/QXSettings.h"
#include "library/settings/QXSettingsServices.h"

QX_RESOURCESTRING(SReaderCaption, "QXSPSmartCardReader", "Kartenleser");
QX_RESOURCESTRING(SReaderHint, "QXSPSmartCardReader",
                  "Der gewählte Kartenleser wird in der Applikation verwendet.");

namespace {

// The manager's reader facade; null before the manager is initialised.
TCardReader *ManagerReader() {
  TQXCardManager *manager = CardManager();
  // Reader() hooks the facade's events and restores the stored choice on its first call, so
  // showing the setting before initialisation must not reach it.
  return manager && manager->Initialized() ? manager->Reader() : nullptr;
}

} // namespace

TQXSPSmartCardReader::TQXSPSmartCardReader(TCustomQXSettings *owner)
    : TAbstractQXSPSmartCardReader(owner, QStringLiteral("SmartCardReader"), SReaderCaption, SReaderHint) {}

bool TQXSPSmartCardReader::Changed() const {
  return State().Contains(sChanged) && Enabled();
}

QString TQXSPSmartCardReader::Text() const {
  TCardReader *facade = ManagerReader();
  TCustomQXCardReader *reader = facade ? facade->ActiveReader() : nullptr;
  if (!reader)
    return QStringLiteral("?");
  const QString name = reader->GetName();
  return name.isEmpty() ? reader->ClassName() : name;
}

bool TQXSPSmartCardReader::Enabled() const {
  const TQXCardManager *manager = CardManager();
  return manager && manager->Initialized();
}

void TQXSPSmartCardReader::GetChoices(const TGetChoice &Callback) const {
  TQXCardManager *manager = CardManager();
  TCardReaderList *list = manager ? manager->ReaderList() : nullptr;
  if (!list)
    return;
  const bool available = manager->ReaderAvailable();
  const TCardReaderSettings *current = manager->ReaderSettings();
  for (int i = 0; i < list->Count(); ++i) {
    TCardReaderItem *entry = list->Items(i);
    const TCardReaderSettings *settings = entry->GetReaderSettings();
    // Equals decides, not the pointers. An entry without settings is still listed, but unmarked,
    // and no entry is marked while the reader is unavailable.
    Callback(entry->DisplayName(), available && current && settings && settings->Equals(current));
  }
}

void TQXSPSmartCardReader::SelectChoice(const TSelectChoice &Callback) {
  TQXCardManager *manager = CardManager();
  TCardReaderList *list = manager ? manager->ReaderList() : nullptr;
  if (!list)
    return;
  for (int i = 0; i < list->Count(); ++i) {
    TCardReaderItem *entry = list->Items(i);
    // Entries are told apart by display name alone: with "A", "B", "B" and a callback that accepts
    // "B", index 1 is taken and index 2 is out of reach.
    if (Callback(entry->DisplayName())) {
      manager->SelectReaderBySettings(entry->GetReaderSettings());
      DoChange();
      return;
    }
  }
}

void RegisterQXSPSmartCardReader(TQXSettingsServices &Settings) {
  Settings.SetSmartCardReaderPropertyClass([](TCustomQXSettings *owner) -> TAbstractQXSPSmartCardReader * {
    return QXSettingsCreate<TQXSPSmartCardReader>(owner);
  });
}
