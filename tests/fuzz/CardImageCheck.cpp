// A card image of any bytes, as a machine in the field may have written it, in
// every registered card class: every property reads its text and validity,
// the card saves to a stream that loads back, and a valid property given its
// own text keeps it.
#include "CardImageCheck.h"
#include "FuzzChecks.h"

#include "cards/families/EnergyCards.h"
#include "cards/families/MaltorenCards.h"
#include "cards/families/SchulthessCards.h"
#include "cards/families/VZugCards.h"

#include <QBuffer>

#include <map>

namespace qxfuzz {

const std::vector<TCardClassRegistration> &CardRegistrations() {
  static const std::vector<TCardClassRegistration> all = [] {
    std::vector<TCardClassRegistration> list;
    for (auto registrations : {RegisterCommonCards(), RegisterMaltorenCards(), RegisterSchulthessCards(),
                               RegisterVZugCards(), RegisterEnergyCards()})
      list.insert(list.end(), registrations.begin(), registrations.end());
    return list;
  }();
  return all;
}

// Whether the class's fields fit on the chip: a blank card takes its defaults.
bool LayoutFits(const TSmartCardClass &cls, TSmartCardType chip) {
  auto card = cls.Create(chip);
  const TCardUpdateMode update(*card);
  try {
    card->SetDefaults();
  } catch (const ERangeError &) {
    return false;
  }
  return true;
}

std::vector<TSmartCardType> CardChips(const TSmartCardClass &cls) {
  static std::map<QString, std::vector<TSmartCardType>> known;
  const auto found = known.find(cls.ClassName());
  if (found != known.end())
    return found->second;
  TSmartCardTypes chips = cls.DefaultSmartCardTypes();
  if (chips.IsEmpty())
    chips =
        dynamic_cast<const TCustomMemoryCard &>(*cls.Create()).MemoryCardClass().SupportedSmartCardTypes();
  std::vector<TSmartCardType> list;
  for (int ordinal = 0; ordinal < SmartCardTypeCount; ++ordinal)
    if (chips.Contains(SmartCardTypeFromOrdinal(ordinal)) &&
        LayoutFits(cls, SmartCardTypeFromOrdinal(ordinal)))
      list.push_back(SmartCardTypeFromOrdinal(ordinal));
  return known[cls.ClassName()] = list;
}

} // namespace qxfuzz

namespace {

// Every property's validity and texts, one line each (of the editing layer's
// properties those that are available: the others are never shown or read).
QStringList Texts(TCustomSmartCard &card) {
  QStringList texts;
  TCustomSmartCardPropertyCollection *properties = card.Properties();
  for (int i = 0; i < properties->Count(); ++i) {
    TCustomSmartCardProperty *property = properties->Items(i);
    auto *edit = dynamic_cast<TCustomCardEditSmartCardProperty *>(property);
    if (edit && !edit->GetAvailable())
      continue;
    QString line = QString::number(property->IsValid()) + QLatin1Char(' ') +
                   QString::fromLatin1(property->GetData().toHex());
    if (edit)
      line += QLatin1Char(' ') + edit->GetAddressText() + QLatin1Char(' ') + edit->GetLocationText() +
              QLatin1Char(' ') + edit->GetText() + QLatin1Char(' ') + edit->GetCellText() + QLatin1Char(' ') +
              edit->GetValuesText() + QLatin1Char(' ') + edit->GetHint();
    texts << line;
  }
  return texts;
}

// The card saves to a stream that loads to a card that saves and loads to
// itself (a card whose image is encoded from what it holds may write another
// image than it was given, but then the same one each time).
QString CheckSaved(const TSmartCardClass &cls, const TCustomSmartCard &card) {
  for (bool enciphered : {false, true}) {
    const auto trip = [&](const TCustomSmartCard &from) {
      const QByteArray bytes = qxfuzz::Written([&](QIODevice &out) { from.SaveToStream(out, enciphered); });
      auto loaded = cls.Create(from.GetSmartCardType());
      qxfuzz::ReadFrom(bytes, [&](QIODevice &in) { loaded->LoadFromStream(in); });
      return loaded;
    };
    const auto once = trip(card);
    const auto twice = trip(*once);
    if (twice->GetImage() != once->GetImage())
      return QStringLiteral("a saved and loaded card loads to another image");
    if (Texts(*twice) != Texts(*once))
      return QStringLiteral("a saved and loaded card loads to other texts");
  }
  return QString();
}

// A valid property that an operator may edit, given its own text, stays
// valid, and from then on keeps its value and text when given its text again
// (the first time a value may be normalised: an unknown code becomes the code
// of "unknown").
QString CheckOwnTexts(TCustomSmartCard &card) {
  TCustomSmartCardPropertyCollection *properties = card.Properties();
  for (int i = 0; i < properties->Count(); ++i) {
    auto *edit = dynamic_cast<TCustomCardEditSmartCardProperty *>(properties->Items(i));
    if (!edit || edit->GetReadOnly() || !edit->IsValid() || !edit->GetAvailable())
      continue;
    const QString first = edit->GetText();
    try {
      edit->SetText(first);
      const QByteArray data = edit->GetData();
      const QString text = edit->GetText();
      edit->SetText(text);
      if (!edit->IsValid() || edit->GetData() != data || edit->GetText() != text)
        return QStringLiteral("property at %1 given its text \"%2\" holds %3 (\"%4\"), not %5")
            .arg(edit->GetAddressText(), text, QString::fromLatin1(edit->GetData().toHex()), edit->GetText(),
                 QString::fromLatin1(data.toHex()));
    } catch (const Exception &error) {
      return QStringLiteral("property at %1 refuses its own text \"%2\": %3")
          .arg(edit->GetAddressText(), first, error.Message());
    }
  }
  return QString();
}

} // namespace

// The first byte chooses the class, the second its chip; the rest is the image.
QString CheckCardImage(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    if (bytes.size() < 2)
      return QString();
    const auto &registrations = qxfuzz::CardRegistrations();
    const TSmartCardClass &cls = *registrations[quint8(bytes[0]) % registrations.size()].CardClass;
    const std::vector<TSmartCardType> chips = qxfuzz::CardChips(cls);
    if (chips.empty())
      return QString();
    auto card = cls.Create(chips[quint8(bytes[1]) % chips.size()]);
    card->SetImage(bytes.mid(2));
    Texts(*card);
    QString fault = CheckSaved(cls, *card);
    if (fault.isEmpty())
      fault = CheckOwnTexts(*card);
    if (!fault.isEmpty())
      return cls.ClassName() + QStringLiteral(" on ") + ChipTypeName(card->GetSmartCardType()) +
             QStringLiteral(": ") + fault;
    return QString();
  });
}
