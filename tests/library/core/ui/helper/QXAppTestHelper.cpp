// A small program around TQXApplication for the tests that need a process of
// their own: it runs one scenario and reports what happened on standard
// output, one line per event. Dialogs go to a recording dialog service that
// prints them and answers with their default button.
//
//   qxapp_helper instance                 single instance; hides its main form, ends when raised
//   qxapp_helper restart <file> <args...> appends its arguments to <file>; restarts once
//   qxapp_helper exceptions               exceptions in the event loop
//   qxapp_helper splash                   the splash, clicked away, then the main form
//   qxapp_helper terminated               settles its title, terminates before Run
//   qxapp_helper cmdline <args...>        the command line at start
//   qxapp_helper update <mode>            the update check; reports what the updater left
//   qxapp_helper quit <how>               quit signals: with the main form shown (idle), a modal
//                                         dialog open (dialog), a form that closes once "finish"
//                                         comes on its input (refused), or before the loop (early)
//
// QX_HELPER_TRANSLATION names a translation file (.qm) to load first.
#include "library/core/QXAppIdentity.h"
#include "library/core/QXCmdLine.h"
#include "library/core/QXLibraryServices.h"
#include "library/core/QXQuitSignals.h"
#include "library/core/ui/QXAbout.h"
#include "library/core/ui/QXAppGui.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString &line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class TRecordingDialogs : public IQXDialogService {
public:
  TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type, TMsgDlgButtons,
                          TMsgDlgBtn defaultButton) override {
    Say(QStringLiteral("dialog %1 [%2] %3").arg(type).arg(title, text));
    return ModalResultOf(defaultButton);
  }
  bool ShowModeless(const QString &text, TMsgDlgType, TMsgDlgButtons, TModelessResultEvent) override {
    Say(QStringLiteral("modeless ") + text);
    return true;
  }
  void CloseModeless() override { Say("modeless closed"); }
  bool ModelessShown() const override { return false; }
};

// Reports the show events of a widget.
class TShowReporter : public QObject {
public:
  TShowReporter(QWidget *widget, QString name) : QObject(widget), m_Name(std::move(name)) {
    widget->installEventFilter(this);
  }
  std::function<void()> OnShow;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Show) {
      Say(m_Name + QStringLiteral(" shown"));
      if (OnShow)
        OnShow();
    }
    return false;
  }

private:
  QString m_Name;
};

int Instance(TQXApplication &app) {
  app.SetShowSplash(false);
  app.Initialize();
  if (app.IsTerminating()) {
    Say("ended");
    return app.Run();
  }
  Say("running");
  QWidget *main = nullptr;
  app.CreateForm(main);
  auto *reporter = new TShowReporter(main, QStringLiteral("main"));
  int shows = 0;
  reporter->OnShow = [&] {
    if (++shows == 1) { // then it goes to the tray
      QTimer::singleShot(0, main, [main] {
        main->hide();
        Say("hidden");
      });
    } else {
      Say("raised");
      QTimer::singleShot(0, &app, [&app] { app.Terminate(); });
    }
  };
  return app.Run();
}

int Restart(TQXApplication &app, const QString &recordFile) {
  app.SetShowSplash(false);
  app.Initialize();
  QFile file(recordFile);
  file.open(QIODevice::Append);
  const QStringList line = app.OriginalArguments().mid(1) << (app.IsTerminating() ? "ended" : "running");
  file.write(line.join(QChar(0x1f)).toUtf8() + '\n');
  file.close();
  file.open(QIODevice::ReadOnly);
  const bool first = file.readAll().count('\n') == 1;
  file.close();
  QWidget *main = nullptr;
  app.CreateForm(main);
  if (first)
    QTimer::singleShot(0, &app, [&app] { app.RestartWith({QStringLiteral("/Extra")}, false); });
  else
    QTimer::singleShot(0, &app, [&app] { app.Terminate(); });
  return app.Run();
}

int Exceptions(TQXApplication &app) {
  app.SetShowSplash(false);
  app.SetTitle("Helfer");
  app.Initialize();
  QWidget *main = nullptr;
  app.CreateForm(main);
  QTimer::singleShot(0, &app, [] { throw EQXException(QStringLiteral("Kaputt")); });
  QTimer::singleShot(0, &app, [] { throw EAbort(QStringLiteral("still")); });
  QTimer::singleShot(0, &app, [] { throw std::runtime_error("plain"); });
  QTimer::singleShot(0, &app, [] { throw 42; });
  QTimer::singleShot(0, &app, [&app] {
    Say("alive");
    app.Terminate();
  });
  return app.Run();
}

int Splash(TQXApplication &app) {
  app.Initialize();
  QWidget *main = nullptr;
  app.CreateForm(main);
  auto *mainReporter = new TShowReporter(main, QStringLiteral("main"));
  mainReporter->OnShow = [&app] { QTimer::singleShot(0, &app, [&app] { app.Terminate(); }); };
  app.SetOnBeforeRun([](TObject *) {
    TQXAbout *about = AboutBox();
    Say(QStringLiteral("splash visible %1 for %2").arg(about->IsVisible()).arg(about->AutoClose()));
    QTimer::singleShot(0, about->Form(), [about] {
      QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(about->Form(), &click);
      Say("splash clicked");
    });
  });
  const int code = app.Run();
  Say(QStringLiteral("run returned %1").arg(code));
  return code;
}

