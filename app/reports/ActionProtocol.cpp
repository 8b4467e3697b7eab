/*
 * Shows the recorded actions of one user in a three-column list. The constructor builds the model
 * and the view but reads nothing. Refresh composes the query, asks anew for the user and the
 * connection, and hands the view a function that turns stored values into the shown texts.
 */
#include "app/reports/ActionProtocol.h"

#include "app/database/CodeTables.h"
#include "app/database/DataBaseTables.h"
#include "library/database/QXSQLDialect.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {

// The stored codes of the types listed: "Karte gesteckt" .. "Benutzer abgemeldet".
QString ListedTypeCodes() {
  QStringList codes;
  // Walks the enumerators by number, so the listed types must stay one contiguous run; a type
  // placed between the two ends becomes listed.
  for (int type = int(TUserActionType::uatCardInserted); type <= int(TUserActionType::uatUserLoggedOff);
       ++type)
    codes << QString::number(UserActionTypeCode(TUserActionType(type)));
  return codes.join(QStringLiteral(", "));
}

} // namespace

TFActionProtocol::TFActionProtocol(std::function<QSqlDatabase()> DataConnection, std::function<int()> UserID,
                                   QWidget *parent)
    : QWidget(parent), m_DataConnection(std::move(DataConnection)), m_UserID(std::move(UserID)) {
  setObjectName(QStringLiteral("FUserActions"));
  setToolTip(QStringLiteral("Auflistung aller Benutzeraktionen"));
  m_Model = new TActionListModel(
      {QStringLiteral("Datum / Zeit"), QStringLiteral("Aktion"), QStringLiteral("Beschreibung")}, this);
  m_List = new TActionListView(this);
  m_List->setObjectName(QStringLiteral("TLBUserActions"));
  m_List->Header()->setObjectName(QStringLiteral("HCUserActions"));
  m_List->SetModel(m_Model);
  m_List->SetColumnWidths({120, 150, 200});
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_List);
}

void TFActionProtocol::Refresh() {
  TActionListQuery query;
  query.Table = TableUserActions;
  query.Columns = {QStringLiteral("Type"), QStringLiteral("Notes")};
  query.Condition = QStringLiteral("%1 = %2 AND %3 IN (%4)")
                        .arg(QuoteIdentifier(QStringLiteral("User")))
                        .arg(m_UserID ? m_UserID() : 0)
                        .arg(QuoteIdentifier(QStringLiteral("Type")), ListedTypeCodes());
  // The type texts are loaded once per reading.
  constexpr size_t kTypes = size_t(TUserActionType::uatPageChanged) + 1;
  // Sized by uatPageChanged, which must stay the highest type: at() below throws for a greater
  // one. The shared pointer keeps the texts alive for as long as the describing function exists.
  auto types = std::make_shared<const std::array<QString, kTypes>>(CodeTexts<kTypes>(UserActionTypeText));
  query.Describe = [types](const TQXRowValues &values, TActionRow &row) {
    // Positions follow Columns: 2 is Type and 3 is Notes, so reordering them means changing these
    // numbers.
    const TUserActionType type = UserActionTypeFromCode(int(values.Integer(2)));
    row.Type = int(type);
    row.Texts << DateStampText(values.View(1)) << types->at(size_t(type)) << values.Text(3);
  };
  m_List->Reload(m_DataConnection(), std::move(query));
}
