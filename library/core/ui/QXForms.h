#pragma once

// The form state: saves a form's layout into the registry when the form
// closes (or, still open, when the event loop ends) and restores it when the
// form is first shown. Besides the window's
// geometry and whether it was minimised it keeps, per named child under
// "<Section>\<name>": the page of a tab widget, the position of a splitter,
// the section widths of a header (also a tree view's), the columns of a grid
// (a table view) and the text of a combo box.
#include "library/core/ui/QXRegIniEx.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class TQXFormState : public QObject {
  Q_OBJECT
public:
  // Belongs to `form`; Section is the form's object name.
  explicit TQXFormState(QWidget *form);

  QWidget *Form() const { return m_Form; }
  const QString &Section() const { return m_Section; }
  void SetSection(const QString &value) { m_Section = value; }
  // The storage; null until set or found.
  TQXRegIniFileEx *RegIniFile() const { return m_RegIniFile.data(); }
  // Setting none lets the state look for one again.
  void SetRegIniFile(TQXRegIniFileEx *value);
  // Look for a storage on the forms (this form first) when none is set.
  bool AutoSetRegIniFile() const { return m_AutoSetRegIniFile; }
  void SetAutoSetRegIniFile(bool value);
  bool HandleDBGrid() const { return m_HandleDBGrid; }
  void SetHandleDBGrid(bool value) { m_HandleDBGrid = value; }
  bool HandleCombo() const { return m_HandleCombo; }
  void SetHandleCombo(bool value) { m_HandleCombo = value; }
  bool HandlePageControl() const { return m_HandlePageControl; }
  void SetHandlePageControl(bool value) { m_HandlePageControl = value; }

  std::function<void(TQXFormState *Sender)> OnSaveState;
  std::function<void(TQXFormState *Sender)> OnRestoreState;

  void SaveState();
  // Restores the values present (others stay); a form saved while minimised
  // is minimised 100 ms later.
  void RestoreState();
  // Restores what is kept of `part` and its children: a part of the form made
  // after the form's state was restored. Before that, the form's first show
  // restores it with the rest.
  void RestorePartState(QWidget *part);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FindRegIniFile();
  void WalkChildren(TQXRegIniFile &ini, bool save);
  void Walk(TQXRegIniFile &ini, bool save, const QList<QWidget *> &widgets);
  void SaveGeometry(TQXRegIniFile &ini);
  void RestoreGeometry(TQXRegIniFile &ini);

  QWidget *m_Form;
  QString m_Section;
  QPointer<TQXRegIniFileEx> m_RegIniFile;
  bool m_AutoSetRegIniFile = true;
  bool m_HandleDBGrid = false;
  bool m_HandleCombo = false;
  bool m_HandlePageControl = true;
  bool m_Shown = false;
};
