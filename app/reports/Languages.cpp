/*
 * Looks up texts by number and expands the references inside them. Expansion and lookup call each
 * other: a "Get(" reference leads back to GetResourceText, which expands the text it finds. A
 * depth counter per thread stops texts that nest too deep, and a loop found in a nested call is
 * thrown on to the outer one. An empty result may show the operator a warning, whose wording comes
 * from the same table.
 */
#include "app/reports/Languages.h"

#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"

namespace {

QX_RESOURCESTRING(STextMissing, "Languages", "Der Text Nr. %d ist nicht vorhanden.");

constexpr quint16 kTextMissingId = 2;
constexpr QChar kDelete(0x7F);
// Texts that refer to texts may nest this deep; deeper counts as a loop.
constexpr int kMaxTextDepth = 16;
// Stops loops that the depth counter cannot see. If text 20 is "Chr(71)et(20)", it expands to
// "Get(20)", so a text asking for it gets the same reference back each time without nesting
// deeper.
constexpr int kMaxReferences = 10000;

// A reference that cannot be expanded; the whole expansion gives "".
struct ETextFault {};
// Texts that refer to each other without end; ends every nested expansion.
struct ETextLoop {};

// Number of GetResourceText expansions now running on this thread; above 0 means the call is
// nested.
thread_local int t_Depth = 0;

class TDepthGuard {
public:
  TDepthGuard() {
    // Throws before counting up. The destructor does not run after a throwing constructor, so the
    // counter stays balanced.
    if (t_Depth >= kMaxTextDepth)
      throw ETextLoop();
    ++t_Depth;
  }
  ~TDepthGuard() { --t_Depth; }
  TDepthGuard(const TDepthGuard &) = delete;
  TDepthGuard &operator=(const TDepthGuard &) = delete;
};

// A decimal number from 0 to 65535: blanks, a sign, digits.
int ReferenceNumber(const QString &text) {
  // Blanks are accepted only in front: " +12" gives 12, while "12 " and "-5" are faults. "-0"
  // passes as 0.
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' '))
    ++i;
  const bool negative = i < text.size() && text[i] == QLatin1Char('-');
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    ++i;
  if (i == text.size())
    throw ETextFault();
  qint64 number = 0;
  for (; i < text.size(); ++i) {
    // Testing the size before the next digit is added keeps long digit strings from overflowing;
    // the check after the loop catches values such as 65536.
    if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9') || number > 65535)
      throw ETextFault();
    number = number * 10 + (text[i].unicode() - '0');
  }
  if (negative && number != 0)
    throw ETextFault();
  if (number > 65535)
    throw ETextFault();
  return int(number);
}

// Replaces every reference "<tag>n)" by replace(n), searching from the start
// after each replacement.
template <class F> QString ExpandReferences(QString text, const QString &tag, F replace) {
  for (int count = 0;; ++count) {
    const qsizetype at = text.indexOf(tag);
    if (at < 0)
      return text;
    if (count >= kMaxReferences)
      throw ETextLoop();
    const qsizetype start = at + tag.size();
    // The first character after "(" always belongs to the identifier.
    const qsizetype close = start < text.size() ? text.indexOf(QLatin1Char(')'), start + 1) : -1;
    if (close < 0)
      throw ETextFault();
    const int number = ReferenceNumber(text.mid(start, close - start));
    text = text.left(at) + replace(number) + text.mid(close + 1);
  }
}

QString Expand(const QString &text) {
  // Get runs before Chr, so characters inserted by Chr at this level are not searched for "Get(".
  // They can complete another "Chr(": "Chr(67)hr(65)" becomes "Chr(65)" and then "A".
  const QString withTexts =
      ExpandReferences(text, QStringLiteral("Get("), [](int id) { return GetResourceText(quint16(id)); });
  return ExpandReferences(withTexts, QStringLiteral("Chr("),
                          [](int code) { return QString(QChar(code & 0xFF)); });
}

void WarnMissing(quint16 id) {
  const QString format = GetResourceText(kTextMissingId);
  ShowOperatorMessage(Format(format, {int(id)}), mtWarning, {mbOK}, mbOK);
}

} // namespace

void TStringTable::Add(quint16 id, TResourceString text) {
  m_Entries[id] = text;
}

void TStringTable::Remove(quint16 id) {
  m_Entries.erase(id);
}

std::optional<QString> TStringTable::Find(quint16 id) const {
  const auto it = m_Entries.find(id);
  if (it == m_Entries.end())
    return std::nullopt;
  return it->second.Load();
}

TStringTable &ProgramStringTable() {
  // Entry 2 is present from the start, so WarnMissing has its wording before other texts are
  // added.
  static TStringTable table = [] {
    TStringTable entries;
    entries.Add(kTextMissingId, STextMissing);
    return entries;
  }();
  return table;
}

QString GetResourceText(quint16 Id) {
  // Read before the guard counts this call, so it tells whether another expansion is already
  // running.
  const bool nested = t_Depth > 0;
  QString result;
  try {
    {
      // The inner block ends the guard before the warning below, which itself calls
      // GetResourceText.
      TDepthGuard depth;
      result = Expand(ProgramStringTable().Find(Id).value_or(QString()));
    }
  } catch (const ETextLoop &) {
    if (nested)
      throw;
    result.clear();
  } catch (...) {
    // A faulty reference empties only this text; an outer text that refers to it goes on with "".
    result.clear();
  }
  try {
    // The limit also keeps entry 2 from warning about itself. The test comes before the two steps
    // below, so an entry "Chr(127)" or "LC_EmptyStr" is empty on purpose and gives no warning.
    if (result.isEmpty() && Id > 9)
      WarnMissing(Id);
    if (result.endsWith(kDelete))
      result.chop(1);
    if (result == QLatin1String("LC_EmptyStr"))
      result.clear();
  } catch (...) {
    result.clear();
  }
  return result;
}

QString ExpandTexts(const QString &Text) {
  const bool nested = t_Depth > 0;
  try {
    return Expand(Text);
  } catch (const ETextLoop &) {
    if (nested)
      throw;
  } catch (...) {
  }
  return QString();
}

QString TLanguageText::GetText(quint16 Id) const {
  const QString name = QString::number(Id);
  for (const QString &line : m_SLText) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // The name must match exactly, so "012=x" is not found for 12. The first matching line wins,
    // and the text may hold further equals signs: "12=a=b" gives "a=b".
    if (equals >= 0 && line.left(equals) == name)
      return line.mid(equals + 1).left(255);
  }
  return QString();
}

// Each language is a separate heap object, so the returned reference stays valid when more are
// added.
TLanguage &TLanguageCollection::Add() {
  m_Items.push_back(std::make_unique<TLanguage>());
  return *m_Items.back();
}
