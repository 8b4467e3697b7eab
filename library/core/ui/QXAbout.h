#pragma once

// The about box: a small stay-on-top window with the program's icon, title,
// version and copyright, optionally a status line with a progress bar. It
// serves as the start-up splash, closes itself after AutoClose milliseconds
// (0: only a click closes it) and offers the help action "Info...". Showing
// it never takes the focus from a modal dialog.
#include "library/core/QXApplication.h"

#include <QKeySequence>
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class TQXAbout;
class TQXFileInfo;

class EQXAboutException : public EQXException {
public:
  using EQXException::EQXException;
};

using TQXAboutEvent = std::function<void(TQXAbout *Sender)>;
using TQXAboutCloseQueryEvent = std::function<void(TQXAbout *Sender, bool &CanClose)>;

// The window of the about box.
class TQXAboutForm : public QWidget {
  Q_OBJECT
public:
  explicit TQXAboutForm(TQXAbout *about);

  QLabel *IPrgIcon = nullptr;
  QLabel *LProgramName = nullptr;
  QLabel *LVersion = nullptr;
  QLabel *LCopyright = nullptr;
  QWidget *PStatus = nullptr;
  QProgressBar *PBStatus = nullptr;
  QLabel *LStatus = nullptr;

  // Shows the status panel when the bar has a total; sizes and centres the window.
  void LayoutForm();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  TQXAbout *m_About;
};

class TQXAbout : public QObject {
  Q_OBJECT
public:
  // An about box held by `owner` (a form) or, without owner, the process-wide
  // one. A box with an owner replaces an ownerless process-wide box;
  // EQXAboutException when another form holds the process-wide box.
  explicit TQXAbout(QWidget *owner = nullptr);
  ~TQXAbout() override;

  quint32 AutoClose() const { return m_AutoClose; }
  // The close timer's interval; a value other than 0 restarts the timer.
  void SetAutoClose(quint32 value);
  bool AutoShow() const { return m_AutoShow; }
  void SetAutoShow(bool value) { m_AutoShow = value; }
  bool AddToMainMenu() const { return m_AddToMainMenu; }
  void SetAddToMainMenu(bool value) { m_AddToMainMenu = value; }
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool value) { m_Enabled = value; }
  QKeySequence ShortCut() const;
  // Only a box held by a form can give its help action a shortcut; otherwise
  // an error message says so.
  void SetShortCut(const QKeySequence &value);
  const QString &Status() const { return m_Status; }
  void SetStatus(const QString &value);
  quint32 TotalParts() const { return m_TotalParts; }
  void SetTotalParts(quint32 value);
  quint32 PartsComplete() const { return m_PartsComplete; }
  void SetPartsComplete(quint32 value);
  // Diagnostic: counts status updates in TotalParts and reports the count on close.
  bool CountUpdateStatus() const { return m_CountUpdateStatus; }
  void SetCountUpdateStatus(bool value) { m_CountUpdateStatus = value; }

  TQXAboutEvent OnActivate, OnClose, OnDeactivate, OnHide, OnShow;
  TQXAboutCloseQueryEvent OnCloseQuery;

  // What a form holding the box does once it is set up: show the box when
  // AutoShow is set, and add the help action to the form's help menu ("Hilfe")
  // when AddToMainMenu is set.
  void Loaded();

  // Shows the box (when Enabled) without waiting; the close timer runs when
  // there is no progress total and AutoClose is not 0.
  void Show();
  // Unless terminating: AutoClose := Milliseconds, then Show.
  void ShowFor(quint32 Milliseconds);
  bool IsVisible() const;
  // Shown at least once in this process, or visible now.
  bool WasShown() const;

  TQXAboutForm *Form() const { return m_Form.get(); }
  // The help action "Info...": shows the process-wide box for 5000 ms.
  QAction *HelpAction() const { return m_HelpAction; }
  // The form that holds the box, or null.
  QWidget *OwnerForm() const;

private:
  friend class TQXAboutForm;
  void FormShown();
  QString Copyright();

  std::unique_ptr<TQXAboutForm> m_Form;
  std::unique_ptr<TQXTimer> m_Timer;
  std::unique_ptr<TQXFileInfo> m_FileInfo;
  QAction *m_HelpAction = nullptr;
  quint32 m_AutoClose = 5000;
  bool m_AutoShow = true;
  bool m_AddToMainMenu = true;
  bool m_Enabled = true;
  QString m_Status;
  quint32 m_TotalParts = 0;
  quint32 m_PartsComplete = 0;
  bool m_CountUpdateStatus = false;
};

// The process-wide about box, created without owner on first use; null while terminating.
TQXAbout *AboutBox();
// The process-wide about box if one exists; never creates one.
TQXAbout *ExistingAboutBox();
// Whether an about box has been shown in this process.
bool AboutBoxWasShown();
// Frees the process-wide about box (at the end of the program).
void FreeAboutBox();
