#pragma once

// The support e-mail: a message to the installation's support address with
// the questions the support needs answered, opened in the desktop's mail
// program (xdg-email, which can attach the crash log; else a mailto: URL,
// which cannot).
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;

struct TSupportMail {
  QString Recipient;
  QString Subject;
  QString Body;
  // The file to attach; empty for none.
  QString Attachment;
};

// The crash reporter's log: the program's name with the extension ".elf" in
// the user's local application-data folder.
QString CrashLogFileName();

// Subject: the title, " Version " and the file version. The body's questions;
// when `crashLog` names an existing file and the mail program can attach it,
// the file and the sentence that it is attached.
TSupportMail BuildSupportMail(const QString &recipient, const QString &title, const QString &fileVersion,
                              const QString &crashLog, bool canAttach);

// xdg-email's arguments for the message.
QStringList XdgEmailArguments(const TSupportMail &mail);
// The mailto: URL of the message (without attachment).
QUrl SupportMailUrl(const TSupportMail &mail);

// Opens the message in the desktop's mail program: through xdg-email with the
// crash log attached, or, where xdg-email cannot be started, as a mailto: URL
// without it. A failure is shown to the operator with the support address
// and its reason. Returns at once; `parent` owns the running xdg-email.
void SendSupportMail(QObject *parent, const QString &recipient, const QString &title,
                     const QString &fileVersion);

// The failure message.
QString SupportMailError(const QString &recipient, const QString &reason);
