#pragma once

// The editor frames of settings properties. Every property frame holds an
// editor host (TAbstractQXSettingsPropertyEditFrame) that shows the editor
// frame named by the property's EditFrameClass: one cached instance per frame
// class, created on first use from the registry of editor frame classes.
//
// An editor frame (a TCustomQXSettingsPropertyEditFrame) shows the value
// read-only until the operator presses "Bearbeiten"; "Übernehmen" stores the
// value, "Abbrechen" drops it. While one frame edits, the settings notifier
// tells every other listener, which lock themselves.
//
// Frame classes are QWidgets with a class descriptor, so that a property's
// SetEditFrameClass takes them; a frame class of one's own is registered with
// RegisterSettingsEditFrame before the editor shows it.
#include "library/core/QXClassInfo.h"
#include "library/settings/QXSettingsNotifier.h"
#include "library/settings/QXSettingsProperties.h"

#include <QFrame>
#include <QMap>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class TQXNumEdit;

// Registers a listener with the settings notifier for its own lifetime.
class TQXSettingsListenerRegistration {
public:
  explicit TQXSettingsListenerRegistration(IQXSettingsEditListener *listener);
  ~TQXSettingsListenerRegistration();
  TQXSettingsListenerRegistration(const TQXSettingsListenerRegistration &) = delete;
  TQXSettingsListenerRegistration &operator=(const TQXSettingsListenerRegistration &) = delete;

  int Index() const { return m_Index; }

private:
  int m_Index;
};

// The folder and file dialogs of the editor frames; tests install their own.
struct TQXFileNameRequest {
  QString FileName;   // the current name
  QString Filter;     // "Beschreibung|*.ext|..."
  QString DefaultExt; // ".ext"
  bool SaveDialog = false;
};

class IQXSettingsFileDialogs {
public:
  virtual ~IQXSettingsFileDialogs() = default;
  // Opens on folder; true and the chosen folder when confirmed.
  virtual bool SelectFolder(QWidget *parent, QString &folder) = 0;
  // Opens in the folder of the request's name; true and the chosen name when confirmed.
  virtual bool SelectFileName(QWidget *parent, const TQXFileNameRequest &request, QString &fileName) = 0;
};

IQXSettingsFileDialogs &SettingsFileDialogs();
// Installs the dialogs (null: the Qt dialogs) and returns the ones installed before.
std::shared_ptr<IQXSettingsFileDialogs>
SetSettingsFileDialogs(std::shared_ptr<IQXSettingsFileDialogs> dialogs);
// "Text|*.txt;*.log|Alle|*" -> "Text (*.txt *.log);;Alle (*)"
QString QtFileFilter(const QString &filter);

// The address named in the message about a property without editor frame.
void SetSettingsSupportAddress(std::function<QString()> address);

// The editor host, and the base of every editor frame.
class TAbstractQXSettingsPropertyEditFrame : public QFrame, public TObject, public IQXSettingsEditListener {
  Q_OBJECT
  QX_DECLARE_CLASS(TAbstractQXSettingsPropertyEditFrame, TObject)
public:
  explicit TAbstractQXSettingsPropertyEditFrame(QWidget *parent = nullptr);
  ~TAbstractQXSettingsPropertyEditFrame() override;

  // The host: shows the editor frame of the property's EditFrameClass in
  // itself, or hides and reports a property without one.
  virtual void ShowProperty(TCustomQXSettingsProperty *Property, bool Editable);
  // The host forgets the property everywhere and hides.
  void ClearProperty();

  TCustomQXSettingsProperty *Property() const { return m_Property; }
  bool Editable() const { return m_Editable; }
  // The editor frame shown, or null.
  TAbstractQXSettingsPropertyEditFrame *CurrentFrame() const { return m_Current; }
  int ListenerIndex() const { return m_Listener.Index(); }

  void EditStarted() override {}
  void EditFinished() override {}

protected:
  // Runs after an editor frame took a property.
  virtual void PropertyShown() {}
  void StoreProperty(TCustomQXSettingsProperty *Property, bool Editable);

private:
  // The cached frame of the class, created on first use; null for no editor frame class.
  TAbstractQXSettingsPropertyEditFrame *FrameFor(const QString &className);

  TQXSettingsListenerRegistration m_Listener;
  QMap<const TQXClassInfo *, TAbstractQXSettingsPropertyEditFrame *> m_Frames;
  TAbstractQXSettingsPropertyEditFrame *m_Current = nullptr;
  TCustomQXSettingsProperty *m_Property = nullptr;
  bool m_Editable = false;
};

// The template of every editor frame: a toolbar with "Bearbeiten",
// "Übernehmen" and "Abbrechen" above the value control in PEditFrameContainer.
class TCustomQXSettingsPropertyEditFrame : public TAbstractQXSettingsPropertyEditFrame {
  Q_OBJECT
  QX_DECLARE_CLASS(TCustomQXSettingsPropertyEditFrame, TAbstractQXSettingsPropertyEditFrame)
public:
  explicit TCustomQXSettingsPropertyEditFrame(QWidget *parent = nullptr);

