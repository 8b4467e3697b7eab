/*
 * Shows a crash log to the operator and acts on the choices made there. RunCrashReporter first
 * decides whether a dialog can appear; if not, it only sends the log and returns. Otherwise the
 * dialog merely records choices, and after it closes the function reads them and copies, sends and
 * restarts in that order. The dialog's pages are cut out of the one log text by CrashLogSection.
 */
#include "library/core/ui/QXCrashDialog.h"

#include "library/core/QXCrashReport.h"
#include "library/core/QXLocalization.h"
#include "library/core/QXResourceString.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "QXCrashDialog";

QX_RESOURCESTRING(SInformation, Unit, "Informationen");
QX_RESOURCESTRING(SCaption, Unit, "Fehler");
QX_RESOURCESTRING(SMessage, Unit,
                  "Während der Programmausführung ist ein Fehler aufgetreten.\r\n"
                  "Bitte lesen Sie für weitere Einzelheiten die folgenden Informationen.");
QX_RESOURCESTRING(SGeneral, Unit, "Generell");
QX_RESOURCESTRING(SGeneralHeading, Unit, "Generelle Informationen");
QX_RESOURCESTRING(SCallStack, Unit, "Call Stack");
QX_RESOURCESTRING(SCallStackHeading, Unit, "Call Stack Informationen");
QX_RESOURCESTRING(SModules, Unit, "Module");
QX_RESOURCESTRING(SModulesHeading, Unit, "Modul Informationen");
QX_RESOURCESTRING(SCPU, Unit, "CPU");
QX_RESOURCESTRING(SCPUHeading, Unit, "CPU Informationen");
QX_RESOURCESTRING(SQuit, Unit, "&Beenden");
QX_RESOURCESTRING(SRestart, Unit, "&Neustart");
QX_RESOURCESTRING(SDetails, Unit, "&Details");
QX_RESOURCESTRING(SSend, Unit, "Fehler als Email &senden");
QX_RESOURCESTRING(SCopy, Unit, "In die Zwischenablage &kopieren");
QX_RESOURCESTRING(SSupportPage, Unit, "Gehe zur Support-Seite");
QX_RESOURCESTRING(SSent, Unit, "Die Nachricht wurde erfolgreich versandt.");
QX_RESOURCESTRING(SNotSent, Unit, "Die Nachricht konnte nicht vollständig übermittelt werden!");

// A display the operator sees: not the offscreen or minimal platform of tests.
bool CanShowDialog() {
  // Only the start of the value counts, so "offscreen" with options after it is recognised too.
  // Any other platform named here is enough for a dialog, even when both display variables are
  // empty.
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
    return false;
  return !platform.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString ReadLog(const QString &fileName) {
  QFile file(fileName);
  // A log that cannot be opened reads as empty text; the dialog then still appears, with empty
  // pages.
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromLocal8Bit(file.readAll());
}

void RestartProgram(const QStringList &arguments) {
  // The new process inherits this environment, so the variable has to go before the start, or the
  // restarted program would find it set.
  qunsetenv("QX_CRASH_REPORT");
  // The first argument is the program itself and is passed separately, hence mid(1). With an empty
  // list nothing is started.
  if (!arguments.isEmpty())
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments.mid(1));
}

} // namespace

// In "[Generell]\nA\nB\n[CPU]\nC" the header of "Generell" is 11 characters long, so its text
// begins at 11; the next "\n[" is at 14, which gives "A\nB". "CPU" has no section after it, so the
// length -1 takes the rest, "C". A name that is not found gives an empty string.
QString CrashLogSection(const QString &Log, const QString &Name) {
  const QString header = QLatin1Char('[') + Name + QStringLiteral("]\n");
  const qsizetype start = Log.indexOf(header);
  if (start < 0)
    return QString();
  const qsizetype begin = start + header.size();
  const qsizetype end = Log.indexOf(QStringLiteral("\n["), begin);
  return Log.mid(begin, end < 0 ? -1 : end - begin).trimmed();
}

