#pragma once

// Settings properties: typed, named values of the settings tree. A property
// knows its default, converts itself to and from text, reads and writes itself
// in the store of its destination, decides whether it must be written and
// reports its own load and save errors.
//
// A property class publishes its value through GetPropValue/SetPropValue
// under the names "Value" and "DefaultValue" and names its kind; the base does
// loading, saving, resetting, comparing and every text conversion from that.
#include "library/settings/QXSettings.h"

#include <QUuid>
#include <QVariant>

// The kind of a property's Value, which decides its text conversions.
enum class TQXValueKind {
  vkInteger,
  vkInt64,
  vkFloat,
  vkEnumeration,
  vkBoolean,
  vkSet,
  vkChar,
  vkString,
  vkOther
};

// Capabilities that editors ask a property for, besides its class.

// A property whose value is one (or a set) of named choices.
class IQXSettingsChoices {
public:
  using TGetChoice = std::function<void(const QString &Text, bool Selected)>;
  using TSelectChoice = std::function<bool(const QString &Text)>;

  // One call per choice, in order.
  virtual void GetChoices(const TGetChoice &callback) const = 0;
  // Takes the choices the callback accepts.
  virtual void SelectChoice(const TSelectChoice &callback) = 0;

protected:
  ~IQXSettingsChoices() = default;
};

// How a multi-line text editor treats the return and tab keys.
class IQXSettingsMemoOptions {
public:
  virtual bool WantReturns() const = 0;
  virtual bool WantTabs() const = 0;

protected:
  ~IQXSettingsMemoOptions() = default;
};

class TCustomQXSettingsProperty : public TQXPersistent {
  QX_DECLARE_CLASS(TCustomQXSettingsProperty, TQXPersistent)
public:
  ~TCustomQXSettingsProperty() override;

  // The error policy of the root, reached through the owner.
  TQXErrorNotification ErrorNotification() const;
  TQXSettingsErrorOptions ErrorOptions() const;
  bool SilentLoad() const;
  bool SilentLoadDefaults() const;
  bool SilentSave() const;
  bool SilentSaveDefaults() const;
  TQXErrorEvent OnError() const;
  void SetErrorNotification(TQXErrorNotification value);

  const QString &Name() const { return m_Name; }
  bool Loaded() const { return State().Contains(sLoaded); }
  // Whether Save writes the value (see the Changed rule in the .cpp).
  virtual bool Changed() const;
  bool LoadDefaultsRequest() const;
  bool SaveDefaultsRequest() const;
  QString StorePath() const;
  // Enabled, not a default that is not to be stored, and the owner stores.
  virtual bool StoreItem() const;
  virtual bool StoreDefaultValue() const;
  virtual void SetStoreDefaultValue(bool value) { m_StoreDefaultValue = value; }
  // The owner's item name + "_" + Name.
  QString ItemName() const;
  virtual QString Caption() const;
  virtual QString Hint() const;
  int HelpContext() const { return m_HelpContext; }
  const QString &HelpKeyword() const { return m_HelpKeyword; }
  THelpType HelpType() const { return m_HelpType; }
  void SetHelpContext(int value) { m_HelpContext = value; }
  void SetHelpKeyword(const QString &value) { m_HelpKeyword = value; }
  void SetHelpType(THelpType value) { m_HelpType = value; }
  // The image; a stored -1 chooses it by class.
  virtual int ImageIndex() const;
  void SetImageIndex(int value) { m_ImageIndex = value; }

  // Own flag and the owner's.
  virtual bool Enabled() const;
  virtual bool EnabledAndVisible() const;
  // Own flag, not Hidden, and the owner's.
  virtual bool Visible() const;
  virtual void SetEnabled(bool value) { m_Enabled = value; }
  virtual void SetEnabledAndVisible(bool value);
  virtual void SetVisible(bool value) { m_Visible = value; }
  virtual bool Hidden() const { return m_Hidden; }
  virtual void SetHidden(bool value) { m_Hidden = value; }

