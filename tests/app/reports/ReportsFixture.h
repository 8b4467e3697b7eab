#pragma once

// A data database with the application's tables on SQLite and PostgreSQL, rows
// of value cards, card actions and user actions, the installation's settings
// at their defaults, and a report module whose output goes to PDF files.
#include "app/database/GlobalSettings.h"
#include "app/reports/DMReports.h"
#include "library/core/QXService.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>

namespace qxtest {

class ReportsTest : public DatabaseTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A value card under root group 1; its PK.
  int AddCard(int number, const QString &description);
  // A card-action row; its PK.
  int AddCardAction(const QDateTime &stamp, TCardActionType type, int card, double units,
                    const QVariant &receipt = QVariant(), int user = 0);
  // A user-action row; its PK.
  int AddUserAction(const QDateTime &stamp, TUserActionType type, int user, const QString &notes);
  QVariant Receipt(int cardActionPK);

  // The report module on the test database, its report folder in the test's
  // temporary folder; each output is written to the next file of Outputs.
  TDMR &Module();
  QString ReportFolder() const { return m_Folder; }
  // The PDF files written by the outputs, in order.
  QStringList Outputs;
  std::vector<TReportOutputKind> OutputKinds;
  // The answer of the next outputs (false: the operator cancelled).
  bool OutputGoesOut = true;
  TPrintOutput PrintOutput = poPrinter;
  int SelectedCardID = 0;
  int UserID = 0;
  std::shared_ptr<TFakeDialogService> Dialogs;
  int SampleCard = 0; // the sample card "Muster Karte" of a new database

private:
  // The installation's settings, as the program's root holds them.
  TQXOwnedService<TGlobalSettings> m_GlobalSettings;
  QString m_Folder;
  std::unique_ptr<TDMR> m_Module;
};

} // namespace qxtest