// The widgets have the dialog or one of its children as parent and are deleted with it. The
// constructor loads all texts at once, so the language must be set before a dialog is made.
TQXCrashDialog::TQXCrashDialog(const QString &Log, bool CanSend, const QString &SupportPage, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FCrash"));
  setWindowTitle(SCaption.Load());
  auto *layout = new QVBoxLayout(this);

  auto *top = new QHBoxLayout;
  auto *icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  top->addWidget(icon, 0, Qt::AlignTop);
  // The label gets plain line feeds in place of the carriage return pairs in the resource text.
  auto *message = new QLabel(SMessage.Load().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
  message->setObjectName(QStringLiteral("LMessage"));
  message->setWordWrap(true);
  top->addWidget(message, 1);
  layout->addLayout(top);

  m_Details = new QTabWidget(this);
  m_Details->setObjectName(QStringLiteral("PCDetails"));
  // Page and Heading are resource strings for display, while Section is the fixed name looked up
  // in the log. Keeping them apart lets the captions change with the language without losing the
  // sections.
  const struct {
    const TResourceString &Page, &Heading;
    const char *Section;
  } pages[] = {{SGeneral, SGeneralHeading, "Generell"},
               {SCallStack, SCallStackHeading, "Call Stack"},
               {SModules, SModulesHeading, "Module"},
               {SCPU, SCPUHeading, "CPU"}};
  for (const auto &page : pages) {
    auto *sheet = new QWidget(m_Details);
    auto *sheetLayout = new QVBoxLayout(sheet);
    auto *heading = new QLabel(page.Heading.Load(), sheet);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    sheetLayout->addWidget(heading);
    auto *text = new QPlainTextEdit(CrashLogSection(Log, QLatin1String(page.Section)), sheet);
    text->setReadOnly(true);
    // Long lines such as call stack entries stay whole and scroll sideways.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    sheetLayout->addWidget(text);
    m_Details->addTab(sheet, page.Page.Load());
  }
  // Hidden widgets take no room in the layout, so the dialog starts small and the minimum size
  // below matters only once the details are shown.
  m_Details->setVisible(false);
  m_Details->setMinimumSize(560, 280);
  layout->addWidget(m_Details, 1);

  m_Send = new QCheckBox(SSend.Load(), this);
  m_Send->setObjectName(QStringLiteral("CBSend"));
  // Without a way to send, the box is both disabled and unchecked; otherwise sending is
  // preselected. Copying starts unchecked.
  m_Send->setEnabled(CanSend);
  m_Send->setChecked(CanSend);
  layout->addWidget(m_Send);
  m_Copy = new QCheckBox(SCopy.Load(), this);
  m_Copy->setObjectName(QStringLiteral("CBCopy"));
  layout->addWidget(m_Copy);
  if (!SupportPage.isEmpty()) {
    // Both values go into HTML, so they are escaped; a "&" in the address would otherwise be read
    // as markup.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(SupportPage.toHtmlEscaped(), SSupportPage.Load().toHtmlEscaped()),
                            this);
    link->setObjectName(QStringLiteral("LSupport"));
    link->setOpenExternalLinks(true);
    layout->addWidget(link);
  }

  auto *buttons = new QDialogButtonBox(this);
  QPushButton *details = buttons->addButton(SDetails.Load(), QDialogButtonBox::ActionRole);
  details->setObjectName(QStringLiteral("BDetails"));
  details->setCheckable(true);
  QPushButton *restart = buttons->addButton(SRestart.Load(), QDialogButtonBox::AcceptRole);
  restart->setObjectName(QStringLiteral("BRestart"));
  QPushButton *quit = buttons->addButton(SQuit.Load(), QDialogButtonBox::RejectRole);
  quit->setObjectName(QStringLiteral("BQuit"));
  // Enter quits rather than restarts, unless the focus is on another button.
  quit->setDefault(true);
  layout->addWidget(buttons);
  connect(details, &QPushButton::toggled, this, [this](bool on) {
    m_Details->setVisible(on);
    // Fits the window to the new content, so it grows with the details and shrinks again without
    // them.
    adjustSize();
  });
  connect(restart, &QPushButton::clicked, this, [this] {
    // Set before accept() ends the dialog. Quitting, Escape and closing the window leave it false,
    // so none of them restarts the program.
    m_Restart = true;
    accept();
  });
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

bool TQXCrashDialog::SendReport() const {
  // Read after the dialog has closed: hiding it changes neither state, so the answer still holds.
  return m_Send->isEnabled() && m_Send->isChecked();
}

bool TQXCrashDialog::CopyToClipboard() const {
  return m_Copy->isChecked();
}

int RunCrashReporter(int argc, char **argv) {
  // Fetched once, ahead of either application object, and used by both branches.
  const QString logFile = CrashReporterLogFile();
  if (!CanShowDialog()) {
    // Sending needs no window, so a QCoreApplication is enough, and there is no restart on this
    // path. Any result but Failed gives exit code 0 here, whereas the dialog path below gives 0
    // after sending only for Sent.
    QCoreApplication app(argc, argv);
    return SendCrashLog(logFile) == TQXCrashSendResult::Failed ? 1 : 0;
  }
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  // The program's language: its switch "Lang", else the choice it keeps.
  LoadLanguageOfArguments(arguments);
  const TQXCrashEndpoints endpoints = ReadCrashEndpoints();
  const QString log = ReadLog(logFile);
  // One working way to send, by mail or by upload, is enough to offer it.
  TQXCrashDialog dialog(log, endpoints.CanMail() || endpoints.CanUpload(), endpoints.SupportPage);
  dialog.exec();
  if (dialog.CopyToClipboard())
    QGuiApplication::clipboard()->setText(log);
  int exitCode = 0;
  if (dialog.SendReport()) {
    // SendCrashLog returns only with its result, so the wait cursor covers the call and is taken
    // back before the message box asks for a click.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TQXCrashSendResult result = SendCrashLog(logFile);
    QApplication::restoreOverrideCursor();
    const bool sent = result == TQXCrashSendResult::Sent;
    QMessageBox box(sent ? QMessageBox::Information : QMessageBox::Warning,
                    sent ? SInformation.Load() : SCaption.Load(), sent ? SSent.Load() : SNotSent.Load());
    box.exec();
    exitCode = sent ? 0 : 1;
  }
  // The restart comes last, after the outcome of sending was confirmed, and it does not change the
  // exit code. Choosing not to send leaves that at 0.
  if (dialog.RestartRequested())
    RestartProgram(arguments);
  // Called after the last text has been loaded, since the message box above still needs the
  // language.
  FinalizeQXLocalization();
  return exitCode;
}
