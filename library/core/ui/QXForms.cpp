/*
 * Keeps a form's layout between runs through an event filter on that form: the first Show
 * restores, a Close saves, and a form still visible when the application quits is saved then.
 * Saving and restoring share one walk over the named children, with a helper per kind of widget
 * and a TStateIO whose flag sets the direction. Both first need a storage, which is set by the
 * owner or searched for on the open forms. Failures are contained per part, so one bad value does
 * not cost the rest of the layout.
 */
#include "library/core/ui/QXForms.h"

#include "library/core/QXApplication.h"
#include "library/core/QXFormat.h"
#include "library/core/ui/QXDialogsEx.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

namespace {

constexpr int MinimizeDelayMs = 100;

// Writes a value, or reads it back into `value`, which holds the current one
// as the default.
struct TStateIO {
  TQXRegIniFile &Ini;
  bool Save;

  void Int(const QString &key, const QString &name, int &value) {
    if (Save)
      Ini.WriteInteger(key, name, value);
    else
      value = Ini.ReadInteger(key, name, value);
  }
  void Bool(const QString &key, const QString &name, bool &value) {
    if (Save)
      Ini.WriteBool(key, name, value);
    else
      value = Ini.ReadBool(key, name, value);
  }
  void String(const QString &key, const QString &name, QString &value) {
    if (Save)
      Ini.WriteString(key, name, value);
    else
      value = Ini.ReadString(key, name, value);
  }
};

// A stored index outside the present tabs is ignored: 3 with three tabs leaves the current page,
// as does the -1 saved for an empty control.
void PageControl(TStateIO &io, QTabWidget *tabs, const QString &key) {
  int index = tabs->currentIndex();
  io.Int(key, QStringLiteral("ActivePageIndex"), index);
  // A hidden page is not selected; the current one stays.
  if (!io.Save && index >= 0 && index < tabs->count() && tabs->isTabVisible(index))
    tabs->setCurrentIndex(index);
}

void Splitter(TStateIO &io, QSplitter *splitter, const QString &key) {
  QList<int> sizes = splitter->sizes();
  if (sizes.size() < 2)
    return;
  int position = sizes[0];
  io.Int(key, QStringLiteral("Position"), position);
  if (io.Save || position < 0 || position == sizes[0])
    return;
  // Only the first two panes share the change, so their sum stays the same. Sizes 200 and 600 with
  // a stored 300 become 300 and 500; a stored 900 is cut to 800 and leaves 0 for the second.
  const int total = sizes[0] + sizes[1];
  position = std::min(position, total);
  sizes[0] = position;
  sizes[1] = total - position;
  splitter->setSizes(sizes);
}

void HeaderSections(TStateIO &io, QHeaderView *header, const QString &key) {
  for (int i = 0; i < header->count(); ++i) {
    int width = header->sectionSize(i);
    io.Int(Format("%s\\Sections[%d]", {key, i}), QStringLiteral("Width"), width);
    // The stored width is brought into the header's own limits: 5 with a minimum of 30 gives 30.
    if (!io.Save)
      header->resizeSection(i, std::clamp(width, header->minimumSectionSize(), header->maximumSectionSize()));
  }
}

// The horizontal header text serves as the field's identity, so a column whose caption changes no
// longer matches its stored entry. Without a model the name is empty.
QString FieldName(const QTableView *grid, int logical) {
  return grid->model() ? grid->model()->headerData(logical, Qt::Horizontal).toString() : QString();
}

// With equal captions the leftmost logical column is found; -1 means the grid has no such field.
int LogicalColumnOf(const QTableView *grid, const QString &fieldName) {
  for (int logical = 0; logical < grid->horizontalHeader()->count(); ++logical)
    if (FieldName(grid, logical) == fieldName)
      return logical;
  return -1;
}

// The columns in their visual order: field, width and visibility; restoring
// a column moves the stored field there.
void GridColumns(TStateIO &io, QTableView *grid, const QString &key) {
  QHeaderView *header = grid->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const QString columnKey = Format("%s\\Columns[%d]", {key, visual});
    int logical = header->logicalIndex(visual);
    QString field = FieldName(grid, logical);
    io.String(columnKey, QStringLiteral("FieldName"), field);
    if (!io.Save) {
      const int stored = LogicalColumnOf(grid, field);
      if (stored < 0)
        continue;
      // Going from left to right, the wanted column comes from this place or further right, so
      // places already filled stay put. For A, B, C stored as C, A, B the first step moves C from
      // 2 to 0, and the others then already fit.
      header->moveSection(header->visualIndex(stored), visual);
      // Width and visibility below belong to the moved field, not to the column that stood here
      // before.
      logical = stored;
    }
    int width = grid->columnWidth(logical);
    bool visible = !grid->isColumnHidden(logical);
    io.Int(columnKey, QStringLiteral("Width"), width);
    io.Bool(columnKey, QStringLiteral("Visible"), visible);
    if (!io.Save) {
      grid->setColumnWidth(logical, width);
      grid->setColumnHidden(logical, !visible);
    }
  }
}

