/*
 * Lets another process operate and inspect the user interface through text commands on a local
 * socket. Each line holds a command and an optional argument; Read splits it, Execute carries it
 * out and Answer returns a single line. Objects are addressed by paths of object names, which Find
 * resolves. Commands that may open a dialog or close the window are queued on the event loop, so
 * their "ok" means accepted, not finished. A wait-ready that arrives before the main window has
 * started up is answered later by AnswerWaiting.
 */
#include "app/shell/UIProbe.h"

#include "app/shell/VRLMain.h"
#include "library/core/QXLocalSocket.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

class TUIProbe : public QObject {
public:
  // The probe is a child of the main window and ends with it. If listening fails, a warning is
  // logged and the program runs on without the probe.
  TUIProbe(QWidget *main, const QString &name) : QObject(main), m_Main(main) {
    m_Server.OnNewConnection = [this](std::unique_ptr<TQXLocalConnection> connection) {
      Accept(connection.release());
    };
    if (!m_Server.Listen(name))
      qWarning("QX_UI_PROBE: %s", qPrintable(m_Server.ErrorString()));
    // For a window that is not a TFMain nothing is connected and StartedUp stays false, so "ready"
    // gives 0 and a wait-ready remains unanswered.
    if (auto *form = qobject_cast<TFMain *>(main))
      connect(form, &TFMain::StartedUpChanged, this, [this] { AnswerWaiting(); });
  }

private:
  // Takes over the released connection: it becomes a child of the probe and is deleted earlier
  // when the other side disconnects.
  void Accept(TQXLocalConnection *socket) {
    socket->setParent(this);
    socket->OnReadyRead = [this, socket] { Read(socket); };
    socket->OnDisconnected = [socket] { socket->deleteLater(); };
  }

  void Read(TQXLocalConnection *socket) {
    // One notification can bring several lines, so all complete ones are handled; an incomplete
    // line stays until its end has arrived.
    while (socket->CanReadLine()) {
      const QString line = QString::fromUtf8(socket->ReadLine()).trimmed();
      // Only the first blank separates, so "set A/B x y" gives the command "set" and the argument
      // "A/B x y". Without a blank the index is -1, for which left() returns the whole line.
      const qsizetype blank = line.indexOf(QLatin1Char(' '));
      const QString command = line.left(blank);
      const QString argument = blank < 0 ? QString() : line.mid(blank + 1);
      if (command == QLatin1String("wait-ready") && !StartedUp()) {
        // Only the answer is put off. Later lines on the same connection are still carried out,
        // and their answers come before this one.
        m_Waiting.emplace_back(socket);
        continue;
      }
      Answer(socket, Execute(command, argument));
    }
  }

  // An answer must fit on one line, so each line feed in the text is sent as a backslash followed
  // by n.
  static void Answer(TQXLocalConnection *socket, QString text) {
    socket->Write(text.replace(QLatin1Char('\n'), QStringLiteral("\\n")).toUtf8() + '\n');
  }

  void AnswerWaiting() {
    if (!StartedUp())
      return;
    // The entries are guarded pointers: a client that disconnected while waiting has become null
    // and is skipped.
    for (const QPointer<TQXLocalConnection> &socket : m_Waiting)
      if (socket)
        Answer(socket, QStringLiteral("1"));
    m_Waiting.clear();
  }

  bool StartedUp() const {
    const auto *form = qobject_cast<const TFMain *>(m_Main.data());
    return form && form->StartedUp();
  }

