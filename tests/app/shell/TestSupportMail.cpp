// The support e-mail: its texts, the crash log it carries, and how it reaches
// the desktop's mail program.
#include "app/shell/SupportMail.h"

#include "library/core/QXDialogService.h"
#include "tests/app/shell/MailtoHandler.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

const QString Address = QStringLiteral("support@example.ch");

// The text ends with a line break. The tests build on that: one more line break before the
// attachment sentence makes an empty line.
const QString Body = QStringLiteral("Um Ihnen möglichst schnell weiterhelfen zu können, versuchen Sie die "
                                    "nachfolgenden Punkte möglichst genau "
                                    "zu beantworten!\n"
                                    "\n"
                                    "Firma: \n"
                                    "Kontaktperson: \n"
                                    "Email: \n"
                                    "Telefon: \n"
                                    "Adresse: \n"
                                    "\n"
                                    "Problemhäufigkeit:\n"
                                    "  (  ) immer\n"
                                    "  (  ) oft\n"
                                    "  (  ) gelegentlich\n"
                                    "(Setzen Sie ein \"X\" zwischen die zutreffenden Klammern)\n"
                                    "\n"
                                    "Problembeschreibung:\n"
                                    "\n"
                                    "Nötige Schritte zur Nachbildung des Problems:\n"
                                    "\n"
                                    "Fehlermeldungen, die am Bildschirm angezeigt werden:\n");

const QString AttachmentSentence = QStringLiteral(
    "Im Anhang befindet sich das Fehlerprotokoll, welches uns eine einfachere Möglickeit bietet, allfällige "
    "Fehler in der Software zu erkennen und zu beheben. Bitte löschen Sie diese Datei nicht aus der Email. "
    "Sie "
    "enthält keine persönliche Information.");

class SupportMail : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    dialogs = qxtest::InstallFakeDialogService();
    // Saved before a test changes it, because PATH belongs to the whole process and TearDown has
    // to put it back for the tests that follow.
    savedPath = qgetenv("PATH");
  }
  void TearDown() override {
    qputenv("PATH", savedPath);
    SetDialogService(nullptr);
  }

  // An xdg-email that writes its arguments, one a line, and ends with `exitCode`.
  void FakeMailProgram(int exitCode) {
    // The name has to be exactly this, as the program is found by searching PATH.
    const QString script = folder.filePath(QStringLiteral("xdg-email"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each argument is followed by a line "---", since the body itself has many lines. The shell
    // creates the output file before the loop writes to it, so the file can exist while it is
    // still empty or incomplete. QString::arg replaces only %1 and %2 and leaves printf's %s
    // alone.
    file.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n---\\n' \"$a\"; done > '%1'\nexit %2\n")
            .arg(ArgumentsFile())
            .arg(exitCode)
            .toUtf8());
    // Has to come before the script is run: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The folder stands first so that this script wins over an installed xdg-email.
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + savedPath);
  }
  QString ArgumentsFile() const { return folder.filePath(QStringLiteral("arguments")); }
  QStringList Arguments() const {
    QFile file(ArgumentsFile());
    if (!file.open(QIODevice::ReadOnly))
      return {};
    // The text "a\n---\nb\n---\n" splits into "a", "b" and an empty rest, which is then removed. A
    // line break at the end of an argument is kept, because the separator takes only the one that
    // the script added.
    QStringList arguments = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n---\n"));
    arguments.removeLast();
    return arguments;
  }
  static bool ProcessEventsUntil(const std::function<bool()> &done) {
    // Gives up after ten seconds, so a mail program that never answers makes the test fail instead
    // of hang.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met in the last round still counts.
    return done();
  }
  // Only the file's existence and path matter to the tests. It is closed when the function
  // returns, so the content is written by then.
  QString CrashLog() {
    const QString name = folder.filePath(QStringLiteral("vorlan.elf"));
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write("log");
    return name;
  }

  QTemporaryDir folder;
  QByteArray savedPath;
  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
};

TEST_F(SupportMail, AsksTheQuestionsInOrderUnderTheProgramsVersion) {
  // Attaching is allowed here, but none.elf does not exist; the missing file alone has to keep the
  // attachment away.
  const TSupportMail mail = BuildSupportMail(Address, QStringLiteral("Vorlan"), QStringLiteral("3.0.0.0"),
                                             folder.filePath(QStringLiteral("none.elf")), true);
  EXPECT_EQ(mail.Recipient, Address);
  EXPECT_EQ(mail.Subject, QStringLiteral("Vorlan Version 3.0.0.0"));
  EXPECT_EQ(mail.Body, Body);
  EXPECT_TRUE(mail.Attachment.isEmpty()) << "no crash log, no attachment";
}

