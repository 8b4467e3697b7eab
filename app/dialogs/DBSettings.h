#pragma once

// The data database: the embedded database file, or a database on a
// PostgreSQL server. A change restarts the program on the new database; a new
// file name makes an empty database first.
#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TCustomQXSSDBFile;
class TDMDB;
class TQXSSDBServer;

class TFDBSettings : public QDialog {
  Q_OBJECT
public:
  explicit TFDBSettings(TDMDB &database, QWidget *parent = nullptr);

  // The settings of the database file and of the server database.
  void SetDatabaseSettings(TCustomQXSSDBFile *file, TQXSSDBServer *server);

  // Chooses a database file, starting at the name given; empty when the
  // operator cancels. A file dialog by default.
  std::function<QString(const QString &fileName)> ChooseFile;

  // OK: a server database named in the server fields is changed to, else
  // the file (TDMDB asks and restarts); nothing changes when they are as stored.
  void accept() override;

  QLineEdit *BEDataBase = nullptr;
  QToolButton *BEDataBaseButton = nullptr;
  QPlainTextEdit *MInfo = nullptr;
  QLineEdit *EHost = nullptr;
  QSpinBox *SEPort = nullptr;
  QLineEdit *EServerDatabase = nullptr;
  QLineEdit *EServerUser = nullptr;
  QLineEdit *EServerPassword = nullptr;
  QPushButton *BBOK = nullptr;
  QPushButton *BBCancel = nullptr;

protected:
  // The database as stored.
  void showEvent(QShowEvent *event) override;

private:
  void BEDataBaseButtonClick();

  TDMDB &m_Database;
  TCustomQXSSDBFile *m_File = nullptr;
  TQXSSDBServer *m_Server = nullptr;
};
