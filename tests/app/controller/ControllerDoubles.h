/*
 * Stands in for the controller's four ports so that tests run without real windows or printers.
 * The fakes append what they are asked to lists a test can compare, and public fields let a test
 * preset the answers or hook in code at a given moment. The card administration works on stored
 * rows: the select and add methods move its selected PK, and the SelectedCard methods look that PK
 * up again on each call.
 */
#pragma once

// Test doubles of the windows around the controller: a main window that
// records what it is asked, a card administration over the Cards table that
// keeps its selection as a PK, a receipt printer and logon dialogs that count.
#include "app/controller/ControllerPorts.h"
#include "app/database/DataBaseTables.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qxtest {

class TFakeMainWindow : public IMainWindow {
public:
  bool Visible = true;
  bool ApplicationActive = true;
  TActiveForm Form = TActiveForm::afMain;
  // Runs for ShowValueCard (the test reads the card there, as the frame does).
  std::function<void()> OnShowValueCard;
  // Runs for every progress report (e.g. to pull the card).
  std::function<void(int, int)> OnProgress;
  QStringList Calls;

  bool IsVisible() const override { return Visible; }
  bool IsApplicationActive() const override { return ApplicationActive; }
  // Also marks the application active, so a later IsApplicationActive() answers true as if the
  // window had taken the focus.
  void BringToFront() override {
    Calls << QStringLiteral("BringToFront");
    ApplicationActive = true;
  }
  TActiveForm ActiveForm() const override { return Form; }
  void ShowValueCard() override {
    Calls << QStringLiteral("ShowValueCard");
    if (OnShowValueCard)
      OnShowValueCard();
  }
  void UpdateControls() override { Calls << QStringLiteral("UpdateControls"); }
  // Counted apart from Calls, so a list compared with Calls does not have to contain these
  // notifications.
  int CardActionsChangedCount = 0;
  void CardActionsChanged() override { ++CardActionsChangedCount; }
  // Leaves no entry in Calls; a test that cares about progress sets OnProgress.
  void SetProgress(int totalParts, int partsComplete) override {
    if (OnProgress)
      OnProgress(totalParts, partsComplete);
  }
  void ShowReaderName(const QString &name) override { Calls << QStringLiteral("ShowReaderName ") + name; }
  void ExecuteSecuritySettings() override { Calls << QStringLiteral("ExecuteSecuritySettings"); }
};

class TFakeLogonDialogs : public ILogonDialogs {
public:
  QStringList Calls;
  void UserLogonCardInserted() override { Calls << QStringLiteral("UserLogonCardInserted"); }
  void CardLogonCardInserted() override { Calls << QStringLiteral("CardLogonCardInserted"); }
  void AddKeyCardIdentity() override { Calls << QStringLiteral("AddKeyCardIdentity"); }
};

class TFakeReceiptPrinter : public IReceiptPrinter {
public:
  std::vector<int> Printed;
  void PrintReceipt(int cardActionPK, bool preview) override {
    // A preview fails the test, but the check is not fatal, so the PK is still recorded.
    EXPECT_FALSE(preview);
    Printed.push_back(cardActionPK);
  }
};

// The card tree as the controller sees it: a selected PK over the Cards table.
class TFakeCardAdministration : public ICardAdministration {
public:
  explicit TFakeCardAdministration(QSqlDatabase connection)
      : m_Connection(connection),
        m_Cards(std::make_unique<TQXADOTable>(connection, ApplicationTable(TableCards))) {}

  int Selected = 0;
  // The group AddValueCard puts new rows under.
  int AddParent = 0;
  QStringList Calls;

  // The pointer belongs to m_Card and dies at the next call, including the calls made through
  // SelectedCardID and SelectedStoredEntry. It is null when nothing is selected or when the row's
  // node type is not in types.
  TCardProperties *SelectedCard(const TCardNodeTypes &types) override {
    // The old card goes first because it was created over the table that is closed next.
    m_Card.reset();
    m_Cards->Close(); // the rows as they are now
    if (Selected == 0)
      return nullptr;
    m_Card = QXCreate<TCardProperties>(QVariant(Selected), m_Cards.get());
    return types.count(m_Card->NodeType()) ? m_Card.get() : nullptr;
  }
  int SelectedCardID(const TCardNodeTypes &types) override {
    TCardProperties *card = SelectedCard(types);
    return card ? card->PK() : 0;
  }
  // Goes through SelectedCardID for the type check, then reads the entry by its PK over the same
  // connection; PK 0 means no selection and gives nullopt.
  std::optional<TCardEntry> SelectedStoredEntry(const TCardNodeTypes &types) override {
    const int pk = SelectedCardID(types);
    return pk == 0 ? std::nullopt : ReadCardEntry(m_Connection, pk);
  }
  // PK 0 clears the selection and counts as success. A row that is absent, has status 2 or is of
  // an unwanted type gives false and leaves the earlier selection in place.
  bool SelectCardByID(int pk, const TCardNodeTypes &types) override {
    Calls << QStringLiteral("SelectCardByID %1").arg(pk);
    if (pk == 0) {
      Selected = 0;
      return true;
    }
    const QVariantList row =
        Query("SELECT \"Type\" FROM \"Cards\" WHERE \"PK\" = ? AND \"Status\" <> 2", {pk});
    if (row.isEmpty() || !types.count(NodeTypeFromCode(row[0].toInt())))
      return false;
    Selected = pk;
    return true;
  }
  bool SelectCardByNumber(int cardNumber) override {
    Calls << QStringLiteral("SelectCardByNumber %1").arg(cardNumber);
    if (cardNumber == 0) {
      Selected = 0;
      return true;
    }
    // With duplicate numbers the lowest PK wins: rows 5 and 9 both holding number 100 select row
    // 5.
    const QVariantList row =
        Query("SELECT \"PK\" FROM \"Cards\" WHERE \"CardNumber\" = ? AND \"Type\" = 1 AND "
              "\"Status\" <> 2 ORDER BY \"PK\"",
              {cardNumber});
    if (row.isEmpty())
      return false;
    Selected = row[0].toInt();
    return true;
  }
  // The new row becomes the selection at once, so the next SelectedCard call loads it.
  void AddValueCard(int cardNumber) override {
    Calls << QStringLiteral("AddValueCard %1").arg(cardNumber);
    Selected = int(AddRow(cardNumber, AddParent));
  }

  // A value-card row under `parent`; its PK.
  qint64 AddRow(int cardNumber, int parent) {
    // Status 0 keeps the row visible to both select methods, which skip status 2. Called directly,
    // this changes neither Selected nor Calls.
    return InsertReturningKey(ApplicationTable(TableCards),
                              {{"CardNumber", cardNumber},
                               {"Status", 0},
                               {"Parent", parent},
                               {"Type", NodeTypeCode(TCardNodeType::ntValueCard)},
                               {"Description", QString::number(cardNumber)},
                               {"Series", 0}},
                              m_Connection);
  }

private:
  // Gives the columns of the first result row in select order; an empty list means that no row
  // matched.
  QVariantList Query(const char *sql, const QVariantList &values) {
    QSqlQuery query = ExecSQL(m_Connection, QString::fromLatin1(sql), values);
    QVariantList row;
    if (query.next())
      for (int i = 0; i < query.record().count(); ++i)
        row << query.value(i);
    return row;
  }

  QSqlDatabase m_Connection;
  // Members are destroyed in reverse order, so m_Card goes before the table it was created over;
  // keep it declared after m_Cards.
  std::unique_ptr<TQXADOTable> m_Cards;
  std::unique_ptr<TCardProperties> m_Card;
};

} // namespace qxtest