  // The value as the operator sees it.
  virtual QString DisplayText() const;
  // The value in the storage format.
  virtual QString Text() const;
  // Converts the text; a text that does not convert keeps the value.
  virtual void SetText(const QString &value);
  // The value as error messages and the log show it.
  virtual QString MessageText() const { return Text(); }
  // The installer's text of the value: "#" and the number for integers.
  virtual QString InstallerValueText() const;

  // The name of the editor frame class that edits the property.
  QString EditFrameClass() const { return m_EditFrameClass; }
  // EQXSettingsException unless the class descends from TCustomQXSettingsPropertyEditFrame.
  void SetEditFrameClass(const TQXClassInfo &classRef);
  virtual QString DefaultEditFrameClass() const = 0;

  using TChangeEvent = std::function<void(TCustomQXSettingsProperty *Sender)>;
  const TChangeEvent &OnChange() const { return m_OnChange; }
  void SetOnChange(TChangeEvent value) { m_OnChange = std::move(value); }

  // Ordinal value -> stored text (the decimal number here).
  virtual QString ValueName(qint64 Ordinal) const;
  // Ordinal value -> shown text (the value name here).
  virtual QString ValueDisplayName(qint64 Ordinal) const;

  TCustomQXSettings *Owner() const { return m_Owner; }
  // Own State and the owner's defaults flags.
  virtual TQXSettingsState State() const;
  TAbstractQXSettingsStorage *Storage() const;
  // Value equals DefaultValue; any error counts as not default.
  virtual bool IsDefault() const;

  void Load();
  void Save();
  void ResetToDefault();
  // Opens the single-property editor; mrNone without an editor.
  virtual TModalResult Edit();
  void Assign(const TQXPersistentBase *Source) override;

  // The published value properties by name ("Value", "DefaultValue");
  // EQXSettingsPropertyError "Eigenschaft %s existiert nicht." for others.
  virtual QVariant GetPropValue(const QString &PropName) const;
  virtual void SetPropValue(const QString &PropName, const QVariant &Value);
  // The kind of Value and the name of its type.
  virtual TQXValueKind ValueKind() const { return TQXValueKind::vkOther; }
  virtual QString ValueTypeName() const { return QStringLiteral("Unknown"); }
  // The ordinal range of an enumeration, or of the element of a set.
  virtual qint64 MinOrdinal() const { return 0; }
  virtual qint64 MaxOrdinal() const { return -1; }

  // Adds sChanged after calling OnChange; value setters call it when the value changes.
  virtual void DoChange();

protected:
  TCustomQXSettingsProperty(TCustomQXSettings *owner, QString name, TResourceString caption,
                            TResourceString hint, int imageIndex = -1);
  // Registers the property with its owner.
  void Init() override;

  virtual void DoLoad();
  virtual void DoSave();
  // Value := DefaultValue; errors are swallowed.
  virtual void LoadDefault();
  [[noreturn]] void RaiseInvalidType() const;

private:
  TCustomQXSettings *m_Owner;
  TQXSettingsState m_State;
  bool m_Hidden = false;
  QString m_Name;
  bool m_StoreDefaultValue = true;
  TResourceString m_Caption;
  TResourceString m_Hint;
  int m_HelpContext = 0;
  QString m_HelpKeyword;
  THelpType m_HelpType = htContext;
  int m_ImageIndex;
  bool m_Enabled = true;
  bool m_Visible = true;
  QString m_EditFrameClass;
  TChangeEvent m_OnChange;
};

// A property whose value is an ordinal, stored as an integer.
class TCustomQXSettingsOrdinalProperty : public TCustomQXSettingsProperty {
  QX_DECLARE_CLASS(TCustomQXSettingsOrdinalProperty, TCustomQXSettingsProperty)
public:
  QString DefaultEditFrameClass() const override { return QStringLiteral("TQXSPNumericEditFrame"); }
  TQXValueKind ValueKind() const override { return TQXValueKind::vkInteger; }
  QString ValueTypeName() const override { return QStringLiteral("Integer"); }

protected:
  using TCustomQXSettingsProperty::TCustomQXSettingsProperty;
  void DoLoad() override;
  void DoSave() override;
};

