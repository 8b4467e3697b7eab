// Property classes: text conversions by kind, choices, folder and file-name
// rules, GUID and binary strings, installer texts, editor frames and images.
#include "SettingsFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qxtest;

namespace {

// An enumeration, Boolean or set property over a list of value names.
class TTestEnum : public TCustomQXSettingsEnumProperty {
public:
  // The value starts at the default. Empty name lists are allowed: ValueName then falls back to
  // the base class, and ValueDisplayName falls back to ValueName.
  TTestEnum(TCustomQXSettings *AOwner, QString AName, TQXValueKind AKind, QStringList ANames,
            QStringList ADisplayNames, qint64 ADefault)
      : TCustomQXSettingsEnumProperty(AOwner, std::move(AName), {}, {}), m_Kind(AKind),
        m_Names(std::move(ANames)), m_DisplayNames(std::move(ADisplayNames)), m_Value(ADefault),
        m_Default(ADefault) {}

  qint64 Value() const { return m_Value; }
  TQXValueKind ValueKind() const override { return m_Kind; }
  bool IsSet() const override { return m_Kind == TQXValueKind::vkSet; }
  // A Boolean has a fixed maximum because it may come without names, where size - 1 would give -1.
  // Three names give 2.
  qint64 MaxOrdinal() const override { return m_Kind == TQXValueKind::vkBoolean ? 1 : m_Names.size() - 1; }
  QString ValueName(qint64 o) const override {
    // With names given, an ordinal outside the list yields an empty string, since
    // QStringList::value checks the range.
    return m_Names.isEmpty() ? TCustomQXSettingsEnumProperty::ValueName(o) : m_Names.value(o);
  }
  QString ValueDisplayName(qint64 o) const override {
    return m_DisplayNames.isEmpty() ? ValueName(o) : m_DisplayNames.value(o);
  }
  // The conversions reach the value by property name, so "Value" and "DefaultValue" must be
  // answered here; other names go to the base class.
  QVariant GetPropValue(const QString &PropName) const override {
    if (PropName == "Value")
      return m_Value;
    if (PropName == "DefaultValue")
      return m_Default;
    return TCustomQXSettingsEnumProperty::GetPropValue(PropName);
  }
  void SetPropValue(const QString &PropName, const QVariant &Value) override {
    if (PropName != "Value")
      return TCustomQXSettingsEnumProperty::SetPropValue(PropName, Value);
    // DoChange runs after the new value is stored, and not at all when the value stays the same.
    if (Value.toLongLong() != m_Value) {
      m_Value = Value.toLongLong();
      DoChange();
    }
  }

private:
  TQXValueKind m_Kind;
  QStringList m_Names, m_DisplayNames;
  qint64 m_Value, m_Default;
};

// A floating-point property, for the conversions of that kind.
class TTestFloat : public TCustomQXSettingsProperty {
public:
  TTestFloat(TCustomQXSettings *AOwner, double AValue)
      : TCustomQXSettingsProperty(AOwner, "Float", {}, {}), m_Value(AValue) {}
  double Value() const { return m_Value; }
  TQXValueKind ValueKind() const override { return TQXValueKind::vkFloat; }
  QString DefaultEditFrameClass() const override { return {}; }
  // Answers "Value" alone. "DefaultValue" goes to the base class, so this property offers no
  // default of its own.
  QVariant GetPropValue(const QString &PropName) const override {
    return PropName == "Value" ? QVariant(m_Value) : TCustomQXSettingsProperty::GetPropValue(PropName);
  }
  void SetPropValue(const QString &PropName, const QVariant &Value) override {
    if (PropName != "Value")
      return TCustomQXSettingsProperty::SetPropValue(PropName, Value);
    m_Value = Value.toDouble();
  }

private:
  double m_Value;
};

// A property that publishes no value.
class TBareProperty : public TCustomQXSettingsProperty {
public:
  // Without an override of GetPropValue, a request for "Value" ends in the base class, which
  // raises the error tested below.
  TBareProperty(TCustomQXSettings *AOwner) : TCustomQXSettingsProperty(AOwner, "Bare", {}, {}) {}
  QString DefaultEditFrameClass() const override { return {}; }
};

// The position is the ordinal: poPreview 0, poPrinter 1, poDialog 2. For a set it is the bit
// number, and the display names must keep the same order.
const QStringList OutputNames{"poPreview", "poPrinter", "poDialog"};
const QStringList OutputDisplayNames{"Bildschirm", "Drucker", "Dialog"};

// One node holding the properties a test creates.
struct TPropertyTree {
  TCustomQXSettings *Node = nullptr;
  // Declared after Node, because its initializer sets Node through the callback and a later
  // nullptr initializer would undo that.
  std::unique_ptr<TTestSettings> Root = MemoryTree([this](TCustomQXSettings *n) { Node = n; });
};

TEST(SettingsProperties, IntegerTextsThatAreNoNumberKeepTheValue) {
  TPropertyTree tree;
  TQXSPInteger *number = AddInteger(tree.Node, "Number", 7);
  // The cases build on each other: a refused text keeps the value of the case before. After "-5",
  // both "" and "2147483648", one above the largest qint32, leave -5.
  const std::pair<const char *, qint32> cases[] = {
      {"12a", 7}, {"-5", -5}, {"", -5}, {"2147483648", -5}, {"30", 30}};
  for (const auto &[text, expected] : cases) {
    number->SetText(text);
    EXPECT_EQ(number->Value(), expected) << text;
  }
  EXPECT_EQ(number->Text(), "30");
  EXPECT_EQ(number->DisplayText(), "30");
  EXPECT_EQ(number->InstallerValueText(), "#30");
}

TEST(SettingsProperties, BooleanTextsAcceptNumbersAndTheGermanWords) {
  TPropertyTree tree;
  auto *flag = QXSettingsCreate<TTestEnum>(tree.Node, "Flag", TQXValueKind::vkBoolean, QStringList{},
                                           QStringList{}, 0);
  // Numbers count as true unless zero, so "5" gives 1, and the words match in any case.
  // "vielleicht" is refused and keeps the 0 set just before it.
  const std::pair<const char *, qint64> cases[] = {{"Ja", 1}, {"nein", 0}, {"TRUE", 1},      {"false", 0},
                                                   {"5", 1},  {"0", 0},    {"vielleicht", 0}};
  for (const auto &[text, expected] : cases) {
    flag->SetText(text);
    EXPECT_EQ(flag->Value(), expected) << text;
  }
  // Repeats the refusal starting from 1. In the table the value was already 0, so a conversion of
  // unknown words to false would have gone unnoticed.
  flag->SetText("Ja");
  flag->SetText("vielleicht");
  EXPECT_EQ(flag->Value(), 1);
  EXPECT_EQ(flag->Text(), "1");
}

TEST(SettingsProperties, EnumerationsConvertByValueName) {
  TPropertyTree tree;
  auto *output = QXSettingsCreate<TTestEnum>(tree.Node, "Output", TQXValueKind::vkEnumeration, OutputNames,
                                             OutputDisplayNames, 1);
  EXPECT_EQ(output->Text(), "poPrinter");
  EXPECT_EQ(output->DisplayText(), "Drucker");
  // Value names match without regard to case. The display name "Drucker" is not accepted by
  // SetText, so the value then stays 2.
  output->SetText("PODIALOG");
  EXPECT_EQ(output->Value(), 2);
  output->SetText("Drucker");
  EXPECT_EQ(output->Value(), 2);
  EXPECT_EQ(output->InstallerValueText(), "poDialog");

  QStringList choices;
  // The star marks the selected choice. Choices are listed by display name in ordinal order.
  output->GetChoices([&](const QString &text, bool selected) { choices << text + (selected ? "*" : ""); });
  EXPECT_EQ(choices, (QStringList{"Bildschirm", "Drucker", "Dialog*"}));
  // SelectChoice asks the callback with display names, unlike SetText. When the callback accepts
  // none, the value stays as it was.
  output->SelectChoice([](const QString &text) { return text == "Drucker"; });
  EXPECT_EQ(output->Value(), 1);
  output->SelectChoice([](const QString &) { return false; });
  EXPECT_EQ(output->Value(), 1);
}

TEST(SettingsProperties, SetsConvertMemberByMember) {
  TPropertyTree tree;
  auto *outputs = QXSettingsCreate<TTestEnum>(tree.Node, "Outputs", TQXValueKind::vkSet, OutputNames,
                                              OutputDisplayNames, 0);
  // poPreview is bit 0 and poDialog bit 2, which gives 0b101 whatever the order of the input. Text
  // lists the members by ordinal and separates them with spaces, not commas.
  outputs->SetText("poDialog,poPreview");
  EXPECT_EQ(outputs->Value(), 0b101);
  EXPECT_EQ(outputs->Text(), "poPreview poDialog");
  EXPECT_EQ(outputs->DisplayText(), "Bildschirm Dialog");

  QStringList choices;
  outputs->GetChoices([&](const QString &text, bool selected) { choices << text + (selected ? "*" : ""); });
  EXPECT_EQ(choices, (QStringList{"Bildschirm*", "Drucker", "Dialog*"}));
  // The callback decides on every member: "Drucker" and "Dialog" set bits 1 and 2, and the refusal
  // of "Bildschirm" clears bit 0, so 0b101 becomes 0b110.
  outputs->SelectChoice([](const QString &text) { return text != "Bildschirm"; });
  EXPECT_EQ(outputs->Value(), 0b110);
}

TEST(SettingsProperties, FloatsUseThePointInTheStoreAndTheCommaOnScreen) {
  TPropertyTree tree;
  auto *number = QXSettingsCreate<TTestFloat>(tree.Node, 1.5);
  EXPECT_EQ(number->Text(), "1.5");
  EXPECT_EQ(number->DisplayText(), "1,5");
  // A text that is no number is ignored and keeps 1.5, as with integers.
  number->SetText("abc");
  EXPECT_EQ(number->Value(), 1.5);
  number->SetText("1E20");
  EXPECT_EQ(number->Text(), "1E20");
  number->SetText("1");
  // 80-bit extended 1.0: mantissa 8000000000000000, exponent 3FFF, first byte first
  EXPECT_EQ(number->InstallerValueText(), "#x0000000000000080FF3F");
}

TEST(SettingsProperties, APropertyWithoutValueOrWithAnUnknownKindRaises) {
  TPropertyTree tree;
  auto *bare = QXSettingsCreate<TBareProperty>(tree.Node);
  // A try block instead of EXPECT_THROW, so that the message can be compared too; ADD_FAILURE
  // catches the case where nothing is thrown.
  try {
    bare->Text();
    ADD_FAILURE();
  } catch (const EQXSettingsPropertyError &e) {
    EXPECT_EQ(e.Message(), "Eigenschaft Value existiert nicht.");
  }
  // Unlike Text, these two calls must cope with the missing value: IsDefault answers false and
  // ResetToDefault returns without raising.
  EXPECT_FALSE(bare->IsDefault());
  bare->ResetToDefault();
  EXPECT_THROW(bare->InstallerValueText(), EQXSettingsPropertyConvertError);
}

TEST(SettingsProperties, StringsNotifyOnlyRealChanges) {
  TPropertyTree tree;
  TQXSPString *text = AddString(tree.Node, "Text", "abc");
  int changes = 0;
  text->SetOnChange([&](TCustomQXSettingsProperty *sender) {
    EXPECT_EQ(sender, text);
    ++changes;
  });
  // Setting the same text is no change, but "ABC" is, so the comparison respects case. SetText
  // with the same "ABC" adds nothing, which leaves one notification.
  text->SetValue("abc");
  text->SetValue("ABC");
  text->SetText("ABC");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(text->State().Contains(sChanged));
  EXPECT_FALSE(text->IsDefault());
  text->ResetToDefault();
  EXPECT_TRUE(text->IsDefault());
  EXPECT_EQ(text->InstallerValueText(), "abc");
}

TEST(SettingsProperties, FoldersMustExistOrAreCreated) {
  QTemporaryDir temp;
  const QString existing = temp.filePath("Berichte");
  QDir().mkpath(existing);
  TPropertyTree tree;
  // The last two arguments are the rules under test: the first demands an existing folder, the
  // second creates a missing one. The default is deliberately a folder that does not exist.
  auto *strict = QXSettingsCreate<TQXSPFolder>(tree.Node, "Strict", TResourceString{}, TResourceString{},
                                               temp.filePath("fehlt/"), true, false);
  auto *loose = QXSettingsCreate<TQXSPFolder>(tree.Node, "Loose", TResourceString{}, TResourceString{}, "",
                                              false, false);
  auto *created = QXSettingsCreate<TQXSPFolder>(tree.Node, "Created", TResourceString{}, TResourceString{},
                                                "", false, true);

  // The trailing slash is removed before the value is kept. The missing folder "anders" is then
  // refused, and the old value stays.
  strict->SetValue(existing + "/");
  EXPECT_EQ(strict->Value(), existing);
  strict->SetValue(temp.filePath("anders"));
  EXPECT_EQ(strict->Value(), existing);
  // the default is taken even though the folder does not exist
  strict->ResetToDefault();
  EXPECT_EQ(strict->Value(), temp.filePath("fehlt"));

  // With neither rule set, a missing folder is accepted and not created. Both trailing slashes go.
  loose->SetValue(temp.filePath("nirgends//"));
  EXPECT_EQ(loose->Value(), temp.filePath("nirgends"));
  EXPECT_FALSE(QDir(loose->Value()).exists());

  // Setting the value creates the folder at once, including the missing parent "neu".
  created->SetValue(temp.filePath("neu/tief/"));
  EXPECT_TRUE(QDir(temp.filePath("neu/tief")).exists());
  EXPECT_EQ(created->ImageIndex(), 12);
}

TEST(SettingsProperties, AFileNameThatMustExistRefusesMissingFilesButNotItsDefault) {
  QTemporaryDir temp;
  const QString database = temp.filePath("Vorlan.mdb");
  TPropertyTree tree;
  // The default names a file that is never created here, so the reset at the end can show that a
  // default is exempt from the existence rule.
  auto *file = QXSettingsCreate<TQXSPFileName>(tree.Node, "FileName", TResourceString{}, TResourceString{},
                                               database, true, "Datenbanken (*.mdb)|*.mdb", ".mdb", false);
  // Opening for writing creates the empty file, which gives the property one name it must accept.
  QFile other(temp.filePath("Alt.mdb"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();

  file->SetValue(other.fileName());
  EXPECT_EQ(file->Value(), other.fileName());
  file->SetValue(temp.filePath("Fehlt.mdb"));
  EXPECT_EQ(file->Value(), other.fileName());
  // The path exists but is a folder, which does not count as an existing file, so the value stays.
  file->SetValue(temp.path());
  EXPECT_EQ(file->Value(), other.fileName());
  file->ResetToDefault();
  EXPECT_EQ(file->Value(), database);
  EXPECT_FALSE(file->AutoCreate());
  EXPECT_EQ(file->DefaultExt(), ".mdb");
  EXPECT_EQ(file->ImageIndex(), 13);
}

TEST(SettingsProperties, GUIDsAndBinaryStrings) {
  TPropertyTree tree;
  const QUuid id("{a7d3066a-4c55-45a2-a745-7dc43fcbc3ab}");
  auto *guid = QXSettingsCreate<TQXSPGUID>(tree.Node, "Id", TResourceString{}, TResourceString{}, id);
  // The text is kept in upper case with braces, although the GUID was given in lower case.
  EXPECT_EQ(guid->Value(), "{A7D3066A-4C55-45A2-A745-7DC43FCBC3AB}");
  EXPECT_EQ(guid->AsGUID(), id);
  // A malformed text is not refused; it reads back as a null GUID. SetAsGUID writes the same form
  // as the default, so IsDefault holds again.
  guid->SetValue("abc");
  EXPECT_TRUE(guid->AsGUID().isNull());
  guid->SetAsGUID(id);
  EXPECT_TRUE(guid->IsDefault());

  auto *bytes = QXSettingsCreate<TQXSPBinaryString>(tree.Node, "Key", TResourceString{}, TResourceString{},
                                                    QByteArray("\x0A\xFF", 2));
  EXPECT_EQ(bytes->HexValue(), "0AFF");
  EXPECT_EQ(bytes->DisplayText(), "0AFF");
  EXPECT_TRUE(bytes->Hidden());
  bytes->SetHexValue("00FF10");
  // The explicit length matters: without it QByteArray would stop at the leading zero byte and
  // give an empty array.
  EXPECT_EQ(bytes->Bytes(), QByteArray("\x00\xFF\x10", 3));
  EXPECT_EQ(bytes->ImageIndex(), 11);
}

TEST(SettingsProperties, EditorFramesMustDescendFromTheFrameBase) {
  // Class descriptions that stand in for real frames. The second one leads to the frame base
  // through its parent, while "TForm" leads directly to TObject and must be refused.
  static const TQXClassInfo frameBase{"TCustomQXSettingsPropertyEditFrame", &TObject::ClassInfo(), {}};
  static const TQXClassInfo spinFrame{"TSpinFrame", &frameBase, {}};
  static const TQXClassInfo notAFrame{"TForm", &TObject::ClassInfo(), {}};
  TPropertyTree tree;
  TQXSPInteger *number = AddInteger(tree.Node, "Number", 1);
  EXPECT_EQ(number->EditFrameClass(), "TQXSPNumericEditFrame");
  EXPECT_EQ(AddString(tree.Node, "Text", "")->EditFrameClass(), "TQXSPTextEditFrame");
  number->SetEditFrameClass(spinFrame);
  EXPECT_EQ(number->EditFrameClass(), "TSpinFrame");
  try {
    number->SetEditFrameClass(notAFrame);
    ADD_FAILURE();
  } catch (const EQXSettingsException &e) {
    EXPECT_EQ(e.Message(), "TForm ist nicht von TCustomQXSettingsPropertyEditFrame abgeleitet!");
  }
  // The refused class must not replace the one set before.
  EXPECT_EQ(number->EditFrameClass(), "TSpinFrame");
  EXPECT_EQ(number->ImageIndex(), 8);
  // An index set by hand replaces the 8 that an integer property has by default.
  number->SetImageIndex(3);
  EXPECT_EQ(number->ImageIndex(), 3);
}

TEST(SettingsProperties, AssignCopiesTheDescriptionAndTheValue) {
  TPropertyTree tree;
  TQXSPInteger *source = AddInteger(tree.Node, "Source", 1);
  TQXSPInteger *target = AddInteger(tree.Node, "Target", 2);
  source->SetValue(9);
  source->SetHelpKeyword("hilfe");
  source->SetStoreDefaultValue(false);
  // Takes over the name as well, so both properties under the node are now called "Source".
  // StoreDefaultValue is not copied: the source has false, the target keeps true.
  target->Assign(source);
  EXPECT_EQ(target->Value(), 9);
  EXPECT_EQ(target->Name(), "Source");
  EXPECT_EQ(target->HelpKeyword(), "hilfe");
  EXPECT_TRUE(target->StoreDefaultValue());
  // A plain node is no property and has no value to take over, so assigning it raises an error.
  EXPECT_THROW(target->Assign(tree.Node), EConvertError);
}

} // namespace
