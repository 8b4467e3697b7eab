/*
 * Describes the database tables and their starting rows as plain data, and looks them up, creates
 * them and fills them from that data. Small helpers build columns and indexes,
 * MakeApplicationTables and MakeSecurityTables assemble them into tables, and function-local
 * statics keep one copy of each list. The order within a list is the order of creation. Default
 * rows refer to their table and columns by name, so a renamed column must be changed in both
 * places.
 */
#include "app/database/DataBaseTables.h"

#include "library/core/QXFormat.h"
#include "library/database/QXDBError.h"

#include <algorithm>

namespace {

// Indexes that sort by key refer to this column by the literal name PK, so the two must change
// together.
TSQLColumn Key() {
  return {QStringLiteral("PK"), TSQLType::IdentityPK};
}
TSQLColumn Int(const char *name) {
  return {QString::fromLatin1(name), TSQLType::Integer};
}
TSQLColumn Tiny(const char *name) {
  return {QString::fromLatin1(name), TSQLType::TinyInt};
}
TSQLColumn Text(const char *name, int size) {
  return {QString::fromLatin1(name), TSQLType::Text, size};
}
TSQLColumn Float(const char *name) {
  return {QString::fromLatin1(name), TSQLType::Float};
}
TSQLColumn Stamp(const char *name) {
  return {QString::fromLatin1(name), TSQLType::DateTime};
}
TSQLColumn Bool(const char *name) {
  return {QString::fromLatin1(name), TSQLType::Boolean};
}
TSQLColumn Binary(const char *name, int size) {
  return {QString::fromLatin1(name), TSQLType::Binary, size};
}
// Lets key and index columns be written as a braced list of literals inside the table definitions.
QStringList Names(std::initializer_list<const char *> names) {
  QStringList list;
  for (const char *name : names)
    list << QString::fromLatin1(name);
  return list;
}

// The last argument names an index that the new one replaces, as CardActions_DateStamp_Order does
// with CardActions_DateStamp.
TSQLIndex Index(const char *name, std::initializer_list<const char *> columns, const char *replaces = "") {
  return {QString::fromLatin1(name), Names(columns), QString::fromLatin1(replaces)};
}
// Works on its own copy of the column, so it can wrap a helper call directly inside a table
// definition.
TSQLColumn Required(TSQLColumn column) {
  column.NotNull = true;
  return column;
}

// An Argon2id hash text (crypto_pwhash_str) has at most 127 characters.
constexpr int kPasswordHashWidth = 128;

TSQLTable SettingsTable() {
  TSQLTable table{TableSettings,
                  {Text("CardUnit", 10), Text("CardValueDescription", 20), Int("CardDecimals")}};
  // Gives VorlanValue0 to VorlanValue9. SettingsRow runs over the same range and writes a value
  // for each, so both loops must change together.
  for (int i = 0; i <= 9; ++i)
    table.Columns.push_back({Format("VorlanValue%d", {i}), TSQLType::Float});
  // Appended after the numbered columns, which makes 3 + 10 + 4 = 17 columns, each of which
  // SettingsRow fills.
  for (const TSQLColumn &column :
       {Tiny("Security"), Int("AutoLogoff"), Int("ReceiptCount"), Bool("PrintHeader")})
    table.Columns.push_back(column);
  return table;
}

// Each entry gives the table name, its columns, a list of key names and its indexes. Tables with a
// Key() column need no key names, so empty braces hold that place where indexes follow.
std::vector<TSQLTable> MakeApplicationTables() {
  return {
      // The version column holds the program's FileVersion text as well.
      {TableDatabaseVersion, {Text("VersionType", 50), Text("Value", 50), Stamp("LastChange")}},
      SettingsTable(),
      {TableOperatorData,
       {Text("Company", 50), Text("Name", 50), Text("Street", 50), Text("ZIPCode", 20), Text("City", 50),
        Text("Phone", 20), Text("Fax", 20), Text("Mobile", 20), Text("Email", 50), Text("CompanyIDDescr", 10),
        Text("CompanyID", 20), Float("VAT"), Int("OperatorNo")}},
      // The card tree reads each level by parent and type.
      {TableCards,
       {Key(), Int("CardNumber"), Tiny("Status"), Int("Parent"), Tiny("Type"), Text("Description", 50),
        Tiny("Series"), Text("Notes", 255)},
       {},
       {Index("Cards_Parent_Type", {"Parent", "Type"})}},
      // The action lists read in their order (time, then key), the reports a time
      // range, a card's or a user's actions.
      {TableCardActions,
       {Key(), Stamp("DateStamp"), Tiny("Type"), Int("User"), Int("Card"), Stamp("Receipt"),
        Binary("OldData", 256), Binary("Data", 256), Tiny("CardStatus"), Float("VorlandUnits"),
        Text("Notes", 255)},
       {},
       {Index("CardActions_DateStamp_Order", {"DateStamp", "PK"}, "CardActions_DateStamp"),
        Index("CardActions_Card", {"Card"})}},
      // The key cards; UserName is the user of the user security that a key card logs in.
      {TableUsers,
       {Key(), Tiny("Status"), Int("CardNo"), Text("Description", 50), Text("Shortname", 10),
        Text("UserName", 30)}},
      {TableUserActions,
       {Key(), Stamp("DateStamp"), Tiny("Type"), Int("User"), Int("Card"), Text("Notes", 100)},
       {},
       {Index("UserActions_User", {"User"}),
        Index("UserActions_DateStamp_Order", {"DateStamp", "PK"}, "UserActions_DateStamp")}},
      // One row per undecided CardActions row (CardAction): the card it was
      // written to (class name, its number text before and after the write, chip
      // ID in hex, the number the card administration knows it by), its value
      // before and after the write as Currency's 1/10000 units in text, its bytes
      // before and after, and who wrote it, so that what the card holds at its
      // next read decides it.
      {TableCardWrites,
       {Key(), Int("CardAction"), Text("CardClass", 50), Text("CardNumber", 30), Text("ChipID", 80),
        Text("OldValue", 24), Text("NewValue", 24), Text("NewCardNumber", 30), Int("Number"),
        Binary("OldImage", 4096), Binary("NewImage", 4096), Text("UserName", 50)}},
  };
}

std::vector<TSQLTable> MakeSecurityTables() {
  // Built once and shared, so that the tables agree on the type of these ids. Where an id is built
  // afresh with Float, as USER_ID in UCS_USERS or FORM_ID in UCS_FORMS, it is not marked NOT NULL;
  // those tables are keyed by a name instead.
  const TSQLColumn appId = Required(Float("APP_ID"));
  const TSQLColumn userId = Required(Float("USER_ID"));
  const TSQLColumn formId = Required(Float("FORM_ID"));
  const TSQLColumn compId = Required(Float("COMP_ID"));
  const TSQLColumn profId = Required(Float("PROF_ID"));
  // Each column in a table's closing name list is also built with Required, and a column added to
  // such a list needs the same. The password columns of UCS_HISTORY and UCS_USERS share one width,
  // since both hold hash texts.
  return {
      {QStringLiteral("UCS_AUDIT"),
       {appId, userId, formId, compId, Required(Float("DATE_UTIL")), Text("COMPUTER_NAME", 30),
        Text("ADDITIONAL_INFO1", 200), Text("ADDITIONAL_INFO2", 200)},
       Names({"APP_ID", "USER_ID", "FORM_ID", "COMP_ID", "DATE_UTIL"})},
      {QStringLiteral("UCS_HISTORY"),
       {userId, Required(Text("USER_PWD", kPasswordHashWidth)), Float("CHANGE_DATE")},
       Names({"USER_ID", "USER_PWD"})},
      {QStringLiteral("UCS_PACCESS"),
       {appId, formId, compId, profId, Text("SEC_LEVEL", 1)},
       Names({"APP_ID", "FORM_ID", "COMP_ID", "PROF_ID"})},
      {QStringLiteral("UCS_PROFILES"),
       {Required(Text("PROF_DESCRIPTION", 30)), Float("PROF_ID"), Float("INTERVAL_CHANGE_PWD"),
        Text("MUST_CHANGE_PWD", 1), Text("AUDIT_MODE", 1), Float("PARENT_PROF"), Float("PROF_LEVEL")},
       Names({"PROF_DESCRIPTION"})},
      {QStringLiteral("UCS_USERS"),
       {Required(Text("USER_NAME", 30)), Text("REAL_NAME", 40), Text("USER_PWD", kPasswordHashWidth),
        Float("USER_ID"), Float("LAST_PWD_CHANGE"), Text("AUDIT_MODE", 1), Text("GUID", 38)},
       Names({"USER_NAME"})},
      {QStringLiteral("UCS_FORMS"),
       {appId, Required(Text("FORM_NAME", 100)), Float("FORM_ID"), Text("FORM_CAPTION", 100)},
       Names({"APP_ID", "FORM_NAME"})},
      {QStringLiteral("UCS_COMPS"),
       {appId, formId, Required(Text("COMP_NAME", 100)), Float("COMP_ID"), Text("COMP_CAPTION", 100),
        Required(Float("PARENT_ID")), Text("AUDIT_MODE", 1)},
       Names({"APP_ID", "FORM_ID", "COMP_NAME"})},
      {QStringLiteral("UCS_USERINFO"),
       {appId, userId, Float("PROF_ID"), Float("EXPIRATION_DATE"), Text("USER_EXPIRE", 1),
        Text("USER_ACTIVE", 1), Text("USER_IS_ADMIN", 1), Text("ADDITIONAL_INFO", 200)},
       Names({"APP_ID", "USER_ID"})},
      {QStringLiteral("UCS_LOGIN_TRACE"),
       {appId, userId, Required(Float("LOGIN_DATE_TIME")), Float("LOGOUT_DATE_TIME"),
        Text("COMPUTER_NAME", 30)},
       Names({"APP_ID", "USER_ID", "LOGIN_DATE_TIME"})},
      {QStringLiteral("UCS_APP_INFO"),
       {appId, Required(Text("APP_KEY", 20)), Float("TIME_OUT"), Float("MAX_BAD_LOGINS"),
        Float("MAX_DAYS_INNATIVE"), Text("DISABLE_USER", 1), Float("MAX_PWD_HISTORY"),
        Text("ALLOW_MULTIPLE_LOGINS", 1), Float("DEFAULT_PROF")},
       Names({"APP_ID"})},
      {QStringLiteral("UCS_FORMINFO"),
       {profId, appId, formId, Float("LAST_UPDATE")},
       Names({"PROF_ID", "APP_ID", "FORM_ID"})},
  };
}

TDefaultRow SettingsRow() {
  // The names must match the columns of SettingsTable exactly, as nothing but the text links the
  // two.
  TDefaultRow row{TableSettings,
                  {{QStringLiteral("CardUnit"), QStringLiteral("CHF")},
                   {QStringLiteral("CardValueDescription"), QStringLiteral("Kartenwert")},
                   {QStringLiteral("CardDecimals"), 2}}};
  // Amounts go to the columns by position: VorlanValue0 gets 5, VorlanValue7 gets 100, and
  // VorlanValue8 and VorlanValue9 get 0. The array must keep ten entries to match the loop below.
  const int amounts[10] = {5, 10, 15, 20, 25, 30, 50, 100, 0, 0};
  // The conversion to double makes the stored values fit the Float columns.
  for (int i = 0; i <= 9; ++i)
    row.Values.push_back({Format("VorlanValue%d", {i}), double(amounts[i])});
  row.Values.push_back({QStringLiteral("Security"), 0});
  row.Values.push_back({QStringLiteral("AutoLogoff"), 0});
  row.Values.push_back({QStringLiteral("ReceiptCount"), 2});
  row.Values.push_back({QStringLiteral("PrintHeader"), true});
  return row;
}

TDefaultRow OperatorDataRow() {
  // Gives a value for each of the thirteen OperatorData columns, so none is left out of the sample
  // row. A changed text must stay within its column's size: CompanyIDDescr allows 10, and
  // "MWSt-Nr." takes 8.
  return {TableOperatorData,
          {{QStringLiteral("Company"), QStringLiteral("Muster AG")},
           {QStringLiteral("Name"), QStringLiteral("Hans Muster")},
           {QStringLiteral("Street"), QStringLiteral("Musterstrasse 1")},
           {QStringLiteral("ZIPCode"), QStringLiteral("9999")},
           {QStringLiteral("City"), QStringLiteral("Musterhausen")},
           {QStringLiteral("Phone"), QStringLiteral("099 999 99 90")},
           {QStringLiteral("Fax"), QStringLiteral("099 999 99 91")},
           {QStringLiteral("Mobile"), QStringLiteral("079 999 99 99")},
           {QStringLiteral("Email"), QStringLiteral("info@muster.example")},
           {QStringLiteral("CompanyIDDescr"), QStringLiteral("MWSt-Nr.")},
           {QStringLiteral("CompanyID"), QStringLiteral("123 456")},
           {QStringLiteral("VAT"), 7.6},
           {QStringLiteral("OperatorNo"), 0}}};
}

} // namespace