// A property whose value is an enumeration or a set of one (its bits stored
// as an integer). Descendants give the range, the value names and Value.
class TCustomQXSettingsEnumProperty : public TCustomQXSettingsOrdinalProperty, public IQXSettingsChoices {
  QX_DECLARE_CLASS(TCustomQXSettingsEnumProperty, TCustomQXSettingsOrdinalProperty)
public:
  QString DefaultEditFrameClass() const override { return QStringLiteral("TQXSPComboBoxEditFrame"); }
  TQXValueKind ValueKind() const override {
    return IsSet() ? TQXValueKind::vkSet : TQXValueKind::vkEnumeration;
  }
  // One call per value (per element of a set), lowest first.
  void GetChoices(const TGetChoice &callback) const override;
  // The first accepted value becomes Value; for a set, all accepted elements.
  void SelectChoice(const TSelectChoice &callback) override;
  virtual bool IsSet() const { return false; }

protected:
  using TCustomQXSettingsOrdinalProperty::TCustomQXSettingsOrdinalProperty;
};

class TQXSPInteger : public TCustomQXSettingsOrdinalProperty {
  QX_DECLARE_CLASS(TQXSPInteger, TCustomQXSettingsOrdinalProperty)
public:
  TQXSPInteger(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
               qint32 defaultValue);

  virtual qint32 DefaultValue() const { return m_DefaultValue; }
  virtual QString DisplayFormat() const { return m_DisplayFormat; }
  virtual qint32 Max() const { return m_Max; }
  virtual qint32 Min() const { return m_Min; }
  virtual qint32 Value() const { return m_Value; }
  virtual void SetDefaultValue(qint32 value) { m_DefaultValue = value; }
  virtual void SetDisplayFormat(const QString &value) { m_DisplayFormat = value; }
  virtual void SetMax(qint32 value) { m_Max = value; }
  virtual void SetMin(qint32 value) { m_Min = value; }
  virtual void SetValue(qint32 value);

  QVariant GetPropValue(const QString &PropName) const override;
  void SetPropValue(const QString &PropName, const QVariant &Value) override;
  void Assign(const TQXPersistentBase *Source) override;

private:
  qint32 m_Value;
  qint32 m_DefaultValue;
  QString m_DisplayFormat = QStringLiteral(",0;-,0");
  qint32 m_Min = 0;
  qint32 m_Max = 0;
};

class TQXSPString : public TCustomQXSettingsProperty {
  QX_DECLARE_CLASS(TQXSPString, TCustomQXSettingsProperty)
public:
  TQXSPString(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
              QString defaultValue);

  virtual QString DefaultValue() const { return m_DefaultValue; }
  virtual int MaxLength() const { return m_MaxLength; }
  virtual bool ReadOnly() const { return m_ReadOnly; }
  virtual QString Value() const { return m_Value; }
  virtual void SetDefaultValue(const QString &value) { m_DefaultValue = value; }
  virtual void SetMaxLength(int value) { m_MaxLength = value; }
  virtual void SetReadOnly(bool value) { m_ReadOnly = value; }
  // Changes the value with change notification when it differs (case-sensitive).
  virtual void SetValue(const QString &value);

  QString DefaultEditFrameClass() const override { return QStringLiteral("TQXSPTextEditFrame"); }
  TQXValueKind ValueKind() const override { return TQXValueKind::vkString; }
  QString ValueTypeName() const override { return QStringLiteral("String"); }
  QVariant GetPropValue(const QString &PropName) const override;
  void SetPropValue(const QString &PropName, const QVariant &Value) override;
  void Assign(const TQXPersistentBase *Source) override;

protected:
  void DoLoad() override;
  void DoSave() override;
  // Stores the value as it stands, with change notification when it differs.
  void AssignValue(const QString &value);

private:
  QString m_Value;
  QString m_DefaultValue;
  int m_MaxLength = 0;
  bool m_ReadOnly = false;
};

