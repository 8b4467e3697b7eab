/*
 * Lets the operator name the database the program works on, as a file or on a server. showEvent
 * fills the fields from the two settings objects handed over by SetDatabaseSettings, so that call
 * must come before the dialog is shown. accept collects the fields into a file name and a
 * TServerDatabase and gives both to TDMDB::ChangeDatabase; the dialog itself writes nothing to the
 * settings objects.
 */
#include "app/dialogs/DBSettings.h"

#include "app/cardui/DialogButtons.h"
#include "app/database/DataModule.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "DBSettings";

QX_RESOURCESTRING(SCaption, Unit, "Datenbank-Einstellungen");
QX_RESOURCESTRING(SDatabase, Unit, "Datenbank");
QX_RESOURCESTRING(SInfo, Unit,
                  "Einstellung der Datenbankdatei. Wählen Sie eine Datenbank aus oder geben \n"
                  "Sie einen neuen Dateinamen ein, um eine Datenbank zu erstellen.\n"
                  "\n"
                  "Tip: im Dialogfenster kann eine bestehende Datenbank verschoben oder \n"
                  "kopiert werden. Benutzen Sie dazu die rechte Maustaste.");
QX_RESOURCESTRING(SChooseDatabase, Unit, "Datenbank auswählen");
QX_RESOURCESTRING(SFilter, Unit, "SQLite-Datenbank (*.db)");
QX_RESOURCESTRING(SServer, Unit, "PostgreSQL-Server");
QX_RESOURCESTRING(
    SServerInfo, Unit,
    "Ist eine Datenbank auf dem Server angegeben, wird sie statt der Datenbankdatei verwendet.");
QX_RESOURCESTRING(SHost, Unit, "Server:");
QX_RESOURCESTRING(SPort, Unit, "Port:");
QX_RESOURCESTRING(SServerDatabase, Unit, "Datenbank:");
QX_RESOURCESTRING(SUser, Unit, "Benutzer:");
QX_RESOURCESTRING(SPassword, Unit, "Kennwort:");

constexpr const char *DefaultExtension = ".db";
constexpr int MaxPort = 65535;

// AnyFile together with AcceptOpen lets the operator pick an existing file or type a name that
// does not exist yet. Cancelling gives an empty string, which BEDataBaseButtonClick takes as no
// choice.
QString DefaultChooseFile(QWidget *parent, const QString &fileName) {
  QFileDialog dialog(parent, SChooseDatabase.Load(), QFileInfo(fileName).absolutePath(), SFilter.Load());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The suffix is passed without its dot, as "db".
  dialog.setDefaultSuffix(QString::fromLatin1(DefaultExtension).mid(1));
  dialog.selectFile(fileName);
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
             ? dialog.selectedFiles().first()
             : QString();
}

} // namespace