void ComboText(TStateIO &io, QComboBox *combo, const QString &key) {
  QString text = combo->currentText();
  io.String(key, QStringLiteral("Text"), text);
  if (io.Save)
    return;
  // An editable box takes any text; a fixed list keeps its current choice when the stored text is
  // no longer among the items.
  if (combo->isEditable())
    combo->setEditText(text);
  else if (const int index = combo->findText(text); index >= 0)
    combo->setCurrentIndex(index);
}

// A child without a name has no key, and names starting with "qt_" belong to Qt's internal
// widgets. Children sharing a name would share one key, so names should be unique within a form.
bool IsStateName(const QString &name) {
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Runs one part of a save or restore; a failure (a storage that refuses
// writes, a value of another type) leaves that part out and the rest goes on.
template <class F> void Guarded(F &&part) {
  try {
    part();
  } catch (...) {
  }
}

} // namespace

TQXFormState::TQXFormState(QWidget *form) : QObject(form), m_Form(form) {
  setObjectName(QStringLiteral("FormState"));
  // Read once, so the form needs its object name before this object is created; later changes need
  // SetSection.
  m_Section = form->objectName();
  form->installEventFilter(this);
  // A program that ends or restarts frees its forms without closing them.
  if (QCoreApplication *app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
      // A form that was closed has already saved at its Close event.
      if (m_Form->isVisible())
        SaveState();
    });
}

// A given storage also ends the automatic search: if it is destroyed later, the pointer turns null
// and saving does nothing until another is set.
void TQXFormState::SetRegIniFile(TQXRegIniFileEx *value) {
  m_RegIniFile = value;
  m_AutoSetRegIniFile = value == nullptr;
}

void TQXFormState::SetAutoSetRegIniFile(bool value) {
  if (value == m_AutoSetRegIniFile)
    return;
  m_AutoSetRegIniFile = value;
  // Drops the present storage so that the next use searches afresh. Switching the search off keeps
  // the storage.
  if (value)
    m_RegIniFile = nullptr;
}

void TQXFormState::FindRegIniFile() {
  if (!m_AutoSetRegIniFile || m_RegIniFile)
    return;
  // The form's own storage takes precedence; the loop stops at the first one found on another
  // top-level window. The result is kept, and the search repeats only after that storage is
  // destroyed.
  m_RegIniFile = m_Form->findChild<TQXRegIniFileEx *>();
  for (QWidget *window : QApplication::topLevelWidgets()) {
    if (m_RegIniFile)
      return;
    m_RegIniFile = window->findChild<TQXRegIniFileEx *>();
  }
}

bool TQXFormState::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_Form && event->type() == QEvent::Show && !m_Shown) {
    // Set before the work below, because the message box runs an event loop in which the form
    // could receive another Show.
    m_Shown = true;
    FindRegIniFile();
    if (m_RegIniFile)
      RestoreState();
    else
      ServiceMessageBox(
          Format("Kann Fensterstatus nicht wiederherstellen, keine TQXRegIniFileEx-Komponente auf %s "
                 "definiert!",
                 {m_Form->objectName()}),
          QString(), mtError);
  } else if (watched == m_Form && event->type() == QEvent::Close) {
    // The filter runs before the form handles the event, so the state is saved even if the form
    // then refuses to close.
    SaveState();
  }
  return QObject::eventFilter(watched, event);
}

void TQXFormState::SaveState() {
  FindRegIniFile();
  if (!m_RegIniFile)
    return;
  TQXRegIniFile &ini = m_RegIniFile->RegIniFile();
  Guarded([&] {
    SaveGeometry(ini);
    ini.WriteBool(m_Section, QStringLiteral("Minimized"), m_Form->isMinimized());
  });
  WalkChildren(ini, true);
  if (OnSaveState)
    OnSaveState(this);
}