  // The object at PATH: a top-level widget, then children by object name.
  QObject *Find(const QString &path) const {
    // Empty names are dropped, so leading, trailing and doubled slashes have no effect.
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty())
      return nullptr;
    QObject *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (widget->objectName() == names.front()) {
        found = widget;
        break;
      }
    // findChild searches all levels below, so a path may leave out intermediate objects. The loop
    // ends with null at the first name that is not found.
    for (qsizetype i = 1; found && i < names.size(); ++i)
      found = found->findChild<QObject *>(names[i]);
    return found;
  }

  // The specific classes come before QWidget, which would match most of them too and return only a
  // window title. A tab widget gives the title of its current page.
  static QString TextOf(QObject *object) {
    if (auto *label = qobject_cast<QLabel *>(object))
      return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
      return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(object))
      return edit->text();
    if (auto *group = qobject_cast<QGroupBox *>(object))
      return group->title();
    if (auto *pages = qobject_cast<QTabWidget *>(object))
      return pages->tabText(pages->currentIndex());
    if (auto *action = qobject_cast<QAction *>(object))
      return action->text();
    if (auto *widget = qobject_cast<QWidget *>(object))
      return widget->windowTitle();
    return QString();
  }

  // "-" stands for no modal window, which keeps that case apart from a dialog with an empty text.
  static QString ModalText() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
      return QStringLiteral("-");
    // The program's message form shows its text in "Message".
    if (const auto *message = modal->findChild<QLabel *>(QStringLiteral("Message")))
      return message->text();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
      return box->text();
    return modal->windowTitle();
  }

  // Compares the text without its shortcut marks, so "Ja" matches a button labelled "&Ja". The
  // first visible match is clicked from the event loop, after the answer has been given.
  static bool Press(const QString &text) {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
      return false;
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
      if (QString(button->text()).remove(QLatin1Char('&')) == text && button->isVisible()) {
        QTimer::singleShot(0, button, &QAbstractButton::click);
        return true;
      }
    return false;
  }

  // Opens the editor of the cell as a double click does, puts the text into it
  // and presses Enter.
  static bool EditCell(QAbstractItemView *view, const QModelIndex &index, const QString &text) {
    view->setCurrentIndex(index); // an editor open elsewhere is closed with its text
    view->edit(index);
    // The search also finds the line edit inside an editable combo box. It is passed over, so that
    // the combo box itself is handled and only accepts a text from its list.
    for (QWidget *editor : view->viewport()->findChildren<QWidget *>()) {
      if (!editor->isVisible())
        continue;
      if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && !qobject_cast<QComboBox *>(edit->parent()))
        edit->setText(text);
      else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->findText(text) >= 0)
        combo->setCurrentIndex(combo->findText(text));
      else
        continue;
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(editor, &enter);
      // The delegate writes the text from the event loop.
      QCoreApplication::processEvents();
      // Success means that the model now shows exactly this text; a value that is refused or
      // displayed in another form counts as a failure.
      return index.data().toString() == text;
    }
    return false;
  }

  // "PATH R C [TEXT]": the cell of an item view, as the operator sees or types
  // it; of another widget with a model (a list of our own), as it shows.
  QString Cell(const QString &argument) {
    // Split at every blank, so the path itself cannot contain one. The parts from the fourth on
    // are joined again: "L 2 1 ab cd" writes "ab cd" into row 2, column 1, both counted from 0.
    const QStringList parts = argument.split(QLatin1Char(' '));
    QObject *object = parts.size() >= 3 ? Find(parts[0]) : nullptr;
    auto *view = qobject_cast<QAbstractItemView *>(object);
    QAbstractItemModel *model = view     ? view->model()
                                : object ? object->findChild<QAbstractItemModel *>()
                                         : nullptr;
    // With fewer than three parts there is no object and hence no model, so parts[1] and parts[2]
    // are not touched.
    const QModelIndex index = model ? model->index(parts[1].toInt(), parts[2].toInt()) : QModelIndex();
    if (!index.isValid() || (parts.size() > 3 && !view))
      return QStringLiteral("error");
    if (parts.size() == 3)
      return index.data().toString();
    return EditCell(view, index, parts.mid(3).join(QLatin1Char(' '))) ? QStringLiteral("ok")
                                                                      : QStringLiteral("error");
  }

  QString Execute(const QString &command, const QString &argument) {
    const QString ok = QStringLiteral("ok");
    const QString failed = QStringLiteral("error");
    if (command == QLatin1String("ready") || command == QLatin1String("wait-ready"))
      return StartedUp() ? QStringLiteral("1") : QStringLiteral("0");
    if (command == QLatin1String("title"))
      return m_Main ? m_Main->windowTitle() : QString();
    if (command == QLatin1String("text")) {
      QObject *object = Find(argument);
      return object ? TextOf(object) : failed;
    }
    if (command == QLatin1String("visible")) {
      auto *widget = qobject_cast<QWidget *>(Find(argument));
      // An unknown path gives 0 as well, whereas "text" answers it with "error".
      return widget && widget->isVisible() ? QStringLiteral("1") : QStringLiteral("0");
    }
    // Queued because a click can open a modal dialog, which would otherwise hold back the answer
    // until it is closed. The client can then go on with "modal" and "press".
    if (command == QLatin1String("click")) {
      QObject *object = Find(argument);
      if (auto *button = qobject_cast<QAbstractButton *>(object))
        QTimer::singleShot(0, button, &QAbstractButton::click);
      else if (auto *action = qobject_cast<QAction *>(object))
        QTimer::singleShot(0, action, &QAction::trigger);
      else
        return failed;
      return ok;
    }
    if (command == QLatin1String("show")) {
      // A page's parent is the tab widget's internal stack, so the tab widget is looked for two
      // levels up. The walk continues to the top and so covers nested tab widgets.
      auto *page = qobject_cast<QWidget *>(Find(argument));
      if (!page)
        return failed;
      // Each page control on the way up shows the page that holds it.
      for (QWidget *child = page; child; child = child->parentWidget())
        if (auto *pages = qobject_cast<QTabWidget *>(
                child->parentWidget() ? child->parentWidget()->parentWidget() : nullptr))
          if (pages->indexOf(child) >= 0)
            QTimer::singleShot(0, pages, [pages, child] { pages->setCurrentWidget(child); });
      return ok;
    }
    // The text may contain blanks. With a path alone the field is emptied.
    if (command == QLatin1String("set")) {
      const qsizetype blank = argument.indexOf(QLatin1Char(' '));
      auto *edit = qobject_cast<QLineEdit *>(Find(argument.left(blank)));
      if (!edit)
        return failed;
      edit->setText(blank < 0 ? QString() : argument.mid(blank + 1));
      return ok;
    }
    if (command == QLatin1String("cell"))
      return Cell(argument);
    if (command == QLatin1String("modal"))
      return ModalText();
    if (command == QLatin1String("press"))
      return Press(argument) ? ok : failed;
    if (command == QLatin1String("resize") && m_Main) {
      const QStringList size = argument.split(QLatin1Char(' '));
      if (size.size() != 2)
        return failed;
      // Leaves the maximized or minimized state first, so that the new size applies to a normal
      // window.
      m_Main->showNormal();
      m_Main->resize(size[0].toInt(), size[1].toInt());
      return ok;
    }
    // Takes the primary screen with whatever is visible on it, while "grab-window" renders only
    // the main window. The argument is the target file, written as PNG whatever its extension.
    if (command == QLatin1String("grab")) {
      QScreen *screen = QGuiApplication::primaryScreen();
      return screen && screen->grabWindow(0).save(argument, "PNG") ? ok : failed;
    }
    if (command == QLatin1String("grab-window"))
      return m_Main && m_Main->grab().save(argument, "PNG") ? ok : failed;
    if (command == QLatin1String("close") && m_Main) {
      // Queued, so that the answer is written before closing begins.
      QTimer::singleShot(0, m_Main.data(), &QWidget::close);
      return ok;
    }
    // Reached by unknown commands, and by "resize" and "close" once the main window is gone.
    return failed;
  }

  QPointer<QWidget> m_Main;
  TQXLocalServer m_Server;
  std::vector<QPointer<TQXLocalConnection>> m_Waiting;
};

} // namespace

// Without the environment variable, or with an empty one, no socket is opened. Its value is the
// name to listen on.
void StartUIProbe(QWidget *main) {
  const QString name = qEnvironmentVariable("QX_UI_PROBE");
  if (main && !name.isEmpty())
    new TUIProbe(main, name);
}