// A byte string (each character one byte, 0..255), hidden, shown as hexadecimal digits.
class TQXSPBinaryString : public TQXSPString {
  QX_DECLARE_CLASS(TQXSPBinaryString, TQXSPString)
public:
  TQXSPBinaryString(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
                    const QByteArray &defaultValue);

  QByteArray Bytes() const { return Value().toLatin1(); }
  void SetBytes(const QByteArray &value) { SetValue(QString::fromLatin1(value)); }
  // Two upper-case hexadecimal digits per byte.
  virtual QString HexValue() const;
  virtual void SetHexValue(const QString &value);
  QString DisplayText() const override { return HexValue(); }

protected:
  void DoLoad() override;
  void DoSave() override;
};

// A folder path, kept without a trailing path delimiter.
class TQXSPFolder : public TQXSPString {
  QX_DECLARE_CLASS(TQXSPFolder, TQXSPString)
public:
  TQXSPFolder(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
              QString defaultValue, bool mustExist, bool autoCreate);

  virtual bool AutoCreate() const { return m_AutoCreate; }
  virtual bool MustExist() const { return m_MustExist; }
  virtual void SetMustExist(bool value) { m_MustExist = value; }
  // Ignored when MustExist holds and the folder does not exist; creates the
  // folder when AutoCreate holds.
  void SetValue(const QString &value) override;

  QString DefaultEditFrameClass() const override { return QStringLiteral("TQXSPFolderEditFrame"); }

protected:
  // The default without the must-exist test.
  void LoadDefault() override;
  void StorePathValue(const QString &value);

private:
  bool m_MustExist;
  bool m_AutoCreate;
};

class TQXSPFileName : public TQXSPFolder {
  QX_DECLARE_CLASS(TQXSPFileName, TQXSPFolder)
public:
  TQXSPFileName(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
                QString defaultValue, bool mustExist, QString filter, QString defaultExt, bool saveDialog);

  virtual QString DefaultExt() const { return m_DefaultExt; }
  virtual QString Filter() const { return m_Filter; }
  virtual bool SaveDialog() const { return m_SaveDialog; }
  virtual bool AcceptsValue(const QString &) const { return true; }
  bool AutoCreate() const override { return false; }
  // Ignored when MustExist holds and the file does not exist.
  void SetValue(const QString &value) override;

  QString DefaultEditFrameClass() const override { return QStringLiteral("TQXSPFileNameEditFrame"); }

private:
  QString m_Filter;
  QString m_DefaultExt;
  bool m_SaveDialog;
};

// A GUID kept as its registry text (braced, upper case).
class TQXSPGUID : public TQXSPString {
  QX_DECLARE_CLASS(TQXSPGUID, TQXSPString)
public:
  TQXSPGUID(TCustomQXSettings *owner, QString name, TResourceString caption, TResourceString hint,
            const QUuid &defaultValue);

  // The null GUID when Value is no GUID.
  QUuid AsGUID() const;
  void SetAsGUID(const QUuid &value);
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
QString GUIDToRegistryText(const QUuid &guid);

// Base of the card-reader choice; the card manager provides the class.
class TAbstractQXSPSmartCardReader : public TCustomQXSettingsProperty {
  QX_DECLARE_CLASS(TAbstractQXSPSmartCardReader, TCustomQXSettingsProperty)
protected:
  using TCustomQXSettingsProperty::TCustomQXSettingsProperty;
};

// Creates (with QXSettingsCreate) the reader-choice property of an owner.
using TQXSmartCardReaderPropertyClass =
    std::function<TAbstractQXSPSmartCardReader *(TCustomQXSettings *owner)>;
// The class of the settings services (QXSettingsServices.h); empty without one.
TQXSmartCardReaderPropertyClass SmartCardReaderPropertyClass();

// The single-property editor that a property's Edit opens (see QXSettingsServices.h).
using TQXSettingsPropertyEditor =
    std::function<TModalResult(TCustomQXSettingsProperty *Property, bool Editable)>;

// Text conversion helpers of the storage format.
QString StorageFloatToText(double value);
bool StorageTextToFloat(const QString &text, double &value);