void TQXFormState::RestoreState() {
  FindRegIniFile();
  if (!m_RegIniFile)
    return;
  TQXRegIniFile &ini = m_RegIniFile->RegIniFile();
  // The window's size first: resizing the form would scale the children's sizes.
  Guarded([&] { RestoreGeometry(ini); });
  // During termination the children are left as they are, while the geometry and the handler are
  // still processed.
  if (!QXApplication()->IsTerminating())
    WalkChildren(ini, false);
  if (OnRestoreState)
    OnRestoreState(this);
  bool minimized = false;
  Guarded([&] { minimized = ini.ReadBool(m_Section, QStringLiteral("Minimized"), false); });
  // Restoring happens inside the Show event, so minimising waits until the form is up. With m_Form
  // as context the timer does nothing if the form is gone by then.
  if (minimized)
    QTimer::singleShot(MinimizeDelayMs, m_Form, [form = m_Form] { form->showMinimized(); });
}

void TQXFormState::SaveGeometry(TQXRegIniFile &ini) {
  // A maximised or minimised window reports its normal rectangle, so the size to return to is not
  // lost.
  const QRect geometry =
      m_Form->isMaximized() || m_Form->isMinimized() ? m_Form->normalGeometry() : m_Form->geometry();
  ini.WriteInteger(m_Section, QStringLiteral("Left"), geometry.x());
  ini.WriteInteger(m_Section, QStringLiteral("Top"), geometry.y());
  ini.WriteInteger(m_Section, QStringLiteral("Width"), geometry.width());
  ini.WriteInteger(m_Section, QStringLiteral("Height"), geometry.height());
  ini.WriteInteger(m_Section, QStringLiteral("WindowState"), m_Form->isMaximized() ? 2 : 0);
}

void TQXFormState::RestoreGeometry(TQXRegIniFile &ini) {
  const int width = ini.ReadInteger(m_Section, QStringLiteral("Width"), 0);
  const int height = ini.ReadInteger(m_Section, QStringLiteral("Height"), 0);
  // Zero stands for nothing stored, and the form then keeps its own size and position.
  if (width > 0 && height > 0)
    m_Form->setGeometry(ini.ReadInteger(m_Section, QStringLiteral("Left"), m_Form->x()),
                        ini.ReadInteger(m_Section, QStringLiteral("Top"), m_Form->y()), width, height);
  // Done after setGeometry so that the stored rectangle becomes the normal size behind the
  // maximised window; the other state flags are kept.
  if (ini.ReadInteger(m_Section, QStringLiteral("WindowState"), 0) == 2)
    m_Form->setWindowState(m_Form->windowState() | Qt::WindowMaximized);
}

void TQXFormState::RestorePartState(QWidget *part) {
  if (!m_Shown || !part)
    return;
  FindRegIniFile();
  if (!m_RegIniFile)
    return;
  QList<QWidget *> widgets = part->findChildren<QWidget *>();
  // findChildren leaves out the part itself, which may have a stored state of its own.
  widgets.prepend(part);
  Walk(m_RegIniFile->RegIniFile(), false, widgets);
}

void TQXFormState::WalkChildren(TQXRegIniFile &ini, bool save) {
  Walk(ini, save, m_Form->findChildren<QWidget *>());
}

void TQXFormState::Walk(TQXRegIniFile &ini, bool save, const QList<QWidget *> &widgets) {
  TStateIO io{ini, save};
  for (QWidget *child : widgets) {
    if (!IsStateName(child->objectName()))
      continue;
    // Section "Main" and child "Grid" give "Main\Grid"; a grid adds "\Columns[0]" and so on below
    // it.
    const QString key = m_Section + QLatin1Char('\\') + child->objectName();
    // Guarded per child, so an exception in one does not stop the walk. A kind whose switch is off
    // matches no later branch and is skipped, in saving as in restoring.
    Guarded([&] {
      if (auto *tabs = qobject_cast<QTabWidget *>(child); tabs && m_HandlePageControl)
        PageControl(io, tabs, key);
      else if (auto *splitter = qobject_cast<QSplitter *>(child))
        Splitter(io, splitter, key);
      else if (auto *header = qobject_cast<QHeaderView *>(child))
        HeaderSections(io, header, key);
      else if (auto *tree = qobject_cast<QTreeView *>(child))
        HeaderSections(io, tree->header(), key);
      else if (auto *grid = qobject_cast<QTableView *>(child); grid && m_HandleDBGrid)
        GridColumns(io, grid, key);
      else if (auto *combo = qobject_cast<QComboBox *>(child); combo && m_HandleCombo)
        ComboText(io, combo, key);
    });
  }
}
