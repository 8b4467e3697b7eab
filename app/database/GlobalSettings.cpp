/*
 * Fills the settings and the company record with default rows, and translates a few fixed words
 * between the stored German and the current language. The constructors use the same assigning
 * functions as loading does, so defaults and stored rows take one path. The two word functions
 * walk the same list in opposite directions.
 */
#include "app/database/GlobalSettings.h"

#include "app/database/DataBaseTables.h"
#include "app/database/SettingsRows.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXService.h"

#include <QStringList>

#include <stdexcept>

namespace {

constexpr const char *Unit = "GlobalSettings";

QX_RESOURCESTRING(SPoints, Unit, "Punkte");
QX_RESOURCESTRING(SCardValue, Unit, "Kartenwert");
QX_RESOURCESTRING(SAmountOnCard, Unit, "Betrag auf Karte");
QX_RESOURCESTRING(SCardPoints, Unit, "Kartenpunkte");
QX_RESOURCESTRING(SVATNumber, Unit, "MWSt-Nr.");
QX_RESOURCESTRING(SSalesTaxID, Unit, "UST-ID");

constexpr TResourceString CardValueWords[] = {SCardValue, SAmountOnCard, SCardPoints};
constexpr TResourceString CompanyIDWords[] = {SVATNumber, SSalesTaxID};
constexpr TResourceString TranslatedWords[] = {SPoints,     SCardValue, SAmountOnCard,
                                               SCardPoints, SVATNumber, SSalesTaxID};

template <size_t N> QStringList Shown(const TResourceString (&words)[N]) {
  QStringList shown;
  for (const TResourceString &word : words)
    shown << word.Load();
  return shown;
}

// Index 10 passes as well, although only 0 to 9 reach the database; -1 and 11 are refused.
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

QStringList CardUnitChoices() {
  // The currency codes are the same in each language, so they are not in TranslatedWords and pass
  // both word functions unchanged.
  return {QStringLiteral("CHF"), QStringLiteral("EUR"), SPoints.Load()};
}

QStringList CardValueDescriptionChoices() {
  return Shown(CardValueWords);
}

QStringList CompanyIDDescrChoices() {
  return Shown(CompanyIDWords);
}

QString ShownSettingWord(const QString &stored) {
  // Compares with the German source text, not with a translation, so the result does not depend on
  // the language in which the word was chosen.
  for (const TResourceString &word : TranslatedWords)
    if (QAnyStringView::equal(stored, QUtf8StringView(word.Text)))
      return word.Load();
  return stored;
}

QString StoredSettingWord(const QString &shown) {
  // Matches against the language current at the call: a word shown before a language change may no
  // longer be recognised and would be stored as typed. If two words share a translation, the first
  // in the list wins.
  for (const TResourceString &word : TranslatedWords)
    if (shown == word.Load())
      return QString::fromUtf8(word.Text);
  return shown;
}
