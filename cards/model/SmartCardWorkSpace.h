#pragma once

// An area of a card: the unit in which a card is read, written, erased and
// shown (a page of a memory chip, a block of a Mifare card).
#include "library/core/QXClasses.h"

#include <QString>

#include <memory>

class TCustomSmartCard;
class TSmartCardWorkSpace;

// An area class as a value: its descriptor and a factory that makes an area
// for a card (or, with no card, the card's empty area).
struct TSmartCardWorkSpaceClass {
  using TFactory = std::unique_ptr<TSmartCardWorkSpace> (*)(TCustomSmartCard *card);

  const TQXClassInfo *Info = nullptr;
  TFactory Factory = nullptr;

  // A new, initialised area; EQXException for an abstract area class.
  std::unique_ptr<TSmartCardWorkSpace> Create(TCustomSmartCard *card) const;

  template <class W> static TSmartCardWorkSpaceClass Of() {
    if constexpr (std::is_abstract_v<W>)
      return {&W::ClassInfo(), nullptr};
    else
      return {&W::ClassInfo(), [](TCustomSmartCard *card) -> std::unique_ptr<TSmartCardWorkSpace> {
                return QXCreate<W>(card);
              }};
  }
};

class TSmartCardWorkSpace : public TQXPersistent {
  QX_DECLARE_CLASS(TSmartCardWorkSpace, TQXPersistent)
public:
  // A new area has all flags cleared and an empty name; the card's
  // InitWorkSpace gives it its place. `card` is not owned.
  explicit TSmartCardWorkSpace(TCustomSmartCard *card);

  const QString &Name() const { return m_Name; }
  void SetName(const QString &value) { m_Name = value; }
  // Bytes of the area were changed since it was read.
  bool Modified() const { return m_Modified; }
  void SetModified(bool value) { m_Modified = value; }
  // The area takes part in a read of the card.
  bool Readable() const { return m_Readable; }
  void SetReadable(bool value) { m_Readable = value; }
  // The area may be written to the card.
  bool Writable() const { return m_Writable; }
  void SetWritable(bool value) { m_Writable = value; }
  // The area's bytes were read from the card and are valid.
  bool Loaded() const { return m_Loaded; }
  void SetLoaded(bool value) { m_Loaded = value; }

  virtual QString GetEraseCaption() const = 0;
  virtual QString GetCaption() const = 0;
  // Position in the card's areas; -1 without a card or outside its areas.
  virtual int GetIndex() const;
  virtual TCustomSmartCard *GetCard() const { return m_Card; }

  // Copies name and flags from another area.
  void Assign(const TQXPersistentBase *Source) override;

private:
  TCustomSmartCard *m_Card;
  QString m_Name;
  bool m_Modified = false;
  bool m_Readable = false;
  bool m_Writable = false;
  bool m_Loaded = false;
};
