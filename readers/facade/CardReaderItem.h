#pragma once

// What every reader and every entry of a reader list answers: name,
// capabilities, device information and the settings object that describes the
// device. TCardReaderSettings is the base of the readers' settings classes and
// their stream, which the facade stores as the operator's reader choice.
#include "library/core/QXClasses.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

class TRegistry;
class TCardReaderSettings;

// Capability bits of a reader or device (GetCapabilities). The four low bits
// stand for further card families; each reader sets those it serves.
inline constexpr quint8 CardReaderCapFamily1 = 1;
inline constexpr quint8 CardReaderCapFamily2 = 2;
inline constexpr quint8 CardReaderCapFamily4 = 4;
inline constexpr quint8 CardReaderCapFamily8 = 8;
inline constexpr quint8 CardReaderCapMifare = 16;     // handles contactless Mifare cards
inline constexpr quint8 CardReaderCapCardEvents = 32; // reports card insertion and removal itself

// Texts of at most 255 characters each.
struct TCardReaderInfo {
  QString Manufacturer;
  QString Hardware;
  QString Firmware;
};

class TAbstractCardReaderItem : public TQXPersistent {
  QX_DECLARE_CLASS(TAbstractCardReaderItem, TQXPersistent)
public:
  TQXPersistentBase *GetOwner() const { return m_Owner; }
  void SetOwner(TQXPersistentBase *owner) { m_Owner = owner; }

  virtual QString GetName() = 0;
  virtual quint8 GetCapabilities() = 0;
  virtual void GetInfo(TCardReaderInfo &Info) = 0;
  // The settings of the current device; owned by this object (may be null).
  virtual TCardReaderSettings *GetReaderSettings() = 0;
  // The class of those settings (null: none).
  virtual const TQXClassInfo *GetSettingsClass() = 0;

private:
  TQXPersistentBase *m_Owner = nullptr;
};

// One usable device: a snapshot of a reader configured for it.
class TCardReaderItem : public TAbstractCardReaderItem {
  QX_DECLARE_CLASS(TCardReaderItem, TAbstractCardReaderItem)
public:
  ~TCardReaderItem() override;

  QString GetName() override { return m_Name; }
  quint8 GetCapabilities() override { return m_Capabilities; }
  void GetInfo(TCardReaderInfo &Info) override { Info = m_Info; }
  TCardReaderSettings *GetReaderSettings() override { return m_Settings.get(); }
  const TQXClassInfo *GetSettingsClass() override { return m_SettingsClass; }

  // Takes name, capabilities, information and settings class from Source and
  // assigns Source's settings to the item's own (created with Source as owner
  // on first use). An item is thus a snapshot of a reader set to one device.
  void AssignFrom(TAbstractCardReaderItem &Source);
  // The name, or the class name when the name is empty.
  QString DisplayName() const;

private:
  QString m_Name;
  quint8 m_Capabilities = 0;
  TCardReaderInfo m_Info;
  const TQXClassInfo *m_SettingsClass = nullptr;
  std::unique_ptr<TCardReaderSettings> m_Settings;
};

// A list of reader entries; it frees its entries when it owns them.
class TCardReaderList : public TQXPersistent {
  QX_DECLARE_CLASS(TCardReaderList, TQXPersistent)
public:
  TCardReaderList() : TCardReaderList(true) {}
  explicit TCardReaderList(bool ownsItems);
  ~TCardReaderList() override;

  bool OwnsItems() const { return m_OwnsItems; }
  int Add(TCardReaderItem *Item);
  int Count() const { return static_cast<int>(m_Items.size()); }
  // Null outside 0..Count-1.
  TCardReaderItem *Items(int Index) const;
  int IndexOf(const TCardReaderItem *Item) const;
  void Clear();

protected:
  // Appends to a TCardReaderList every entry it does not hold yet (the
  // destination then shares them).
  void AssignTo(TQXPersistentBase *Dest) const override;

private:
  bool m_OwnsItems;
  std::vector<TCardReaderItem *> m_Items;
};

// The registry value that holds the operator's reader choice.
inline constexpr char SmartCardReaderValueName[] = "SmartCardReader";

// Settings of one device of a reader class. The stream: an Int32 length
// (little-endian), the class name in that many bytes, then the fields of the
// class. Settings classes register with the class registry (RegisterClass) so
// that a stored stream finds its class by name.
class TCardReaderSettings : public TQXPersistent {
  QX_DECLARE_CLASS(TCardReaderSettings, TQXPersistent)
public:
  TAbstractCardReaderItem *GetReader() const { return m_Reader; }
  TAbstractCardReaderItem *GetOwner() const { return m_Reader; }
  void SetReader(TAbstractCardReaderItem *reader) { m_Reader = reader; }

  // A description of the device, shown in the reader information.
  virtual QString GetText() const = 0;
  // Reads the fields that the class appends after the class name.
  virtual void LoadFromStream(QIODevice &Stream);
  // True when Other describes the same device.
  virtual bool Equals(const TCardReaderSettings *Other) const = 0;
  // Descendants call the inherited SaveToStream first, then append their fields.
  virtual void SaveToStream(QIODevice &Stream) const;
  void SaveToRegistry(TRegistry &Registry) const;

  // A new settings object of the class with reader as owner.
  static std::unique_ptr<TCardReaderSettings> CreateOfClass(const TQXClassInfo &Class,
                                                            TAbstractCardReaderItem *reader);
  // Null when fewer than 4 bytes remain. A length or field beyond the end
  // raises ESmartCardError, a class name that is not registered (or no
  // settings class) EQXException.
  static std::unique_ptr<TCardReaderSettings> CreateFromStream(TAbstractCardReaderItem *reader,
                                                               QIODevice &Stream);
  // From the value SmartCardReaderValueName of the open key; null when it is
  // missing or empty. Errors as CreateFromStream; a value of another type
  // raises ERegistryError.
  static std::unique_ptr<TCardReaderSettings> CreateFromRegistry(TAbstractCardReaderItem *reader,
                                                                 TRegistry &Registry);

private:
  TAbstractCardReaderItem *m_Reader = nullptr;
};
