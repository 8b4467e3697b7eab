/*
 * Builds a support message with a questionnaire and opens it in the desktop's mail program.
 * SendSupportMail first starts xdg-email with the crash log as attachment; if that program cannot
 * be started, the message is built a second time without attachment and opened as a mailto: URL.
 * Both ways take their content from BuildSupportMail, and a failure of either is shown through
 * SupportMailError. The outcome of xdg-email arrives later through signals, after SendSupportMail
 * has returned.
 */
#include "app/shell/SupportMail.h"

#include "library/core/QXCrashReport.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {

QX_RESOURCESTRING(SIntroduction, "SupportMail",
                  "Um Ihnen möglichst schnell weiterhelfen zu können, versuchen Sie die nachfolgenden Punkte "
                  "möglichst genau zu beantworten!");
QX_RESOURCESTRING(SCompany, "SupportMail", "Firma: ");
QX_RESOURCESTRING(SContact, "SupportMail", "Kontaktperson: ");
QX_RESOURCESTRING(SEmail, "SupportMail", "Email: ");
QX_RESOURCESTRING(SPhone, "SupportMail", "Telefon: ");
QX_RESOURCESTRING(SAddress, "SupportMail", "Adresse: ");
QX_RESOURCESTRING(SFrequency, "SupportMail", "Problemhäufigkeit:");
QX_RESOURCESTRING(SAlways, "SupportMail", "  (  ) immer");
QX_RESOURCESTRING(SOften, "SupportMail", "  (  ) oft");
QX_RESOURCESTRING(SSometimes, "SupportMail", "  (  ) gelegentlich");
QX_RESOURCESTRING(SMarkHint, "SupportMail", "(Setzen Sie ein \"X\" zwischen die zutreffenden Klammern)");
QX_RESOURCESTRING(SDescription, "SupportMail", "Problembeschreibung:");
QX_RESOURCESTRING(SSteps, "SupportMail", "Nötige Schritte zur Nachbildung des Problems:");
QX_RESOURCESTRING(SMessages, "SupportMail", "Fehlermeldungen, die am Bildschirm angezeigt werden:");
QX_RESOURCESTRING(
    SAttachment, "SupportMail",
    "Im Anhang befindet sich das Fehlerprotokoll, welches uns eine einfachere Möglickeit bietet, "
    "allfällige Fehler in der Software zu erkennen und zu beheben. Bitte löschen Sie diese Datei "
    "nicht aus der Email. Sie enthält keine persönliche Information.");
QX_RESOURCESTRING(SVersion, "SupportMail", " Version ");
QX_RESOURCESTRING(SMailFailed, "SupportMail",
                  "Die Email an den Kundensupport (%0:s) konnte nicht erstellt werden: %1:s");
QX_RESOURCESTRING(SNoMailProgram, "SupportMail", "Es ist kein Emailprogramm eingerichtet.");
QX_RESOURCESTRING(SMailProgramFailed, "SupportMail", "Das Emailprogramm meldet den Fehler %d.");

const QString XdgEmail = QStringLiteral("xdg-email");

// Builds the message anew and does not reuse the first one, whose body may announce an attachment
// that a URL cannot carry.
void OpenMailtoUrl(const QString &recipient, const QString &title, const QString &fileVersion) {
  const TSupportMail mail = BuildSupportMail(recipient, title, fileVersion, QString(), false);
  if (!QDesktopServices::openUrl(SupportMailUrl(mail)))
    ShowOperatorMessage(SupportMailError(recipient, SNoMailProgram.Load()), mtError);
}

} // namespace

QString CrashLogFileName() {
  return CrashReportLogFile();
}

