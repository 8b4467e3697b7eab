#pragma once

// The program's texts by number: the string table, the text service
// GetResourceText that expands references to other texts ("Get(12)") and to
// single characters ("Chr(65)"), and the language text classes.
#include "library/core/QXClasses.h"
#include "library/core/QXResourceString.h"

#include <QStringList>

#include <map>
#include <optional>

// The program's string table: resource strings by identifier, loaded (and
// translated) each time they are asked for.
class TStringTable {
public:
  // Adds or replaces the entry.
  void Add(quint16 id, TResourceString text);
  void Remove(quint16 id);
  // The entry's text; none when there is no such entry.
  std::optional<QString> Find(quint16 id) const;

private:
  std::map<quint16, TResourceString> m_Entries;
};

// The program's table; entry 2 is the warning about a missing text, with the
// missing identifier as its one integer placeholder.
TStringTable &ProgramStringTable();

// The text of entry Id, its references expanded (ExpandTexts); a text that
// ends with the delete character (127) loses that one character, and the text
// "LC_EmptyStr" counts as empty. An empty result for an identifier above 9
// shows a warning first. Never raises; "" on any failure.
QString GetResourceText(quint16 Id);

// Replaces each "Get(n)" by GetResourceText(n), searching again from the start
// each time, then each "Chr(n)" by the character with the low 8 bits of n. A
// reference without ")", with an identifier that is no decimal number from 0
// to 65535, or texts that refer to each other in a loop make the whole result
// "".
QString ExpandTexts(const QString &Text);

// A component holding lines "identifier=text" (SLText) and their template
// (SLTextTemplate).
class TLanguageText : public TQXComponent {
  QX_DECLARE_CLASS(TLanguageText, TQXComponent)
public:
  using TQXComponent::TQXComponent;

  QStringList &SLText() { return m_SLText; }
  QStringList &SLTextTemplate() { return m_SLTextTemplate; }
  // The text of the line whose name is Id in decimal, cut to 255 characters;
  // empty when there is none.
  QString GetText(quint16 Id) const;

private:
  QStringList m_SLText;
  QStringList m_SLTextTemplate;
};

// A language: two strings and its own texts.
class TLanguage {
public:
  QString Name;
  QString FileName;
  TLanguageText &Text() { return m_Text; }

private:
  TLanguageText m_Text;
};

class TLanguageCollection {
public:
  TLanguage &Add();
  int Count() const { return int(m_Items.size()); }
  TLanguage &Item(int index) { return *m_Items.at(size_t(index)); }

private:
  std::vector<std::unique_ptr<TLanguage>> m_Items;
};
