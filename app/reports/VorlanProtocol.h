#pragma once

// The card-action list: the loads and clearings of value cards, newest first,
// with their receipts printed again from here. The frame named
// "FCAVorlanProtocol" (the card administration's page "Ladungen") lists only
// the value card selected there.
#include "app/controller/ControllerPorts.h"
#include "app/reports/ActionList.h"

#include <QSqlDatabase>
#include <QWidget>

#include <functional>

class QAction;

// What the list reads and calls (wired by the shell).
struct TCardActionsLinks {
  std::function<QSqlDatabase()> DataConnection;
  // The receipt of a load (TDMR).
  IReceiptPrinter *ReceiptPrinter = nullptr;
  // Removes a card-action row (TDM.DeleteCardAction).
  std::function<void(int PK)> DeleteCardAction;
  // The PK of the value card selected in the card administration; 0 for none.
  std::function<int()> SelectedCardID;
};

class TFCardActions : public QWidget {
  Q_OBJECT
public:
  explicit TFCardActions(TCardActionsLinks Links, QWidget *parent = nullptr);

  // Reads the list again; a table that cannot be read is named to the
  // operator and leaves the list empty.
  void Refresh();
  // Delete while a row is current; preview and print while it is a load.
  void UpdateActions();
  void ADeleteExecute();
  void APreviewExecute();
  void APrintExecute();

  TActionListView *TLBCardActions() const { return m_List; }
  TActionListModel *Model() const { return m_Model; }
  QAction *ADelete() const { return m_Delete; }
  QAction *APreview() const { return m_Preview; }
  QAction *APrint() const { return m_Print; }

private:
  const TActionRow *Current() const;
  void PrintCurrent(bool Preview);

  TCardActionsLinks m_Links;
  TActionListModel *m_Model = nullptr;
  TActionListView *m_List = nullptr;
  QAction *m_Delete = nullptr;
  QAction *m_Preview = nullptr;
  QAction *m_Print = nullptr;
};