TEST_F(SupportMail, CarriesTheCrashLogOnlyWhereItCanBeAttached) {
  const QString log = CrashLog();
  const TSupportMail attached =
      BuildSupportMail(Address, QStringLiteral("Vorlan"), QStringLiteral("3.0.0.0"), log, true);
  EXPECT_EQ(attached.Attachment, log);
  EXPECT_EQ(attached.Body, Body + QLatin1Char('\n') + AttachmentSentence + QLatin1Char('\n'));
  // The same existing log as above; only the last argument differs, and it has to remove both the
  // attachment and the sentence about it.
  const TSupportMail plain =
      BuildSupportMail(Address, QStringLiteral("Vorlan"), QStringLiteral("3.0.0.0"), log, false);
  EXPECT_TRUE(plain.Attachment.isEmpty());
  EXPECT_EQ(plain.Body, Body) << "a mail without the log does not claim it";
}

TEST_F(SupportMail, AMailtoUrlCarriesSubjectAndBody) {
  // The "&" in the name is deliberate: unless it is encoded, it would end the subject at "Vorlan "
  // and begin a new query item.
  const TSupportMail mail =
      BuildSupportMail(Address, QStringLiteral("Vorlan & Co"), QStringLiteral("3.0"), QString(), false);
  const QUrl url = SupportMailUrl(mail);
  EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(url.path(), Address);
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Vorlan & Co Version 3.0"));
  // Line breaks in a mailto body are written as CR LF. The copy is needed because replace()
  // changes the string it is called on and Body is constant.
  EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
            QString(Body).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

TEST_F(SupportMail, OpensTheMailProgramWithTheMessage) {
  FakeMailProgram(0);
  SendSupportMail(nullptr, Address, QStringLiteral("Vorlan"), QStringLiteral("3.0.0.0"));
  ASSERT_TRUE(ProcessEventsUntil([this] { return QFile::exists(ArgumentsFile()); }));
  // The file's existence is not enough, as the script may still be writing. Six complete arguments
  // are the sign that it has finished the list.
  ASSERT_TRUE(ProcessEventsUntil([this] { return Arguments().size() == 6; }))
      << Arguments().join('|').toStdString();
  EXPECT_EQ(Arguments(),
            QStringList({QStringLiteral("--utf8"), QStringLiteral("--subject"),
                         QStringLiteral("Vorlan Version 3.0.0.0"), QStringLiteral("--body"), Body, Address}));
  // Gives an error box that is already waiting in the event queue the chance to appear before the
  // check that there is none.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs->Boxes.empty());
}

TEST_F(SupportMail, AFailingMailProgramIsNamedWithTheAddress) {
  // The exit code 3 has to turn up again in the message as "Fehler 3".
  FakeMailProgram(3);
  SendSupportMail(nullptr, Address, QStringLiteral("Vorlan"), QStringLiteral("3.0.0.0"));
  ASSERT_TRUE(ProcessEventsUntil([this] { return !dialogs->Boxes.empty(); }));
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            SupportMailError(Address, QStringLiteral("Das Emailprogramm meldet den Fehler 3.")));
  // The comparison above uses the program's own SupportMailError, so it would not notice if that
  // function left the address out.
  EXPECT_TRUE(dialogs->Boxes[0].Text.contains(Address));
}

TEST_F(SupportMail, WithoutXdgEmailTheMailtoUrlIsOpened) {
  // PATH now holds only the temporary folder, where no script was written, so even an installed
  // xdg-email is not found.
  qputenv("PATH", QFile::encodeName(folder.path()));
  qxtest::TMailtoHandler handler;
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &handler, "Open");
  SendSupportMail(nullptr, Address, QStringLiteral("Vorlan"), QStringLiteral("3.0.0.0"));
  const bool opened = ProcessEventsUntil([&] { return handler.Opened.isValid(); });
  // Qt keeps only a pointer to the handler, a local object. It is taken out before the ASSERT,
  // which would leave the test at once on a failure and let Qt keep a dangling pointer.
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(handler.Opened.path(), Address);
  EXPECT_TRUE(dialogs->Boxes.empty());
}

} // namespace