int Terminated(TQXApplication &app) {
  app.SetOnTitle([](TObject *, QString &title) { title += QStringLiteral(" Test"); });
  app.Initialize();
  Say(QStringLiteral("title ") + app.GetTitle());
  app.SetOnBeforeRun([](TObject *) { Say("before run"); });
  app.Terminate();
  QWidget *main = nullptr;
  app.CreateForm(main);
  Say(QStringLiteral("form %1").arg(main ? "created" : "none"));
  const int code = app.Run();
  Say(QStringLiteral("run returned %1 splash %2").arg(code).arg(AboutBoxWasShown()));
  return code;
}

int CommandLine(TQXApplication &app) {
  RegisterCmdLineSwitches();
  app.SetShowSplash(false);
  app.Initialize();
  QWidget *main = nullptr;
  app.CreateForm(main);
  if (main)
    QTimer::singleShot(0, &app, [&app] {
      Say("loop");
      app.Terminate();
    });
  const int code = app.Run();
  Say(QStringLiteral("run returned %1").arg(code));
  return code;
}

// The updater beside this program writes "ran.txt" there.
int Update(TQXApplication &app, const QString &mode) {
  app.SetShowSplash(false);
  app.Initialize();
  app.CheckForUpdates(TQXUpdateMode(mode.toInt()));
  QFile record(app.applicationDirPath() + QStringLiteral("/ran.txt"));
  Say(QStringLiteral("updater left ") + (record.open(QIODevice::ReadOnly)
                                             ? QString::fromUtf8(record.readAll()).trimmed()
                                             : QStringLiteral("nothing")));
  return 0;
}

// A main form that reports its close; one that finishes its work first refuses
// the first close and closes itself once the line "finish" comes on its input.
class TClosingForm : public QWidget {
public:
  bool FinishesFirst = false;

protected:
  void closeEvent(QCloseEvent *event) override {
    if (FinishesFirst) {
      FinishesFirst = false;
      Say("close refused");
      event->ignore();
      auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
      connect(input, &QSocketNotifier::activated, this, [this, input] {
        input->setEnabled(false);
        Say("work finished");
        close();
      });
      return;
    }
    Say("closed");
    QWidget::closeEvent(event);
  }
};

int Quit(TQXApplication &app, const QString &how) {
  app.SetShowSplash(false);
  app.Initialize();
  const TQXQuitSignals quit({SIGTERM, SIGHUP, SIGINT}, [&app](int signal) {
    Say(QStringLiteral("signal %1").arg(signal));
    app.RequestQuit();
  });
  if (how == QLatin1String("early")) {
    std::raise(SIGINT);
    app.ProcessMessages();
  }
  TClosingForm *main = nullptr;
  app.CreateForm(main);
  if (main) {
    main->FinishesFirst = how == QLatin1String("refused");
    auto *reporter = new TShowReporter(main, QStringLiteral("main"));
    if (how == QLatin1String("dialog"))
      reporter->OnShow = [main] {
        QTimer::singleShot(0, main, [main] {
          QDialog dialog(main);
          dialog.setModal(true);
          Say("dialog open");
          dialog.exec();
          Say("dialog ended");
        });
      };
  }
  const int code = app.Run();
  Say(QStringLiteral("run returned %1").arg(code));
  return code;
}

} // namespace

int main(int argc, char **argv) {
  const TQXLibraryServices services;
  SetDialogService(std::make_shared<TRecordingDialogs>());
  SetProductName(QStringLiteral("QXAppTestHelper"));
  const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  // The command-line scenario passes its own arguments through; the switch
  // manager sees the scenario name as positional, so it is taken out here.
  int appArgc = argc;
  std::vector<char *> appArgv(argv, argv + argc);
  if (scenario == QLatin1String("cmdline")) {
    appArgv.erase(appArgv.begin() + 1);
    --appArgc;
  }
  appArgv.push_back(nullptr);
  TQXApplication app(appArgc, appArgv.data());
  QTranslator translation;
  if (const QString file = qEnvironmentVariable("QX_HELPER_TRANSLATION");
      !file.isEmpty() && translation.load(file))
    QCoreApplication::installTranslator(&translation);
  if (scenario == QLatin1String("instance"))
    return Instance(app);
  if (scenario == QLatin1String("restart") && argc > 2)
    return Restart(app, QString::fromLocal8Bit(argv[2]));
  if (scenario == QLatin1String("exceptions"))
    return Exceptions(app);
  if (scenario == QLatin1String("splash"))
    return Splash(app);
  if (scenario == QLatin1String("terminated"))
    return Terminated(app);
  if (scenario == QLatin1String("cmdline"))
    return CommandLine(app);
  if (scenario == QLatin1String("update") && argc > 2)
    return Update(app, QString::fromLocal8Bit(argv[2]));
  if (scenario == QLatin1String("quit") && argc > 2)
    return Quit(app, QString::fromLocal8Bit(argv[2]));
  Say("unknown scenario");
  return 99;
}