  QToolBar *TTop = nullptr;
  QAction *AEdit = nullptr;
  QAction *AEditApply = nullptr;
  QAction *AEditCancel = nullptr;
  QWidget *PEditFrameContainer = nullptr;

  void ShowProperty(TCustomQXSettingsProperty *Property, bool Editable) override;
  bool Editing() const { return m_Editing; }
  // Another frame's edit suspends the actions until it finishes.
  void EditStarted() override;
  void EditFinished() override;

protected:
  // Leaves edit mode and shows the value.
  void PropertyShown() override;
  virtual void ShowValue() = 0;
  virtual void BeginEdit() = 0;
  // Only called for an editable frame.
  virtual void ApplyValue() = 0;
  // Before ApplyValue: false, after telling the operator, for a value that
  // must not be applied; the frame then stays in edit mode.
  virtual bool CheckValue() { return true; }
  virtual void CancelEdit() = 0;
  void SetEditing(bool value);
  // Places the value control in the container.
  void SetValueControl(QWidget *control, bool fill);

private:
  void UpdateActions();
  void AEditExecute();
  void AEditApplyExecute();
  void AEditCancelExecute();

  bool m_Editing = false;
  bool m_Suspended = false;
};

// Ordinal and integer properties.
class TQXSPNumericEditFrame : public TCustomQXSettingsPropertyEditFrame {
  Q_OBJECT
  QX_DECLARE_CLASS(TQXSPNumericEditFrame, TCustomQXSettingsPropertyEditFrame)
public:
  explicit TQXSPNumericEditFrame(QWidget *parent = nullptr);
  TQXNumEdit *NEValue = nullptr;

protected:
  void ShowValue() override;
  void BeginEdit() override {}
  void ApplyValue() override;
  // A whole number outside the property's range is refused.
  bool CheckValue() override;
  void CancelEdit() override {}
};

// Properties with choices.
class TQXSPComboBoxEditFrame : public TCustomQXSettingsPropertyEditFrame {
  Q_OBJECT
  QX_DECLARE_CLASS(TQXSPComboBoxEditFrame, TCustomQXSettingsPropertyEditFrame)
public:
  explicit TQXSPComboBoxEditFrame(QWidget *parent = nullptr);
  QComboBox *CBValue = nullptr;

protected:
  void ShowValue() override;
  void BeginEdit() override {}
  void ApplyValue() override;
  void CancelEdit() override {}
};

// Strings, binary strings (as hexadecimal digits) and GUIDs.
class TQXSPTextEditFrame : public TCustomQXSettingsPropertyEditFrame {
  Q_OBJECT
  QX_DECLARE_CLASS(TQXSPTextEditFrame, TCustomQXSettingsPropertyEditFrame)
public:
  explicit TQXSPTextEditFrame(QWidget *parent = nullptr);
  QPlainTextEdit *MValue = nullptr;
  // The longest text the memo takes; 0: no limit.
  int MaxLength() const { return m_MaxLength; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void ShowValue() override;
  void BeginEdit() override;
  void ApplyValue() override;
  void CancelEdit() override {}

private:
  void ApplyMemoOptions();
  void SetMemoText(const QString &text, int maxLength);
  void LimitLength();

  bool m_WantReturns = false;
  int m_MaxLength = 0;
};

// Folders: a line edit with a button that opens the folder dialog.
class TQXSPFolderEditFrame : public TCustomQXSettingsPropertyEditFrame {
  Q_OBJECT
  QX_DECLARE_CLASS(TQXSPFolderEditFrame, TCustomQXSettingsPropertyEditFrame)
public:
  explicit TQXSPFolderEditFrame(QWidget *parent = nullptr);
  QLineEdit *BEValue = nullptr;
  QAction *BEValueButton = nullptr;

protected:
  void ShowValue() override;
  void BeginEdit() override {}
  void ApplyValue() override;
  void CancelEdit() override {}
  virtual void ButtonClick();
  // Shows the chosen path and takes the focus.
  void TakeChosen(const QString &path);
};

// File names: the button opens a file dialog.
class TQXSPFileNameEditFrame : public TQXSPFolderEditFrame {
  Q_OBJECT
  QX_DECLARE_CLASS(TQXSPFileNameEditFrame, TQXSPFolderEditFrame)
public:
  explicit TQXSPFileNameEditFrame(QWidget *parent = nullptr);

protected:
  void ButtonClick() override;
};

// The editor frame classes by name (ignoring case).
TQXClassRegistry &SettingsEditFrameClasses();
void RegisterSettingsEditFrame(const TQXClassInfo &frameClass);
// Registers the five frames above.
void RegisterSettingsEditFrames();
