// The property base (loading, saving, the Changed rule, text conversions by
// kind) and the property classes.
#include "library/settings/QXSettingsProperties.h"
#include "library/core/QXBits.h"
#include "library/settings/QXSettingsScopes.h"
#include "library/settings/QXSettingsServices.h"
#include "library/settings/QXSettingsStorage.h"

#include <QDir>
#include <QFileInfo>

#include <bit>
#include <limits>

namespace {

QX_RESOURCESTRING(SLoadError, "QXSettingsProperties",
                  "Fehler beim Laden der Eigenschaft \"%0:s\" aus Speicher \"%1:s\" Sektion \"%2:s\": %3:s");
QX_RESOURCESTRING(SSaveError, "QXSettingsProperties",
                  "Fehler beim Speichern der Eigenschaft \"%0:s\" mit Wert \"%1:s\" in Speicher \"%2:s\" "
                  "Sektion \"%3:s\": %4:s");
QX_RESOURCESTRING(SInvalidPropertyType, "QXSettingsProperties", "Ungültiger Eigenschaftstyp: %s");
QX_RESOURCESTRING(SPropertyMissing, "QXSettingsProperties", "Eigenschaft %s existiert nicht.");
QX_RESOURCESTRING(SNotDerived, "QXSettingsProperties", "%0:s ist nicht von %1:s abgeleitet!");
QX_RESOURCESTRING(SNoStorage, "QXSettingsProperties", "Die Eigenschaft \"%s\" hat keinen Speicher.");

// The generic conversions, loading and default handling below reach a class's value through these
// two property names alone.
const QString ValueProp = QStringLiteral("Value");
const QString DefaultValueProp = QStringLiteral("DefaultValue");
const char EditFrameBaseClass[] = "TCustomQXSettingsPropertyEditFrame";

// Shifting a 64-bit value by a negative count or by 64 and more is undefined, so ordinals outside
// 0 to 63 count as not contained.
bool IsSetMember(quint64 bits, qint64 ordinal) {
  return ordinal >= 0 && ordinal < 64 && (bits >> ordinal) & 1u;
}
// Out of range the result is 0, which changes nothing when combined with other bits.
quint64 MemberBit(qint64 ordinal) {
  return ordinal >= 0 && ordinal < 64 ? quint64(1) << ordinal : 0;
}

// The ten bytes of the 80-bit extended value of a double, first byte first.
QByteArray ExtendedBytes(double value) {
  // Takes the double apart into sign, 11-bit exponent and 52-bit fraction. Example 2.0: the
  // exponent field 1024 becomes 16384 (0x4000) and the mantissa has only its top bit set, which
  // gives seven bytes 00, then 80 00 40.
  const quint64 bits = std::bit_cast<quint64>(value);
  const quint16 sign = quint16(bits >> 63);
  const int exponent = int((bits >> 52) & 0x7FF);
  const quint64 fraction = bits & ((quint64(1) << 52) - 1);
  // Zero matches none of the branches below and keeps exponent and mantissa at 0; only its sign is
  // added.
  quint16 extExponent = 0;
  quint64 mantissa = 0;
  if (exponent == 0x7FF) {
    extExponent = 0x7FFF;
    // Infinity and NaN keep the highest exponent. The extended format stores the leading 1
    // explicitly in bit 63, so the 52 fraction bits move up by 11 to end at bit 62.
    mantissa = (quint64(1) << 63) | (fraction << 11);
  } else if (exponent != 0) {
    // Replaces the exponent bias of the double, 1023, by that of the extended format, 16383.
    extExponent = quint16(exponent - 1023 + 16383);
    mantissa = (quint64(1) << 63) | (fraction << 11);
  } else if (fraction != 0) {
    // A subnormal double is fraction * 2^-1074 and becomes a normal extended value: its highest
    // set bit is moved to bit 63. For the smallest one, fraction 1, msb is 0, the exponent 15309
    // and the mantissa 2^63.
    const int msb = 63 - std::countl_zero(fraction);
    extExponent = quint16(msb - 1074 + 16383);
    mantissa = fraction << (63 - msb);
  }
  extExponent = quint16(extExponent | (sign << 15));
  QByteArray bytes;
  // Lowest byte first: eight bytes of mantissa, then the exponent, whose last byte carries the
  // sign in its top bit.
  for (int i = 0; i < 8; ++i)
    bytes += char((mantissa >> (8 * i)) & 0xFF);
  bytes += char(extExponent & 0xFF);
  bytes += char(extExponent >> 8);
  return bytes;
}

// A lone "/" is kept, so the root folder does not turn into an empty path.
QString WithoutTrailingDelimiter(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
    path.chop(1);
  return path;
}

// Throws instead of wrapping: 2147483648 would otherwise silently become a negative number.
qint32 CheckedInt32(qint64 value) {
  if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
    throw ERangeError();
  return qint32(value);
}

} // namespace