TSupportMail BuildSupportMail(const QString &recipient, const QString &title, const QString &fileVersion,
                              const QString &crashLog, bool canAttach) {
  TSupportMail mail;
  mail.Recipient = recipient;
  // The separating blanks are part of SVersion: title "Abc" and version "1.2" give "Abc Version
  // 1.2".
  mail.Subject = title + SVersion.Load() + fileVersion;
  // Lines within a section are joined by one line feed and sections by two, which leaves a blank
  // line between them.
  const QStringList sections = {
      SIntroduction.Load(),
      QStringList{SCompany.Load(), SContact.Load(), SEmail.Load(), SPhone.Load(), SAddress.Load()}.join('\n'),
      QStringList{SFrequency.Load(), SAlways.Load(), SOften.Load(), SSometimes.Load(), SMarkHint.Load()}.join(
          '\n'),
      SDescription.Load(),
      SSteps.Load(),
      SMessages.Load(),
  };
  mail.Body = sections.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
  // Attachment and announcing sentence are set together or not at all. An empty name, a missing
  // file or a directory leaves the message without both.
  if (canAttach && !crashLog.isEmpty() && QFileInfo(crashLog).isFile()) {
    mail.Attachment = crashLog;
    mail.Body += QLatin1Char('\n') + SAttachment.Load() + QLatin1Char('\n');
  }
  return mail;
}

// Each value is an argument of its own and no shell is involved, so blanks, quotes and line feeds
// in subject and body need no quoting. The recipient follows the options.
QStringList XdgEmailArguments(const TSupportMail &mail) {
  QStringList arguments = {QStringLiteral("--utf8"), QStringLiteral("--subject"), mail.Subject,
                           QStringLiteral("--body"), mail.Body};
  if (!mail.Attachment.isEmpty())
    arguments << QStringLiteral("--attach") << mail.Attachment;
  arguments << mail.Recipient;
  return arguments;
}

QUrl SupportMailUrl(const TSupportMail &mail) {
  // Line ends as the mailto: scheme asks for them.
  const auto encode = [](QString text) {
    // A line feed becomes CR LF before encoding and so appears as %0D%0A. Characters such as & and
    // ? are encoded too, which keeps the texts from being read as URL separators.
    return QUrl::toPercentEncoding(text.replace('\n', QStringLiteral("\r\n")));
  };
  // The @ of the address is exempt from encoding. The parts are already encoded, hence
  // fromEncoded; encoding them again would turn each % into %25.
  return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(mail.Recipient, "@") +
                               "?subject=" + encode(mail.Subject) + "&body=" + encode(mail.Body),
                           QUrl::StrictMode);
}

QString SupportMailError(const QString &recipient, const QString &reason) {
  return Format(SMailFailed.Load(), {recipient, reason});
}

void SendSupportMail(QObject *parent, const QString &recipient, const QString &title,
                     const QString &fileVersion) {
  const TSupportMail mail = BuildSupportMail(recipient, title, fileVersion, CrashLogFileName(), true);
  // Lives on the heap because it outlasts this call. Either handler below releases it, or the
  // parent does if it is destroyed first.
  auto *process = new QProcess(parent);
  // The handlers are connected before start(), so a failure reported during the start is not
  // missed. They capture the strings by value, as they run after this function has returned.
  QObject::connect(process, &QProcess::errorOccurred, process, [=](QProcess::ProcessError error) {
    // Only a failed start is handled here, because finished is not emitted for it. A crash also
    // emits finished, so handling it here as well would report it twice.
    if (error != QProcess::FailedToStart)
      return;
    // Deferred deletion, since the process is still emitting the signal that led here.
    process->deleteLater();
    OpenMailtoUrl(recipient, title, fileVersion);
  });
  QObject::connect(process, &QProcess::finished, process, [=](int exitCode, QProcess::ExitStatus status) {
    process->deleteLater();
    if (status != QProcess::NormalExit || exitCode != 0)
      ShowOperatorMessage(SupportMailError(recipient, Format(SMailProgramFailed.Load(), {exitCode})),
                          mtError);
  });
  process->start(XdgEmail, XdgEmailArguments(mail));
}
