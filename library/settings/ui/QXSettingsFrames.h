#pragma once

// The frames of the settings editor: TQXSPFrame shows one property (caption,
// hint, editor frame) or one node (caption and hint; for property lists and
// their entries the actions add, delete and copy); TFQXSettingsFrame shows a
// node as a tree of its properties and groups beside a TQXSPFrame for the
// selected item.
#include "library/settings/ui/QXSettingsEditFrames.h"

#include <QFrame>
#include <QStyledItemDelegate>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TQXSettingsPropertyList;

// Shows one property, list or entry.
class TQXSPFrame : public QFrame, public IQXSettingsEditListener {
  Q_OBJECT
public:
  explicit TQXSPFrame(QWidget *parent = nullptr);
  ~TQXSPFrame() override;

  QGroupBox *GBSettingsProperty = nullptr;
  QSplitter *SSettingsProperty = nullptr;
  QPlainTextEdit *MSettingsPropertyHint = nullptr;
  TAbstractQXSettingsPropertyEditFrame *FrmQXSettingsPropertyEdit1 = nullptr;
  QToolBar *TTop = nullptr;
  QAction *AAdd = nullptr;
  QAction *ADelete = nullptr;
  QAction *ACopy = nullptr;

  void ShowSettings(TAbstractQXSettings *Settings, bool Editable);
  void ShowProperty(TCustomQXSettingsProperty *Property, bool Editable);

  // The node shown (a list or an entry), the property shown.
  TAbstractQXSettings *Settings() const { return m_Settings; }
  TCustomQXSettingsProperty *Property() const { return m_Property; }
  bool Editable() const { return m_Editable; }
  int ListenerIndex() const { return m_Listener.Index(); }

  void EditStarted() override;
  void EditFinished() override;

signals:
  // An entry was added (or copied) and is now shown.
  void entryShown(TAbstractQXSettings *entry);

private:
  void ShowCaption(const QString &caption, const QString &hint, bool editorShown);
  void UpdateActions();
  // The list of the shown node (itself or its entry's list), or null.
  TQXSettingsPropertyList *ShownList() const;
  void AAddExecute();
  void ADeleteExecute();
  void ACopyExecute();

  TQXSettingsListenerRegistration m_Listener;
  TAbstractQXSettings *m_Settings = nullptr;
  TCustomQXSettingsProperty *m_Property = nullptr;
  bool m_Editable = false;
};

// Draws an item bold while its property or node reports Changed.
class TQXSettingsChangedDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Whether the object of a tree item (a node or a property) reports Changed.
bool SettingsObjectChanged(const TObject *object);

// Shows a node: its tree on the left, the selected item on the right.
class TFQXSettingsFrame : public QFrame, public IQXSettingsChangeListener {
  Q_OBJECT
public:
  explicit TFQXSettingsFrame(QWidget *parent = nullptr);
  ~TFQXSettingsFrame() override;

  QGroupBox *GBSettings = nullptr;
  QLabel *ISettings = nullptr;
  QSplitter *SSettings = nullptr;
  QTreeWidget *TVSettings = nullptr;
  TQXSPFrame *FrmQXSettingsProperty1 = nullptr;
  QCheckBox *CBSaveAsDefault = nullptr;
  QWidget *PBottomSpacer = nullptr;

  TAbstractQXSettings *Settings() const { return m_Settings; }
  bool Editable() const { return m_Editable; }
  int ListenerIndex() const { return m_Listener.Index(); }
  // The tree item of the object, or null.
  QTreeWidgetItem *FindItem(const TObject *object) const;

  void EditStarted() override;
  void EditFinished() override;
  void SettingsChanged(TAbstractQXSettings *Settings) override;
  // A null node empties the frame.
  void ShowSettings(TAbstractQXSettings *Settings, bool Editable) override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void TreeSelectionChanged(QTreeWidgetItem *item);
  void SaveAsDefaultClicked(bool checked);

  TQXSettingsListenerRegistration m_Listener;
  TAbstractQXSettings *m_Settings = nullptr;
  bool m_Editable = false;
};