TFDBSettings::TFDBSettings(TDMDB &database, QWidget *parent) : QDialog(parent), m_Database(database) {
  setObjectName(QStringLiteral("FDBSettings"));
  setWindowTitle(SCaption.Load());
  // A replaceable function, so that a caller can put its own choice in place of the file dialog.
  ChooseFile = [this](const QString &fileName) { return DefaultChooseFile(this, fileName); };

  auto *file = new QGroupBox(SDatabase.Load(), this);
  file->setObjectName(QStringLiteral("GBDataBase"));
  BEDataBase = new QLineEdit(file);
  BEDataBase->setObjectName(QStringLiteral("BEDataBase"));
  BEDataBaseButton = new QToolButton(file);
  BEDataBaseButton->setObjectName(QStringLiteral("BEDataBaseButton"));
  BEDataBaseButton->setText(QStringLiteral("..."));
  MInfo = new QPlainTextEdit(SInfo.Load(), file);
  MInfo->setObjectName(QStringLiteral("MInfo"));
  MInfo->setReadOnly(true);
  // The text is for reading only: the focus stays with the file name.
  MInfo->setFocusPolicy(Qt::NoFocus);
  // Room for six lines, one more than the five of the text.
  MInfo->setFixedHeight(MInfo->fontMetrics().lineSpacing() * 6);
  auto *name = new QHBoxLayout;
  name->addWidget(BEDataBase);
  name->addWidget(BEDataBaseButton);
  auto *fileLayout = new QVBoxLayout(file);
  fileLayout->addLayout(name);
  fileLayout->addWidget(MInfo);

  auto *server = new QGroupBox(SServer.Load(), this);
  server->setObjectName(QStringLiteral("GBServer"));
  const auto edit = [server](const char *objectName) {
    auto *line = new QLineEdit(server);
    line->setObjectName(QString::fromLatin1(objectName));
    return line;
  };
  EHost = edit("EHost");
  SEPort = new QSpinBox(server);
  SEPort->setObjectName(QStringLiteral("SEPort"));
  SEPort->setRange(0, MaxPort);
  // A spin box shows this text at its minimum, so port 0 appears blank. It must be a space, as an
  // empty text turns the feature off.
  SEPort->setSpecialValueText(QStringLiteral(" "));
  EServerDatabase = edit("EServerDatabase");
  EServerUser = edit("EServerUser");
  EServerPassword = edit("EServerPassword");
  EServerPassword->setEchoMode(QLineEdit::Password);
  auto *serverInfo = new QLabel(SServerInfo.Load(), server);
  serverInfo->setWordWrap(true);
  auto *serverLayout = new QFormLayout(server);
  serverLayout->addRow(serverInfo);
  serverLayout->addRow(SHost.Load(), EHost);
  serverLayout->addRow(SPort.Load(), SEPort);
  serverLayout->addRow(SServerDatabase.Load(), EServerDatabase);
  serverLayout->addRow(SUser.Load(), EServerUser);
  serverLayout->addRow(SPassword.Load(), EServerPassword);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(file);
  layout->addWidget(server);
  layout->addWidget(OkCancelButtons(this, BBOK, BBCancel));
  // Wide enough for the first line of the info text, plus eight characters for the frames and
  // margins around it.
  setMinimumWidth(MInfo->fontMetrics().horizontalAdvance(SInfo.Load().section(QLatin1Char('\n'), 0, 0)) +
                  fontMetrics().averageCharWidth() * 8);
  connect(BEDataBaseButton, &QToolButton::clicked, this, &TFDBSettings::BEDataBaseButtonClick);
}

void TFDBSettings::SetDatabaseSettings(TCustomQXSSDBFile *file, TQXSSDBServer *server) {
  m_File = file;
  m_Server = server;
}

void TFDBSettings::showEvent(QShowEvent *event) {
  // Either settings object may be missing; its fields then show the defaults. Reloading at each
  // show also drops what a cancelled run left in the fields.
  BEDataBase->setText(m_File ? QDir::toNativeSeparators(m_File->FileName()) : QString());
  const TServerDatabase server = m_Server ? ServerDatabase(*m_Server) : TServerDatabase{};
  EHost->setText(server.Host);
  SEPort->setValue(server.Port);
  EServerDatabase->setText(server.Database);
  EServerUser->setText(server.User);
  EServerPassword->setText(server.Password);
  BEDataBase->setFocus();
  QDialog::showEvent(event);
}

void TFDBSettings::BEDataBaseButtonClick() {
  const QString chosen = ChooseFile(QDir::fromNativeSeparators(BEDataBase->text()));
  if (!chosen.isEmpty())
    BEDataBase->setText(QDir::toNativeSeparators(chosen));
}

void TFDBSettings::accept() {
  // The password keeps its blanks at both ends, since they may belong to it; the other texts are
  // trimmed.
  const TServerDatabase server{EHost->text().trimmed(), SEPort->value(), EServerDatabase->text().trimmed(),
                               EServerUser->text().trimmed(), EServerPassword->text()};
  QString fileName = QDir::fromNativeSeparators(BEDataBase->text().trimmed());
  // "kunden" becomes "kunden.db", while "kunden.old" keeps its suffix. An empty name stays empty
  // instead of turning into ".db".
  if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
    fileName += QLatin1String(DefaultExtension);
  // A relative name is resolved against the current directory now, so that the path passed on does
  // not depend on a later working directory.
  if (!fileName.isEmpty())
    fileName = QFileInfo(fileName).absoluteFilePath();
  // Hides the dialog before the change, which may ask the operator and restart the program. The
  // fields were read above.
  QDialog::accept();
  // Without a file name the file object is withheld and null passed in its place, which leaves
  // just the server data.
  m_Database.ChangeDatabase(fileName.isEmpty() ? nullptr : m_File, fileName, m_Server, server);
}