const std::vector<TSQLTable> &ApplicationTables() {
  // Built on the first call, once even if several threads arrive together, and kept until the
  // program ends. References to the list or to a table in it therefore stay valid.
  static const std::vector<TSQLTable> tables = MakeApplicationTables();
  return tables;
}

const std::vector<TSQLTable> &SecurityTables() {
  static const std::vector<TSQLTable> tables = MakeSecurityTables();
  return tables;
}

// Despite its name this finds the security tables too. The result refers into the static lists, so
// callers may hold it without copying.
const TSQLTable &ApplicationTable(const QString &name) {
  // The loop goes over pointers to avoid copying both lists. Application tables are searched first
  // and would win if a name occurred in both.
  for (const auto *tables : {&ApplicationTables(), &SecurityTables()}) {
    auto it = std::find_if(tables->begin(), tables->end(),
                           [&](const TSQLTable &table) { return table.Name == name; });
    if (it != tables->end())
      return *it;
  }
  // Reached when neither list has the name. The comparison is case-sensitive, so "cards" ends up
  // here although "Cards" is known.
  throw EQXDatabaseError(Format("Die Tabelle %s ist nicht bekannt.", {name}));
}

std::vector<TTableUpdate> CreateOrExtendTables(const std::vector<TSQLTable> &tables,
                                               const QSqlDatabase &connection) {
  // The entries keep the order of the tables, so updates[i] belongs to tables[i]. If a table
  // fails, the entries collected so far are lost with the exception, and nothing is undone here;
  // that is left to a transaction of the caller.
  std::vector<TTableUpdate> updates;
  for (const TSQLTable &table : tables)
    updates.push_back(CreateOrExtendTable(table, connection));
  return updates;
}

const std::vector<TDefaultRow> &DefaultRows() {
  // Each row's table must be known to ApplicationTable, or InsertDefaultRows raises when it comes
  // to fill that table.
  static const std::vector<TDefaultRow> rows = {SettingsRow(), OperatorDataRow()};
  return rows;
}

QStringList InsertDefaultRows(const QSqlDatabase &connection) {
  QStringList filled;
  for (const TDefaultRow &row : DefaultRows()) {
    // A single existing row is enough to leave the table alone, so running this again after a
    // successful run adds nothing and answers an empty list.
    if (!TableIsEmpty(row.Table, connection))
      continue;
    // The row holds just the table's name, so its definition is looked up here.
    InsertRow(ApplicationTable(row.Table), row.Values, connection);
    // Noted after the insert, so a table is listed once its row has been written.
    filled << row.Table;
  }
  return filled;
}
