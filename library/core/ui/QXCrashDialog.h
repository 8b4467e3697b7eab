#pragma once

// The crash dialog and the crash reporter's process: the program, started
// again by the crash handler of a crashed instance (library/core), shows the
// log in the dialog, copies it to the clipboard and sends it when asked, and
// starts the program anew on "Neustart".
#include <QDialog>

class QCheckBox;
class QTabWidget;

class TQXCrashDialog : public QDialog {
public:
  // Log is the crash log's text; sending is offered only when CanSend.
  TQXCrashDialog(const QString &Log, bool CanSend, const QString &SupportPage, QWidget *parent = nullptr);

  bool SendReport() const;
  bool CopyToClipboard() const;
  // Whether "Neustart" ended the dialog.
  bool RestartRequested() const { return m_Restart; }

  QTabWidget *Details() const { return m_Details; }

private:
  QTabWidget *m_Details = nullptr;
  QCheckBox *m_Send = nullptr;
  QCheckBox *m_Copy = nullptr;
  bool m_Restart = false;
};

// The text of a section "[Name]" of a crash log, up to the next section.
QString CrashLogSection(const QString &Log, const QString &Name);

// The reporter's main: without a display that can show the dialog it sends
// at once. The exit code.
int RunCrashReporter(int argc, char **argv);
