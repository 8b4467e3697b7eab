#pragma once

// The user-action list: the protocol of the logged-in user's actions (or of
// those recorded while no user was logged in), newest first. Page changes and
// unknown entries are recorded but not listed.
#include "app/reports/ActionList.h"

#include <QSqlDatabase>
#include <QWidget>

#include <functional>

class TFActionProtocol : public QWidget {
  Q_OBJECT
public:
  // The data connection and the logged-in user's PK (0 for none).
  TFActionProtocol(std::function<QSqlDatabase()> DataConnection, std::function<int()> UserID,
                   QWidget *parent = nullptr);

  // Reads the list again; a table that cannot be read is named to the
  // operator and leaves the list empty.
  void Refresh();

  TActionListView *TLBUserActions() const { return m_List; }
  TActionListModel *Model() const { return m_Model; }

private:
  std::function<QSqlDatabase()> m_DataConnection;
  std::function<int()> m_UserID;
  TActionListModel *m_Model = nullptr;
  TActionListView *m_List = nullptr;
};
