/*
 * Replaces the German texts of a window by their translations, with an application-wide event
 * filter as the trigger. TranslateForm visits the window and its descendants, and each text passes
 * through Translate, which needs just a getter, a setter and a key. The state lives in dynamic
 * properties of the translated object, so there is no central table to clean up when a widget
 * dies.
 */
#include "library/core/ui/QXFormTranslator.h"

#include "library/core/QXResourceString.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

constexpr const char *FormsContext = "Forms";

// Sets the translation of one text; Key names where the German text and its
// context are kept.
template <class Get, class Set> void Translate(QObject *object, const QByteArray &key, Get get, Set set) {
  // Works out the German source first, then translates that. With "Ja" shown as "Yes", a switch to
  // French finds "Yes" equal to the kept shown text, goes back to "Ja" and gets "Oui". Had code
  // set "Nein" in between, the comparison would fail and "Nein" would become the new source.
  const QString current = get();
  if (current.isEmpty())
    return;
  const QByteArray sourceKey = "_qx_source_" + key;
  const QByteArray contextKey = "_qx_context_" + key;
  const QByteArray shownKey = "_qx_shown_" + key;
  QString source = current;
  QByteArray context = FormsContext;
  if (object->property(shownKey).toString() == current && object->property(sourceKey).isValid()) {
    source = object->property(sourceKey).toString();
    context = object->property(contextKey).toByteArray();
  } else if (const TResourceString loaded = ResourceStringOf(current); loaded.IsAssigned()) {
    // A text the code set from a resource string, in the language of then.
    source = QString::fromUtf8(loaded.Text);
    context = loaded.Context;
  }
  // Otherwise a text the code changed since the last translation: the new German text.
  const QByteArray text = source.toUtf8();
  // translate() returns its input when no translation exists, which is what the next comparison
  // relies on.
  QString translated = QCoreApplication::translate(context.constData(), text.constData());
  // The same German text may be a resource string elsewhere and a caption of this form.
  if (translated == source && context != FormsContext)
    translated = QCoreApplication::translate(FormsContext, text.constData());
  object->setProperty(sourceKey, source);
  object->setProperty(contextKey, context);
  object->setProperty(shownKey, translated);
  // Skipping an equal text avoids needless change signals, and setPlainText would reset a memo's
  // cursor.
  if (translated != current)
    set(translated);
}

// The property name doubles as the key. An object without that property gives an empty text, which
// Translate ignores.
void TranslateProperty(QObject *object, const char *name) {
  Translate(
      object, name, [&] { return object->property(name).toString(); },
      [&](const QString &text) { object->setProperty(name, text); });
}

void TranslateAction(QAction *action) {
  if (action->isSeparator())
    return;
  TranslateProperty(action, "text");
  TranslateProperty(action, "toolTip");
  TranslateProperty(action, "statusTip");
}

void TranslateWidget(QWidget *widget) {
  if (widget->isWindow())
    TranslateProperty(widget, "windowTitle");
  if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget))
    TranslateProperty(widget, "text");
  if (qobject_cast<QGroupBox *>(widget) || qobject_cast<QMenu *>(widget))
    TranslateProperty(widget, "title");
  // Only the placeholder is touched, since the content of a line edit is input.
  if (qobject_cast<QLineEdit *>(widget))
    TranslateProperty(widget, "placeholderText");
  TranslateProperty(widget, "toolTip");
  TranslateProperty(widget, "statusTip");
  // Tab texts are not properties, so they are kept on the tab widget under their index: "tab0",
  // "tab1" and so on. Combo box items and tree headers work the same way.
  if (auto *tabs = qobject_cast<QTabWidget *>(widget))
    for (int i = 0; i < tabs->count(); ++i)
      Translate(
          tabs, "tab" + QByteArray::number(i), [&] { return tabs->tabText(i); },
          [&](const QString &text) { tabs->setTabText(i, text); });
  if (auto *memo = qobject_cast<QPlainTextEdit *>(widget); memo && memo->isReadOnly())
    Translate(
        memo, "plainText", [&] { return memo->toPlainText(); },
        [&](const QString &text) { memo->setPlainText(text); });
  if (auto *combo = qobject_cast<QComboBox *>(widget)) {
    // The choices; what an editable combo box holds is the operator's.
    const QString edited = combo->isEditable() ? combo->currentText() : QString();
    for (int i = 0; i < combo->count(); ++i)
      Translate(
          combo, "item" + QByteArray::number(i), [&] { return combo->itemText(i); },
          [&](const QString &text) { combo->setItemText(i, text); });
    // Renaming the current item also changes the edit field, so what was typed is put back after
    // the loop.
    if (combo->isEditable())
      combo->setEditText(edited);
  }
  if (auto *tree = qobject_cast<QTreeWidget *>(widget))
    if (QTreeWidgetItem *header = tree->headerItem())
      for (int i = 0; i < header->columnCount(); ++i)
        Translate(
            tree, "header" + QByteArray::number(i), [&] { return header->text(i); },
            [&](const QString &text) { header->setText(i, text); });
  // An action may sit in several widgets; a later visit finds the text it already shows and leaves
  // it alone.
  for (QAction *action : widget->actions())
    TranslateAction(action);
}

class TFormTranslator : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Sees the events of the whole application, so it filters down to windows; a child shown later
    // is not translated by its own Show event. Returning false lets the event continue to its
    // receiver.
    if ((event->type() == QEvent::Show || event->type() == QEvent::LanguageChange) &&
        watched->isWidgetType()) {
      auto *widget = static_cast<QWidget *>(watched);
      if (widget->isWindow())
        TranslateForm(widget);
    }
    return false;
  }
};

} // namespace

void TranslateForm(QWidget *Window) {
  if (!Window)
    return;
  TranslateWidget(Window);
  // findChildren searches all levels but leaves out the window itself, hence the separate call
  // before it.
  for (QWidget *child : Window->findChildren<QWidget *>())
    TranslateWidget(child);
}

void InstallFormTranslator() {
  static TFormTranslator *translator = nullptr;
  // Without an application object nothing is remembered, so a later call can still install the
  // translator. The application owns it as its parent.
  if (translator || !qApp)
    return;
  translator = new TFormTranslator(qApp);
  qApp->installEventFilter(translator);
}
