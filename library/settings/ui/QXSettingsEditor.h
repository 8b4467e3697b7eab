#pragma once

// The settings editor: a modal dialog with one tab per destination (or one
// for the node it edits), and a smaller dialog for one property. OK saves,
// Cancel reloads what the dialog showed. While a frame edits a value, the
// tabs and the dialog buttons are locked.
//
// RegisterQXSettingsEditor makes the nodes' and properties' Edit open them.
#include "library/settings/ui/QXSettingsFrames.h"

#include <QDialog>

class QDialogButtonBox;
class QTabBar;

class TQXSettingsEditorForm : public QDialog, public IQXSettingsEditListener {
  Q_OBJECT
public:
  explicit TQXSettingsEditorForm(QWidget *parent = nullptr);
  ~TQXSettingsEditorForm() override;

  QDialogButtonBox *DB = nullptr;
  QWidget *PBorder = nullptr;
  QTabBar *TCSubSettings = nullptr;
  QWidget *PTabSpacer = nullptr;
  TFQXSettingsFrame *FrmSettings1 = nullptr;

  // Shows the node modally; OK saves it, anything else loads it again.
  virtual TModalResult Execute(TAbstractQXSettings *Node, bool Editable);
  TAbstractQXSettings *Node() const { return m_Node; }
  bool Editing() const { return m_Editing; }
  int ListenerIndex() const { return m_Listener.Index(); }

  void EditStarted() override;
  void EditFinished() override;

public slots:
  // Refused while a frame edits.
  void reject() override;

private:
  void ShowTab(int index);

  TQXSettingsListenerRegistration m_Listener;
  TAbstractQXSettings *m_Node = nullptr;
  bool m_Editable = false;
  bool m_Editing = false;
  int m_ShownTab = -1;
};

class TFSettingsPropertyEditor : public QDialog, public IQXSettingsEditListener {
  Q_OBJECT
public:
  explicit TFSettingsPropertyEditor(QWidget *parent = nullptr);
  ~TFSettingsPropertyEditor() override;

  QDialogButtonBox *DB = nullptr;
  QWidget *PBorder = nullptr;
  TQXSPFrame *FrmQXSettingsProperty1 = nullptr;

  // Cancel without showing anything for a property that is not visible.
  virtual TModalResult Execute(TCustomQXSettingsProperty *Property, bool Editable);
  TCustomQXSettingsProperty *Property() const { return m_Property; }
  int ListenerIndex() const { return m_Listener.Index(); }

  void EditStarted() override;
  void EditFinished() override;

public slots:
  void reject() override;

private:
  TQXSettingsListenerRegistration m_Listener;
  TCustomQXSettingsProperty *m_Property = nullptr;
  bool m_Editing = false;
};

// The dialogs, created on first use.
TQXSettingsEditorForm *SettingsEditorForm();
TFSettingsPropertyEditor *SettingsPropertyEditor();

// Registers the editor frames and lets Edit of nodes and properties open the
// dialogs, through the installed settings services (QXSettingsServices.h).
void RegisterQXSettingsEditor();
// Frees the dialogs and the image data module; Edit opens nothing afterwards.
void FinalizeQXSettingsEditor();
