#pragma once

// Property lists: settings with a variable number of entries. The list's
// only property is its count ("Count"), loaded first, so that loading creates
// or deletes entries before the entries load. The entries are the list's
// children, named "0", "1", ... after their index.
#include "library/settings/QXSettingsProperties.h"

#include <functional>

class TQXSettingsPropertyList;
class TAbstractQXSettingsPropertyListItem;
class TQXSettingsPropertyListCount;

// Creates (with QXSettingsCreate) an entry of a list.
using TQXSettingsListItemClass =
    std::function<TAbstractQXSettingsPropertyListItem *(TQXSettingsPropertyList *)>;
// Creates (with QXSettingsCreate) the count property of a list.
using TQXSettingsListCountClass = std::function<TQXSettingsPropertyListCount *(TQXSettingsPropertyList *)>;

template <class T> TQXSettingsListItemClass QXSettingsListItemClass() {
  return [](TQXSettingsPropertyList *list) -> TAbstractQXSettingsPropertyListItem * {
    return QXSettingsCreate<T>(list);
  };
}

class TQXSettingsPropertyList : public TCustomQXSubSettings {
  QX_DECLARE_CLASS(TQXSettingsPropertyList, TCustomQXSubSettings)
public:
  TQXSettingsPropertyList(TCustomQXSettings *parent, QString name, TResourceString caption,
                          TResourceString hint, TQXSettingsListItemClass itemClass,
                          TQXSettingsListCountClass countPropertyClass = {});

  TQXSettingsPropertyListCount *_Count() const { return m_Count; }
  // The number of entries.
  int Count() const;
  TAbstractQXSettingsPropertyListItem *Items(int index) const;
  // A new entry at the end.
  TAbstractQXSettingsPropertyListItem *AddItem();
  // Deletes (frees) the entry; the later entries renumber themselves.
  void DeleteItem(int index);
  // Deletes the last entries, or adds entries, until there are count.
  void SetItemCount(int count);

  bool AnyChildVisible() const override { return true; }

protected:
  void CreateProperties() override;
  // Writes every entry anew, then deletes what the store holds beyond them.
  void DoSave() override;

private:
  void ReportingErrors(const std::function<void()> &work);
  void DeleteSurplusEntries(TAbstractQXSettingsStorage &storage, int storedCount);
  void DeleteUnstoredValues(TAbstractQXSettingsStorage &storage, const TAbstractQXSettings &node);

  TQXSettingsListItemClass m_ItemClass;
  TQXSettingsListCountClass m_CountPropertyClass;
  TQXSettingsPropertyListCount *m_Count = nullptr;
};

// One entry of a list; Name is its index, Caption and Hint "Eintrag <index>".
class TAbstractQXSettingsPropertyListItem : public TCustomQXSubSettings {
  QX_DECLARE_CLASS(TAbstractQXSettingsPropertyListItem, TCustomQXSubSettings)
public:
  explicit TAbstractQXSettingsPropertyListItem(TQXSettingsPropertyList *list);

  TQXSettingsPropertyList *List() const;
  // Position among the list's children; -1 without a list.
  int Index() const;
  QString Name() const override;
  QString Caption() const override;
  QString Hint() const override;
};

// An entry made of exactly one property.
class TAbstractQXSettingsSimplePropertyListItem : public TAbstractQXSettingsPropertyListItem {
  QX_DECLARE_CLASS(TAbstractQXSettingsSimplePropertyListItem, TAbstractQXSettingsPropertyListItem)
public:
  using TAbstractQXSettingsPropertyListItem::TAbstractQXSettingsPropertyListItem;
  TCustomQXSettingsProperty *Item() const;
};

// The count of a list: "Count", hidden, always written, never reset.
class TQXSettingsPropertyListCount : public TCustomQXSettingsOrdinalProperty {
  QX_DECLARE_CLASS(TQXSettingsPropertyListCount, TCustomQXSettingsOrdinalProperty)
public:
  explicit TQXSettingsPropertyListCount(TQXSettingsPropertyList *list);

  TQXSettingsPropertyList *List() const;
  qint32 Value() const;
  void SetValue(qint32 value);

  bool IsDefault() const override { return false; }
  QString DefaultEditFrameClass() const override { return QString(); }
  QVariant GetPropValue(const QString &PropName) const override;
  void SetPropValue(const QString &PropName, const QVariant &Value) override;
  void Assign(const TQXPersistentBase *Source) override;

protected:
  void LoadDefault() override {}
};