QString StorageFloatToText(double value) {
  // Fifteen significant digits show 0.1 as "0.1"; 17 would show 0.10000000000000001. The decimal
  // separator is a point whatever the locale.
  QString text = QString::number(value, 'g', 15);
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  if (e < 0)
    return text;
  // Brings the exponent into its short form: Qt's "1e-07" becomes "1E-7" and "1.5e+20" becomes
  // "1.5E20". The loop leaves at least one digit.
  QString exponent = text.mid(e + 1);
  const bool negative = exponent.startsWith(QLatin1Char('-'));
  if (negative || exponent.startsWith(QLatin1Char('+')))
    exponent.remove(0, 1);
  while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
    exponent.remove(0, 1);
  return text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

// On text that is no number the result is false and value stays untouched. A decimal point is
// expected, so "1,5" as DisplayText() writes it is refused.
bool StorageTextToFloat(const QString &text, double &value) {
  bool ok = false;
  const double parsed = text.trimmed().toDouble(&ok);
  if (ok)
    value = parsed;
  return ok;
}

// Without the settings services the result is an empty function, which callers must test before
// calling it.
TQXSmartCardReaderPropertyClass SmartCardReaderPropertyClass() {
  const TQXSettingsServices *services = QXService<TQXSettingsServices>();
  return services ? services->SmartCardReaderPropertyClass() : TQXSmartCardReaderPropertyClass();
}

// --- TCustomQXSettingsProperty

TCustomQXSettingsProperty::TCustomQXSettingsProperty(TCustomQXSettings *owner, QString name,
                                                     TResourceString caption, TResourceString hint,
                                                     int imageIndex)
    : m_Owner(owner), m_Name(std::move(name)), m_Caption(caption), m_Hint(hint), m_ImageIndex(imageIndex) {}

// Takes the property off the owner's list, so that the owner keeps no pointer to a destroyed
// object.
TCustomQXSettingsProperty::~TCustomQXSettingsProperty() {
  if (m_Owner)
    m_Owner->RemoveProperty(this);
}

// Registers here and not in the constructor, because a virtual call such as
// DefaultEditFrameClass() would not reach the derived class there. A property that is constructed
// without Init() is unknown to its owner.
void TCustomQXSettingsProperty::Init() {
  TQXPersistent::Init();
  m_EditFrameClass = DefaultEditFrameClass();
  if (m_Owner)
    m_Owner->AddProperty(this);
}

// The error policy belongs to the owner. A property without one throws, is not silent and has no
// error event.
TQXErrorNotification TCustomQXSettingsProperty::ErrorNotification() const {
  return m_Owner ? m_Owner->ErrorNotification() : nException;
}
TQXSettingsErrorOptions TCustomQXSettingsProperty::ErrorOptions() const {
  return m_Owner ? m_Owner->ErrorOptions() : 0;
}
bool TCustomQXSettingsProperty::SilentLoad() const {
  return m_Owner && m_Owner->SilentLoad();
}
bool TCustomQXSettingsProperty::SilentLoadDefaults() const {
  return m_Owner && m_Owner->SilentLoadDefaults();
}
bool TCustomQXSettingsProperty::SilentSave() const {
  return m_Owner && m_Owner->SilentSave();
}
bool TCustomQXSettingsProperty::SilentSaveDefaults() const {
  return m_Owner && m_Owner->SilentSaveDefaults();
}
TQXErrorEvent TCustomQXSettingsProperty::OnError() const {
  return m_Owner ? m_Owner->OnError() : TQXErrorEvent();
}
// Changes the policy of the owner and not just that of this property; without an owner the call
// has no effect.
void TCustomQXSettingsProperty::SetErrorNotification(TQXErrorNotification value) {
  if (m_Owner)
    m_Owner->SetErrorNotification(value);
}

// Without an owner defaults are requested for loading but, in the next method, not for saving.
bool TCustomQXSettingsProperty::LoadDefaultsRequest() const {
  return !m_Owner || m_Owner->LoadDefaultsRequest();
}
bool TCustomQXSettingsProperty::SaveDefaultsRequest() const {
  return m_Owner && m_Owner->SaveDefaultsRequest();
}
QString TCustomQXSettingsProperty::StorePath() const {
  return m_Owner ? m_Owner->StorePath() : QString();
}
// The owner's item name is put in front, so an owner "A" and a property "B" give "A_B".
QString TCustomQXSettingsProperty::ItemName() const {
  return m_Owner ? m_Owner->ItemName() + QLatin1Char('_') + m_Name : m_Name;
}
QString TCustomQXSettingsProperty::Caption() const {
  return m_Caption.Load();
}
QString TCustomQXSettingsProperty::Hint() const {
  return m_Hint.Load();
}

// Property and owner must both allow it; either one can switch off the storing of defaults.
bool TCustomQXSettingsProperty::StoreDefaultValue() const {
  return m_StoreDefaultValue && (!m_Owner || m_Owner->StoreDefaultValues());
}

// Save() writes nothing when this is false, and property lists delete a leftover stored value on
// the same condition. A change here therefore affects both writing and deleting.
bool TCustomQXSettingsProperty::StoreItem() const {
  return Enabled() && (StoreDefaultValue() || !IsDefault()) && (!m_Owner || m_Owner->StoresEnabled());
}

// An unchanged value is written once when the store lacks it; defaults are
// not written when StoreDefaultValue is off.
bool TCustomQXSettingsProperty::Changed() const {
  const TQXSettingsState state = State();
  // While defaults are being saved, a value is written even if the store already holds one. A
  // disabled property is not written in this case either.
  if (state.Contains(sChanged) || state.Contains(sSavingDefaults))
    return Enabled();
  // Without a storage the check is skipped and the default rule below decides.
  if (TAbstractQXSettingsStorage *storage = Storage(); storage && storage->ValueExists(StorePath(), m_Name))
    return false;
  if (IsDefault() && !StoreDefaultValue())
    return false;
  return Enabled();
}

int TCustomQXSettingsProperty::ImageIndex() const {
  // An index given explicitly wins over the choice by class.
  if (m_ImageIndex >= 0)
    return m_ImageIndex;
  if (InheritsFrom(TAbstractQXSPSmartCardReader::ClassInfo()))
    return 19;
  if (InheritsFrom(TQXSPInteger::ClassInfo()))
    return 8;
  // Derived classes must be tested before their bases: a file name is also a folder, and both are
  // also strings, as is the binary string. With the test for strings first, they would all get 9.
  if (InheritsFrom(TQXSPFileName::ClassInfo()))
    return 13;
  if (InheritsFrom(TQXSPFolder::ClassInfo()))
    return 12;
  if (InheritsFrom(TQXSPBinaryString::ClassInfo()))
    return 11;
  if (InheritsFrom(TQXSPString::ClassInfo()))
    return 9;
  return 8;
}

// While QXSettingsAskingChildren() holds, the owner is left out and the property's own flag
// decides alone.
bool TCustomQXSettingsProperty::Enabled() const {
  return m_Enabled && (QXSettingsAskingChildren() || !m_Owner || m_Owner->Enabled());
}

// A hidden property stays invisible whatever SetVisible() was given.
bool TCustomQXSettingsProperty::Visible() const {
  return m_Visible && !m_Hidden && (QXSettingsAskingChildren() || !m_Owner || m_Owner->Visible());
}

bool TCustomQXSettingsProperty::EnabledAndVisible() const {
  return Enabled() && Visible();
}

void TCustomQXSettingsProperty::SetEnabledAndVisible(bool value) {
  SetEnabled(value);
  SetVisible(value);
}

// Adds to the property's own flags just those of the owner's that InheritedDefaultsState lets
// through. This is how Changed() learns that the owner is saving defaults.
TQXSettingsState TCustomQXSettingsProperty::State() const {
  return m_Owner ? m_State + (m_Owner->State() * InheritedDefaultsState) : m_State;
}

TAbstractQXSettingsStorage *TCustomQXSettingsProperty::Storage() const {
  return m_Owner ? m_Owner->Storage() : nullptr;
}

void TCustomQXSettingsProperty::SetEditFrameClass(const TQXClassInfo &classRef) {
  // Walks from the class up through its ancestors and compares names, so the frame's base class
  // need not be known here. The base class itself is accepted too; a class outside that line
  // throws and leaves the current frame class in place.
  for (const TQXClassInfo *info = &classRef; info; info = info->Parent)
    if (qstrcmp(info->Name, EditFrameBaseClass) == 0) {
      m_EditFrameClass = classRef.ClassName();
      return;
    }
  throw EQXSettingsException(
      Format(SNotDerived.Load(), {classRef.ClassName(), QString::fromLatin1(EditFrameBaseClass)}));
}

QString TCustomQXSettingsProperty::ValueName(qint64 Ordinal) const {
  return QString::number(Ordinal);
}
// Text() stores and parses by ValueName(), while DisplayText() shows this name. A class may thus
// change what the user sees without touching stored values.
QString TCustomQXSettingsProperty::ValueDisplayName(qint64 Ordinal) const {
  return ValueName(Ordinal);
}

// The end of the chain: derived classes answer the names they know and pass the others down to
// here. IsDefault() and LoadDefault() rely on this exception to recognise a property without a
// default.
QVariant TCustomQXSettingsProperty::GetPropValue(const QString &PropName) const {
  throw EQXSettingsPropertyError(Format(SPropertyMissing.Load(), {PropName}));
}

void TCustomQXSettingsProperty::SetPropValue(const QString &PropName, const QVariant &) {
  throw EQXSettingsPropertyError(Format(SPropertyMissing.Load(), {PropName}));
}

void TCustomQXSettingsProperty::RaiseInvalidType() const {
  throw EQXSettingsPropertyConvertError(Format(SInvalidPropertyType.Load(), {ValueTypeName()}));
}

// The text form used for storing, which SetText() reads back. It depends on ValueKind() and on the
// value reached through GetPropValue().
QString TCustomQXSettingsProperty::Text() const {
  const QVariant value = GetPropValue(ValueProp);
  switch (ValueKind()) {
  case TQXValueKind::vkInteger:
  case TQXValueKind::vkInt64:
    return QString::number(value.toLongLong());
  case TQXValueKind::vkFloat:
    return StorageFloatToText(value.toDouble());
  case TQXValueKind::vkEnumeration:
  case TQXValueKind::vkBoolean:
    return ValueName(value.toLongLong());
  case TQXValueKind::vkSet: {
    // The names of the contained members in ascending order, separated by spaces; an empty set
    // gives an empty text.
    QStringList names;
    for (qint64 o = MinOrdinal(); o <= MaxOrdinal(); ++o)
      if (IsSetMember(value.toULongLong(), o))
        names << ValueName(o);
    return names.join(QLatin1Char(' '));
  }
  case TQXValueKind::vkChar:
  case TQXValueKind::vkString:
    return value.toString();
  case TQXValueKind::vkOther:
    break;
  }
  // Does not return, so no result is needed after it.
  RaiseInvalidType();
}

// Text that cannot be converted to a number, truth value or enumeration name is ignored without an
// exception, and the property keeps its value. Only kinds that have no text form throw.
void TCustomQXSettingsProperty::SetText(const QString &value) {
  bool ok = false;
  switch (ValueKind()) {
  case TQXValueKind::vkInteger:
  case TQXValueKind::vkInt64: {
    const qint32 number = value.toInt(&ok);
    if (ok)
      SetPropValue(ValueProp, qint64(number));
    return;
  }
  case TQXValueKind::vkChar:
  case TQXValueKind::vkString:
    SetPropValue(ValueProp, value);
    return;
  case TQXValueKind::vkBoolean: {
    // Numbers are tried first and each one other than 0 means true, so "-1" sets 1. Then the known
    // words for true and false are compared without regard to case.
    const qint64 number = value.toLongLong(&ok);
    if (ok)
      SetPropValue(ValueProp, qint64(number != 0));
    else if (TrueBoolStrs().contains(value, Qt::CaseInsensitive))
      SetPropValue(ValueProp, qint64(1));
    else if (FalseBoolStrs().contains(value, Qt::CaseInsensitive))
      SetPropValue(ValueProp, qint64(0));
    return;
  }
  case TQXValueKind::vkEnumeration:
    // The first name that matches without regard to case wins; two names differing only in case
    // could not be told apart.
    for (qint64 o = MinOrdinal(); o <= MaxOrdinal(); ++o)
      if (ValueName(o).compare(value, Qt::CaseInsensitive) == 0) {
        SetPropValue(ValueProp, o);
        return;
      }
    return;
  case TQXValueKind::vkFloat: {
    double number = 0;
    if (StorageTextToFloat(value, number))
      SetPropValue(ValueProp, number);
    return;
  }
  case TQXValueKind::vkSet: {
    quint64 bits = 0;
    for (qint64 o = MinOrdinal(); o <= MaxOrdinal(); ++o)
      if (value.contains(ValueName(o)))
        bits |= MemberBit(o);
    SetPropValue(ValueProp, qint64(bits));
    return;
  }
  case TQXValueKind::vkOther:
    break;
  }
  RaiseInvalidType();
}

// The form for people, which is not meant to be read back by SetText(): it uses display names and
// a decimal comma.
QString TCustomQXSettingsProperty::DisplayText() const {
  switch (ValueKind()) {
  case TQXValueKind::vkInteger:
  case TQXValueKind::vkInt64:
    return QString::number(GetPropValue(ValueProp).toLongLong());
  // Shows the character code instead of the character, "A" as 65; an empty text counts as code 0.
  case TQXValueKind::vkChar: {
    const QString text = GetPropValue(ValueProp).toString();
    return text.isEmpty() ? QStringLiteral("0") : QString::number(text.at(0).unicode());
  }
  case TQXValueKind::vkFloat:
    return StorageFloatToText(GetPropValue(ValueProp).toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
  case TQXValueKind::vkEnumeration:
  case TQXValueKind::vkBoolean:
    return ValueDisplayName(GetPropValue(ValueProp).toLongLong());
  case TQXValueKind::vkSet: {
    const quint64 bits = GetPropValue(ValueProp).toULongLong();
    QStringList names;
    for (qint64 o = MinOrdinal(); o <= MaxOrdinal(); ++o)
      if (IsSetMember(bits, o))
        names << ValueDisplayName(o);
    return names.join(QLatin1Char(' '));
  }
  default:
    return Text();
  }
}

// Marks the type by a prefix: the integer 42 becomes "#42", and a float becomes "#x" followed by
// the hex digits of its ten extended bytes. Other kinds go out as plain text, without a prefix.
QString TCustomQXSettingsProperty::InstallerValueText() const {
  switch (ValueKind()) {
  case TQXValueKind::vkInteger:
  case TQXValueKind::vkInt64:
    return QLatin1Char('#') + Text();
  case TQXValueKind::vkFloat:
    return QStringLiteral("#x") + StrToHex(ExtendedBytes(GetPropValue(ValueProp).toDouble()));
  case TQXValueKind::vkOther:
    // Throws, so control does not run on into the default branch.
    RaiseInvalidType();
  default:
    return Text();
  }
}

// A property that has no DefaultValue ends up in the handler and never counts as default.
// StoreItem() therefore lets it be stored even when defaults are not.
bool TCustomQXSettingsProperty::IsDefault() const {
  try {
    return GetPropValue(ValueProp) == GetPropValue(DefaultValueProp);
  } catch (const Exception &) {
    return false;
  }
}

void TCustomQXSettingsProperty::DoChange() {
  // The handler runs before the flag is set, so within it State() does not yet reflect this
  // change.
  if (m_OnChange)
    m_OnChange(this);
  m_State.Include(sChanged);
}

namespace {

// Throws inside DoLoad() and DoSave(), so that Load() and Save() report a missing storage like any
// other failure, according to the error policy.
TAbstractQXSettingsStorage &RequireStorage(const TCustomQXSettingsProperty &property) {
  TAbstractQXSettingsStorage *storage = property.Storage();
  if (!storage)
    throw EQXSettingsException(Format(SNoStorage.Load(), {property.Name()}));
  return *storage;
}

// Must not throw for a missing storage: it is used to build the very message that reports one.
QString StoreNameOf(const TCustomQXSettingsProperty &property) {
  const TAbstractQXSettingsStorage *storage = property.Storage();
  return storage ? storage->StoreName() : QString();
}

} // namespace

void TCustomQXSettingsProperty::DoLoad() {
  // The current text is passed as the fallback, so a value the store lacks leaves the property as
  // it is. This lets several roots be read one after another, each overriding only what it holds.
  SetText(RequireStorage(*this).ReadString(StorePath(), m_Name, Text()));
}

void TCustomQXSettingsProperty::DoSave() {
  RequireStorage(*this).WriteString(StorePath(), m_Name, Text());
}

void TCustomQXSettingsProperty::LoadDefault() {
  try {
    SetPropValue(ValueProp, GetPropValue(DefaultValueProp));
  } catch (const Exception &) {
    // a property without a default keeps its value
  }
}

void TCustomQXSettingsProperty::Load() {
  // Tests the property's own flag to stop a load from within its own load, for example out of an
  // OnChange handler.
  if (m_State.Contains(sLoading))
    return;
  const auto running = QXStateFlagScope(m_State, sLoading);
  // A silent load switches the policy to continue for its duration. The scope has to be declared
  // outside the try block: the handler below asks ErrorNotification() and would otherwise find the
  // old policy restored.
  const auto notification = QXNotificationScope(*this, SilentLoad() ? nContinue : ErrorNotification());
  try {
    DoLoad();
    // Setting the value in DoLoad() may have raised sChanged through DoChange(). It is cleared
    // afterwards, as the property now agrees with its store; the order must not be reversed.
    m_State.Include(sLoaded);
    m_State.Exclude(sChanged);
  } catch (const Exception &e) {
    ReportError(this, Format(SLoadError.Load(), {m_Name, StoreNameOf(*this), StorePath(), e.Message()}),
                ErrorNotification(), ExceptClassOf<EQXSettingsException>(), OnError());
  }
}

void TCustomQXSettingsProperty::Save() {
  if (m_State.Contains(sSaving))
    return;
  const auto running = QXStateFlagScope(m_State, sSaving);
  const auto notification = QXNotificationScope(*this, SilentSave() ? nContinue : ErrorNotification());
  try {
    // A value that need not be written still passes as saved: the flags below are set either way.
    // If DoSave() throws they are not reached, so sChanged stays and the next Save() tries again.
    if (StoreItem() && Changed())
      DoSave();
    m_State.Include(sLoaded);
    m_State.Exclude(sChanged);
  } catch (const Exception &e) {
    ReportError(
        this,
        Format(SSaveError.Load(), {m_Name, MessageText(), StoreNameOf(*this), StorePath(), e.Message()}),
        ErrorNotification(), ExceptClassOf<EQXSettingsException>(), OnError());
  }
}

void TCustomQXSettingsProperty::ResetToDefault() {
  LoadDefault();
}

TModalResult TCustomQXSettingsProperty::Edit() {
  const TQXSettingsServices *services = QXService<TQXSettingsServices>();
  // Without services or a registered editor nothing opens and the result is mrNone.
  return services && services->PropertyEditor() ? services->PropertyEditor()(this, true) : mrNone;
}

void TCustomQXSettingsProperty::Assign(const TQXPersistentBase *Source) {
  const auto *source = dynamic_cast<const TCustomQXSettingsProperty *>(Source);
  if (!source) {
    TQXPersistent::Assign(Source);
    return;
  }
  // Copies the description and the switches, not the value, which derived classes add in their own
  // Assign(). Owner, state, change handler and edit frame class stay those of the target. As the
  // name is copied too, the target loads and saves under the source's name from then on.
  m_Hidden = source->m_Hidden;
  m_Name = source->m_Name;
  m_Caption = source->m_Caption;
  m_ImageIndex = source->m_ImageIndex;
  m_Hint = source->m_Hint;
  m_Enabled = source->m_Enabled;
  m_Visible = source->m_Visible;
  m_HelpKeyword = source->m_HelpKeyword;
  m_HelpContext = source->m_HelpContext;
  m_HelpType = source->m_HelpType;
}

// --- ordinal and enumeration properties

void TCustomQXSettingsOrdinalProperty::DoLoad() {
  // Reads a number instead of text; the current value is the fallback when the store has none.
  const qint64 current = GetPropValue(ValueProp).toLongLong();
  SetPropValue(ValueProp, qint64(RequireStorage(*this).ReadInteger(StorePath(), Name(), qint32(current))));
}

void TCustomQXSettingsOrdinalProperty::DoSave() {
  RequireStorage(*this).WriteInteger(StorePath(), Name(), qint32(GetPropValue(ValueProp).toLongLong()));
}

// Calls back once per ordinal in ascending order with the display name and whether it is selected:
// by its bit for a set, by equality otherwise.
void TCustomQXSettingsEnumProperty::GetChoices(const TGetChoice &callback) const {
  const qint64 value = GetPropValue(ValueProp).toLongLong();
  for (qint64 o = MinOrdinal(); o <= MaxOrdinal(); ++o)
    callback(ValueDisplayName(o), IsSet() ? IsSetMember(quint64(value), o) : o == value);
}

// The counterpart to GetChoices(), asking about the same names in the same order. Without a set
// the first accepted choice is taken and the rest are not asked; if none is accepted, the value
// stays.
void TCustomQXSettingsEnumProperty::SelectChoice(const TSelectChoice &callback) {
  quint64 bits = 0;
  for (qint64 o = MinOrdinal(); o <= MaxOrdinal(); ++o) {
    if (!callback(ValueDisplayName(o)))
      continue;
    if (!IsSet()) {
      SetPropValue(ValueProp, o);
      return;
    }
    bits |= MemberBit(o);
  }
  // A set is written even when nothing was accepted, which empties it. Accepting the ordinals 0
  // and 2 gives the bits 1 and 4, so the value 5.
  if (IsSet())
    SetPropValue(ValueProp, qint64(bits));
}

// --- TQXSPInteger

TQXSPInteger::TQXSPInteger(TCustomQXSettings *owner, QString name, TResourceString caption,
                           TResourceString hint, qint32 defaultValue)
    : TCustomQXSettingsOrdinalProperty(owner, std::move(name), caption, hint), m_Value(defaultValue),
      m_DefaultValue(defaultValue) {}

void TQXSPInteger::SetValue(qint32 value) {
  // Setting the same value again neither fires OnChange nor marks the property as changed, so it
  // causes no needless write.
  if (value == m_Value)
    return;
  m_Value = value;
  DoChange();
}

QVariant TQXSPInteger::GetPropValue(const QString &PropName) const {
  if (PropName == ValueProp)
    return QVariant(qint64(Value()));
  if (PropName == DefaultValueProp)
    return QVariant(qint64(DefaultValue()));
  return TCustomQXSettingsOrdinalProperty::GetPropValue(PropName);
}

// Both values are checked against the 32-bit range before narrowing; one outside it throws
// ERangeError and changes nothing.
void TQXSPInteger::SetPropValue(const QString &PropName, const QVariant &Value) {
  if (PropName == ValueProp)
    SetValue(CheckedInt32(Value.toLongLong()));
  else if (PropName == DefaultValueProp)
    SetDefaultValue(CheckedInt32(Value.toLongLong()));
  else
    TCustomQXSettingsOrdinalProperty::SetPropValue(PropName, Value);
}

void TQXSPInteger::Assign(const TQXPersistentBase *Source) {
  TCustomQXSettingsOrdinalProperty::Assign(Source);
  // The value is taken only from another integer property, and through SetValue(), so that a
  // difference is noticed as a change. Other sources contribute just what the base class copies.
  if (const auto *source = dynamic_cast<const TQXSPInteger *>(Source))
    SetValue(source->Value());
}

// --- TQXSPString

TQXSPString::TQXSPString(TCustomQXSettings *owner, QString name, TResourceString caption,
                         TResourceString hint, QString defaultValue)
    : TCustomQXSettingsProperty(owner, std::move(name), caption, hint), m_Value(defaultValue),
      m_DefaultValue(std::move(defaultValue)) {}

void TQXSPString::SetValue(const QString &value) {
  AssignValue(value);
}

// The last step of setting a string, without any check. Folder and file properties reach it
// through StorePathValue() after their own tests, and LoadDefault() reaches it without them.
void TQXSPString::AssignValue(const QString &value) {
  if (value == m_Value)
    return;
  m_Value = value;
  DoChange();
}

QVariant TQXSPString::GetPropValue(const QString &PropName) const {
  if (PropName == ValueProp)
    return Value();
  if (PropName == DefaultValueProp)
    return DefaultValue();
  return TCustomQXSettingsProperty::GetPropValue(PropName);
}

void TQXSPString::SetPropValue(const QString &PropName, const QVariant &Value) {
  if (PropName == ValueProp)
    SetValue(Value.toString());
  else if (PropName == DefaultValueProp)
    SetDefaultValue(Value.toString());
  else
    TCustomQXSettingsProperty::SetPropValue(PropName, Value);
}

void TQXSPString::Assign(const TQXPersistentBase *Source) {
  TCustomQXSettingsProperty::Assign(Source);
  if (const auto *source = dynamic_cast<const TQXSPString *>(Source))
    SetValue(source->Value());
}

void TQXSPString::DoLoad() {
  // Stores and reads the string directly instead of going through Text() and SetText().
  SetValue(RequireStorage(*this).ReadString(StorePath(), Name(), Value()));
}
void TQXSPString::DoSave() {
  RequireStorage(*this).WriteString(StorePath(), Name(), Value());
}

// --- TQXSPBinaryString

TQXSPBinaryString::TQXSPBinaryString(TCustomQXSettings *owner, QString name, TResourceString caption,
                                     TResourceString hint, const QByteArray &defaultValue)
    : TQXSPString(owner, std::move(name), caption, hint, QString::fromLatin1(defaultValue)) {
  // The default bytes were handed to the string base as Latin-1, one character per byte, so the
  // byte FF becomes U+00FF.
  SetHidden(true);
}

QString TQXSPBinaryString::HexValue() const {
  return StrToHex(Bytes());
}
void TQXSPBinaryString::SetHexValue(const QString &value) {
  SetBytes(HexToStr(value));
}

void TQXSPBinaryString::DoLoad() {
  // Uses the store's binary form instead of the string one inherited from TQXSPString; saving must
  // use the same form.
  SetBytes(RequireStorage(*this).ReadBinaryString(StorePath(), Name(), Bytes()));
}

void TQXSPBinaryString::DoSave() {
  RequireStorage(*this).WriteBinaryString(StorePath(), Name(), Bytes());
}

// --- TQXSPFolder

TQXSPFolder::TQXSPFolder(TCustomQXSettings *owner, QString name, TResourceString caption,
                         TResourceString hint, QString defaultValue, bool mustExist, bool autoCreate)
    : TQXSPString(owner, std::move(name), caption, hint, WithoutTrailingDelimiter(std::move(defaultValue))),
      m_MustExist(mustExist), m_AutoCreate(autoCreate) {}

void TQXSPFolder::SetValue(const QString &value) {
  // With MustExist an empty path or one that is no folder is dropped silently and the old value
  // stays. The test comes before any creation, so AutoCreate does not rescue a missing folder
  // here.
  if (MustExist() && (value.isEmpty() || !QFileInfo(value).isDir()))
    return;
  StorePathValue(value);
}

// Removes trailing slashes first, so "/data/" and "/data" count as the same value. The folder is
// created even if the path is unchanged, which restores one that was deleted meanwhile; an empty
// path creates nothing.
void TQXSPFolder::StorePathValue(const QString &value) {
  const QString path = WithoutTrailingDelimiter(value);
  AssignValue(path);
  if (AutoCreate() && !path.isEmpty())
    QDir().mkpath(path);
}

// Bypasses the MustExist test of SetValue(), so a default folder that does not exist yet can be
// set and, with AutoCreate, is created.
void TQXSPFolder::LoadDefault() {
  StorePathValue(DefaultValue());
}

// --- TQXSPFileName

TQXSPFileName::TQXSPFileName(TCustomQXSettings *owner, QString name, TResourceString caption,
                             TResourceString hint, QString defaultValue, bool mustExist, QString filter,
                             QString defaultExt, bool saveDialog)
    : TQXSPFolder(owner, std::move(name), caption, hint, std::move(defaultValue), mustExist, false),
      m_Filter(std::move(filter)), m_DefaultExt(std::move(defaultExt)), m_SaveDialog(saveDialog) {}

// Tests for a file where the folder class tests for a folder. The constructor passes false for
// autoCreate, because StorePathValue() would otherwise create a folder with the name of the file.
void TQXSPFileName::SetValue(const QString &value) {
  if (MustExist() && (value.isEmpty() || !QFileInfo(value).isFile()))
    return;
  StorePathValue(value);
}

// --- TQXSPGUID

QString GUIDToRegistryText(const QUuid &guid) {
  // One fixed spelling, in braces and upper case, so that equal GUIDs also compare equal as
  // strings and setting the same one again is no change.
  return guid.toString(QUuid::WithBraces).toUpper();
}

TQXSPGUID::TQXSPGUID(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
                     const QUuid &defaultValue)
    : TQXSPString(owner, std::move(name), caption, hint, GUIDToRegistryText(defaultValue)) {}

// The value is an ordinary string that may hold anything; text that is no GUID gives the null
// QUuid, not an exception.
QUuid TQXSPGUID::AsGUID() const {
  return QUuid::fromString(Value());
}
void TQXSPGUID::SetAsGUID(const QUuid &value) {
  SetValue(GUIDToRegistryText(value));
}
