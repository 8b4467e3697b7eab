/*
 * Edits how the program may be started, the automatic log-off and the table of registered key
 * cards. The settings are read when the dialog shows and written back by accept, while a changed
 * grid cell goes to the database at once and is not undone by Cancel. The model and the delegate
 * serve the grid from the table Users, whose cursor is moved to the wanted row before a cell is
 * read or written. PageChanged opens that table when the key-card page is entered, and posts the
 * open editor and closes the table when it is left; accept and reject go back to the first page,
 * which triggers this.
 */
#include "app/dialogs/SecuritySettings.h"

#include "app/cardui/DialogButtons.h"
#include "app/controller/DataModule.h"
#include "app/database/DataBaseMessages.h"
#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "app/database/UCSTables.h"
#include "app/dialogs/KeyCards.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "SecuritySettings";

QX_RESOURCESTRING(SCaption, Unit, "Sicherheitseinstellungen");
QX_RESOURCESTRING(SGeneral, Unit, "Allgemein");
QX_RESOURCESTRING(SKeyCards, Unit, "Kartenverwaltung");
QX_RESOURCESTRING(SAppStart, Unit, "Programmstart");
QX_RESOURCESTRING(SUnrestricted, Unit, "Uneingeschränkt");
QX_RESOURCESTRING(SWithAdministrationCard, Unit, "Mit Verwaltungskarte");
QX_RESOURCESTRING(SWithKeyCard, Unit, "Mit Key Card");
QX_RESOURCESTRING(SExtended, Unit, "Erweiterte Einstellungen");
QX_RESOURCESTRING(SAutoLogOff, Unit, "Automatisch abmelden");
QX_RESOURCESTRING(SNo, Unit, "Nein");
QX_RESOURCESTRING(SYes, Unit, "Ja");
QX_RESOURCESTRING(STimeOut, Unit, "Leerlaufzeit bis zum Abmelden");
QX_RESOURCESTRING(SMinutes, Unit, "Minuten");
QX_RESOURCESTRING(SCardNo, Unit, "Kartennr.");
QX_RESOURCESTRING(SDescription, Unit, "Beschreibung");
QX_RESOURCESTRING(SShortname, Unit, "Kurzzeichen");
QX_RESOURCESTRING(SUser, Unit, "Benutzer");
QX_RESOURCESTRING(SAddIdentity, Unit, "Neue Key Card registrieren");
QX_RESOURCESTRING(SDelete, Unit, "Key Card löschen");
QX_RESOURCESTRING(SConfirmDelete, Unit, "Wollen Sie die gewählte Key Card wirklich löschen?");

// Index of the key-card tab; it has to match the order of the addTab calls in the constructor.
constexpr int KeyCardPage = 1;
constexpr int MinutesMin = 1;
constexpr int MinutesMax = 99;
// The settings hold the log-off time in milliseconds, the spin box shows minutes.
constexpr int MsecsPerMinute = 60000;
const QColor OddRecordColor(255, 255, 160);

} // namespace

// --- the key-card grid

// The rows of the table Users: the card number (read-only), description,
// short name and the linked user. Every change of a cell is posted at once.
// The table is asked for only once the rows are shown: the dialog is made
// before the start-up connects to the database, and a table asked for then
// stays bound to no connection.
class TKeyCardModel : public QAbstractTableModel {
public:
  // The order of the columns is also the order of the names in Field and of the captions in
  // headerData; a new column needs an entry in all three. colCount is the number of columns and
  // must stay last.
  enum TColumn { colCardNo, colDescription, colShortname, colUserName, colCount };

  TKeyCardModel(TDMDB &database, QObject *parent) : QAbstractTableModel(parent), m_Database(database) {}

  // Maps a column to its field name without a range check, so the column must be below colCount.
  static QString Field(int column) {
    static const char *const fields[colCount] = {"CardNo", "Description", "Shortname", "UserName"};
    return QString::fromLatin1(fields[column]);
  }

  // Opens the table (with the error dialog) with the rows as they are now.
  bool Open() {
    // The reset makes the view drop its indexes and ask for the row count again. A table that is
    // already active is only refreshed and counts as shown; otherwise the result of OpenTable
    // decides, and after a failure the model reports no rows.
    beginResetModel();
    m_Shown = Table().Active() ? (Table().Refresh(), true) : m_Database.OpenTable(Table(), true);
    endResetModel();
    return m_Shown;
  }
  void Close() {
    beginResetModel();
    Table().Close();
    m_Shown = false;
    endResetModel();
  }

  int rowCount(const QModelIndex &parent = {}) const override {
    // m_Shown is tested before Table() is called, so that asking for the row count of a grid not
    // yet shown does not ask for the table. A valid parent has no rows because the list is flat.
    return parent.isValid() || !m_Shown || !Table().Active() ? 0 : Table().RecordCount();
  }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : colCount; }

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid())
      return {};
    // Records are counted from 1 for the colouring: row 0 is record 1 and gets the colour, row 1
    // is record 2 and keeps the view's own background.
    if (role == Qt::BackgroundRole)
      return (index.row() + 1) % 2 == 1 ? QVariant(OddRecordColor) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
      return {};
    // Reading a cell moves the cursor of the table, so no other method may rely on the cursor
    // still standing where an earlier call left it.
    Table().SetRecNo(index.row());
    const QVariant value = Table().FieldValue(Field(index.column()));
    // The card number is handed out as a number and the rest as text; a null text field therefore
    // shows as an empty cell.
    return index.column() == colCardNo ? QVariant(value.toInt()) : QVariant(value.toString());
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return QAbstractTableModel::headerData(section, orientation, role);
    static const TResourceString *const captions[colCount] = {&SCardNo, &SDescription, &SShortname, &SUser};
    return captions[section]->Load();
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.column() == colCardNo ? flags : flags | Qt::ItemIsEditable;
  }

  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (role != Qt::EditRole || index.column() == colCardNo)
      return false;
    Table().SetRecNo(index.row());
    // An unchanged text counts as success without a write, so opening and closing an editor causes
    // no post.
    if (Table().FieldValue(Field(index.column())).toString() == value.toString())
      return true;
    try {
      Table().Edit();
      // An emptied cell is stored as null, not as an empty string. This is also how the blank
      // entry of the user list removes the link to a user.
      Table().SetFieldValue(Field(index.column()), value.toString().isEmpty() ? QVariant() : value);
      Table().Post();
    } catch (const EQXDatabaseError &e) {
      // Cancel takes the table out of the edit state before the error is shown, and false tells
      // the caller that the value was not taken over.
      Table().Cancel();
      ReportDatabaseError(e);
      return false;
    }
    emit dataChanged(index, index);
    return true;
  }

  // The row of the card number; -1 when none.
  int RowOf(int cardNo) { return Table().Locate(QStringLiteral("CardNo"), cardNo) ? Table().RecNo() : -1; }

  // A new row of the card number; its row, -1 when it cannot be written.
  int Append(int cardNo) {
    try {
      // The reset encloses the whole insertion, and both the normal path and the error path have
      // to end it, or the view would stay in the middle of a reset.
      beginResetModel();
      Table().Append();
      // The new record gets its status and card number only; the description, short name and user
      // are filled in through the grid afterwards.
      Table().SetFieldValue(QStringLiteral("Status"), StatusCode(TCardStatus::csActive));
      Table().SetFieldValue(QStringLiteral("CardNo"), cardNo);
      Table().Post();
      endResetModel();
    } catch (const EQXDatabaseError &e) {
      Table().Cancel();
      endResetModel();
      ReportDatabaseError(e);
      return -1;
    }
    // The row is looked up by its card number instead of being assumed to be the last one.
    return RowOf(cardNo);
  }

  bool Delete(int row) {
    // The key is read from the row before the statement runs, so the record is deleted by its
    // primary key and not by its position in the grid.
    Table().SetRecNo(row);
    const QVariant key = Table().FieldValue(QStringLiteral("PK"));
    try {
      ExecSQL(Table().Connection(),
              QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                  .arg(QuoteIdentifier(TableUsers), QuoteIdentifier(QStringLiteral("PK"))),
              {key});
    } catch (const EQXDatabaseError &e) {
      ReportDatabaseError(e);
      return false;
    }
    // The statement bypasses the table object, so the rows must be read again for the deleted one
    // to vanish from the grid.
    Open();
    return true;
  }

private:
  TQXADOTable &Table() const { return m_Database.Table(TableUsers); }

  TDMDB &m_Database;
  bool m_Shown = false;
};

// Edits a cell: the user from the users of the user security, the texts within
// their column's width. Keeps the open editor so that it can be posted.
class TKeyCardDelegate : public QStyledItemDelegate {
public:
  TKeyCardDelegate(TDMDB &database, QObject *parent) : QStyledItemDelegate(parent), m_Database(database) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    QWidget *editor = nullptr;
    if (index.column() == TKeyCardModel::colUserName) {
      auto *combo = new QComboBox(parent);
      // The blank first entry lets the operator unlink a user. If the users cannot be read, the
      // error is shown and the list still opens, holding this entry and whatever setEditorData
      // adds.
      combo->addItem(QString());
      try {
        for (const TSecurityUser &user : ProgramUserSecurity(m_Database.Data()).Users())
          combo->addItem(user.UserName);
      } catch (const EUserSecurityError &e) {
        ShowOperatorMessage(e.Message(), mtError);
      }
      editor = combo;
    } else {
      editor = QStyledItemDelegate::createEditor(parent, option, index);
      if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // The length limit comes from the definition of the column in the table, or is 50 when the
        // column is not found there.
        const TSQLColumn *column = ApplicationTable(TableUsers).Column(TKeyCardModel::Field(index.column()));
        edit->setMaxLength(column ? column->Size : 50);
      }
    }
    // Remembered for Post. The pointer is guarded, so it becomes null by itself once the view has
    // destroyed the editor, and it is mutable because createEditor is const.
    m_Editor = editor;
    return editor;
  }

  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
      const QString user = index.data(Qt::EditRole).toString();
      if (combo->findText(user) < 0)
        combo->addItem(user); // a user that is gone stays visible until changed
      combo->setCurrentIndex(combo->findText(user));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
      // The text goes through the model's setData like any other cell, so an unchanged user is not
      // posted and the blank entry becomes null.
      model->setData(index, combo->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

  // Writes and closes the open editor, if any.
  void Post() {
    if (QWidget *editor = m_Editor.data()) {
      // The pointer is cleared before the signals are sent, so a nested or later call of Post does
      // not commit the same editor twice. commitData has to precede closeEditor, since closing
      // alone would lose the input. The editor is closed even when the write fails.
      m_Editor.clear();
      emit commitData(editor);
      emit closeEditor(editor);
    }
  }

private:
  TDMDB &m_Database;
  mutable QPointer<QWidget> m_Editor;
};

// --- the dialog

TFSecuritySettings::TFSecuritySettings(TDM &dm, TDMDB &database, QWidget *parent)
    : QDialog(parent), m_DM(dm), m_Database(database) {
  setObjectName(QStringLiteral("FSecuritySettings"));
  setWindowTitle(SCaption.Load());

  // Allgemein
  TSGeneral = new QWidget;
  TSGeneral->setObjectName(QStringLiteral("TSGeneral"));
  auto *appStart = new QGroupBox(SAppStart.Load(), TSGeneral);
  appStart->setObjectName(QStringLiteral("GBAppStart"));
  RGAppStart = new QButtonGroup(this);
  auto *appStartLayout = new QVBoxLayout(appStart);
  // The index of a button is its id and at the same time the code of the security mode: showEvent
  // picks the button by SecurityModeCode and accept turns the id back with SecurityModeFromCode.
  // The order of the captions must follow those codes.
  const TResourceString *modes[] = {&SUnrestricted, &SWithAdministrationCard, &SWithKeyCard};
  for (int i = 0; i < int(RBAppStart.size()); ++i) {
    RBAppStart[size_t(i)] = new QRadioButton(modes[i]->Load(), appStart);
    RGAppStart->addButton(RBAppStart[size_t(i)], i);
    appStartLayout->addWidget(RBAppStart[size_t(i)]);
  }

  GBExtended = new QGroupBox(SExtended.Load(), TSGeneral);
  GBExtended->setObjectName(QStringLiteral("GBExtended"));
  auto *autoLogOff = new QGroupBox(SAutoLogOff.Load(), GBExtended);
  autoLogOff->setObjectName(QStringLiteral("GBAutoLogOff"));
  RGAutoLogOff = new QButtonGroup(this);
  auto *autoLogOffLayout = new QHBoxLayout(autoLogOff);
  // Id 0 means no and id 1 means yes; UpdateVisibility, showEvent and accept rely on it.
  const TResourceString *answers[] = {&SNo, &SYes};
  for (int i = 0; i < int(RBAutoLogOff.size()); ++i) {
    RBAutoLogOff[size_t(i)] = new QRadioButton(answers[i]->Load(), autoLogOff);
    RGAutoLogOff->addButton(RBAutoLogOff[size_t(i)], i);
    autoLogOffLayout->addWidget(RBAutoLogOff[size_t(i)]);
  }
  autoLogOffLayout->addStretch();
  LTimeOut = new QLabel(STimeOut.Load(), GBExtended);
  SETimeOut = new QSpinBox(GBExtended);
  SETimeOut->setObjectName(QStringLiteral("SETimeOut"));
  SETimeOut->setRange(MinutesMin, MinutesMax);
  SETimeOut->setValue(MinutesMax);
  LTimeOut->setBuddy(SETimeOut);
  LMinutes = new QLabel(SMinutes.Load(), GBExtended);
  auto *timeOut = new QHBoxLayout;
  timeOut->addWidget(LTimeOut);
  timeOut->addWidget(SETimeOut);
  timeOut->addWidget(LMinutes);
  timeOut->addStretch();
  auto *extendedLayout = new QVBoxLayout(GBExtended);
  extendedLayout->addWidget(autoLogOff);
  extendedLayout->addLayout(timeOut);

  auto *generalLayout = new QVBoxLayout(TSGeneral);
  generalLayout->addWidget(appStart);
  generalLayout->addWidget(GBExtended);
  generalLayout->addStretch();

  // Kartenverwaltung
  TSKeyCards = new QWidget;
  TSKeyCards->setObjectName(QStringLiteral("TSKeyCards"));
  // The dialog owns the model and the delegate as their parent; the view only uses them.
  m_Model = new TKeyCardModel(database, this);
  m_Delegate = new TKeyCardDelegate(database, this);
  DBGIdentity = new QTableView(TSKeyCards);
  DBGIdentity->setObjectName(QStringLiteral("DBGIdentity"));
  DBGIdentity->setModel(m_Model);
  DBGIdentity->setItemDelegate(m_Delegate);
  DBGIdentity->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGIdentity->verticalHeader()->hide();
  DBGIdentity->horizontalHeader()->setStretchLastSection(true);
  const int character = fontMetrics().averageCharWidth();
  DBGIdentity->setColumnWidth(TKeyCardModel::colCardNo, character * 10);
  DBGIdentity->setColumnWidth(TKeyCardModel::colDescription, character * 28);
  DBGIdentity->setColumnWidth(TKeyCardModel::colShortname, character * 15);
  BBAddIdentity = new QPushButton(SAddIdentity.Load(), TSKeyCards);
  BBAddIdentity->setObjectName(QStringLiteral("BBAddIdentity"));
  // Without this, Enter pressed elsewhere in the dialog could trigger the button, as push buttons
  // in a dialog are auto-default. The same holds for the delete button.
  BBAddIdentity->setAutoDefault(false);
  ABBDelete = new QPushButton(SDelete.Load(), TSKeyCards);
  ABBDelete->setObjectName(QStringLiteral("ABBDelete"));
  ABBDelete->setAutoDefault(false);
  auto *keyButtons = new QHBoxLayout;
  keyButtons->addWidget(BBAddIdentity);
  keyButtons->addWidget(ABBDelete);
  keyButtons->addStretch();
  auto *keyLayout = new QVBoxLayout(TSKeyCards);
  keyLayout->addWidget(DBGIdentity);
  keyLayout->addLayout(keyButtons);

  PCEnergyKey = new QTabWidget(this);
  PCEnergyKey->setObjectName(QStringLiteral("PCEnergyKey"));
  PCEnergyKey->addTab(TSGeneral, SGeneral.Load());
  PCEnergyKey->addTab(TSKeyCards, SKeyCards.Load());

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(PCEnergyKey);
  layout->addWidget(OkCancelButtons(this, BOK, BCancel));
  setMinimumSize(character * 80, fontMetrics().height() * 24);

  // The connections are made after the tabs are added, so the change of the current tab that
  // adding the first one causes does not reach PageChanged.
  connect(RGAppStart, &QButtonGroup::idClicked, this, &TFSecuritySettings::UpdateVisibility);
  connect(RGAutoLogOff, &QButtonGroup::idClicked, this, &TFSecuritySettings::UpdateVisibility);
  connect(PCEnergyKey, &QTabWidget::currentChanged, this, &TFSecuritySettings::PageChanged);
  connect(BBAddIdentity, &QPushButton::clicked, this, &TFSecuritySettings::AddKeyCardIdentity);
  connect(ABBDelete, &QPushButton::clicked, this, &TFSecuritySettings::DeleteKeyCard);
}

TFSecuritySettings::~TFSecuritySettings() = default;

void TFSecuritySettings::showEvent(QShowEvent *event) {
  // Goes to the first page before the settings are loaded, so the table is not opened merely by
  // showing the dialog.
  PCEnergyKey->setCurrentIndex(0);
  const TGlobalSettings &settings = GlobalSettings();
  RBAppStart[size_t(SecurityModeCode(settings.SecurityMode()))]->setChecked(true);
  RBAutoLogOff[settings.AutoLogoff() ? 1 : 0]->setChecked(true);
  // Off keeps the spin box at its default.
  SETimeOut->setValue(settings.AutoLogoff() ? settings.AutoLogoffTime() / MsecsPerMinute : MinutesMax);
  // Checking the buttons in code sends no idClicked, so the visibility has to be brought in line
  // here.
  UpdateVisibility();
  QDialog::showEvent(event);
}

void TFSecuritySettings::UpdateVisibility() {
  const int mode = RGAppStart->checkedId();
  // Mode 0 is the unrestricted start; the log-off settings are shown for the other modes only.
  // With no button checked the id is -1, which counts as unrestricted too.
  const bool restricted = mode > 0;
  const bool autoLogOff = RGAutoLogOff->checkedId() == 1;
  GBExtended->setVisible(restricted);
  for (QWidget *widget : std::initializer_list<QWidget *>{LTimeOut, SETimeOut, LMinutes})
    widget->setVisible(autoLogOff);
  // The key cards can be managed only while the start with a key card is selected. The tab follows
  // the click at once, before OK stores the mode.
  PCEnergyKey->setTabVisible(KeyCardPage, mode == SecurityModeCode(TSecurityMode::smKeyCard));
}

bool TFSecuritySettings::KeyCardPageShown() const {
  return PCEnergyKey->isTabVisible(KeyCardPage);
}

void TFSecuritySettings::PageChanged(int index) {
  // m_Page is the page whose table state is in effect, so a repeated signal for it neither reopens
  // nor closes anything.
  if (index == m_Page)
    return;
  if (index == KeyCardPage && !m_Model->Open()) {
    // When the table cannot be opened, the tab goes back to the page it came from. The blocked
    // signal keeps this step from calling PageChanged again, and m_Page stays as it was, which
    // AddKeyCardIdentity uses to notice the failure.
    const QSignalBlocker blocker(PCEnergyKey);
    PCEnergyKey->setCurrentIndex(m_Page);
    return;
  }
  if (m_Page == KeyCardPage) {
    // The open editor is posted first, because writing its cell needs the table that Close shuts.
    PostGrid();
    m_Model->Close();
  }
  m_Page = index;
}

void TFSecuritySettings::PostGrid() {
  m_Delegate->Post();
}

void TFSecuritySettings::AddKeyCardIdentity() {
  if (!KeyCardPageShown())
    return;
  // Selecting the tab runs PageChanged directly, so m_Page tells right afterwards whether the
  // table could be opened.
  PCEnergyKey->setCurrentIndex(KeyCardPage);
  if (m_Page != KeyCardPage)
    return;
  if (!m_DM.ReaderActive() || !m_DM.CheckCard(true))
    return;
  // The card is checked step by step, first the chip, then the type word and last the number, and
  // the table is left alone until all of them are right. A wrong chip or type is reported; a
  // failed read just ends the method here.
  if (!HasSLEHeaderChip(CardManager()->ChipType())) {
    ShowWrongCard(QStringLiteral("!SLE4442"));
    return;
  }
  quint16 type = 0;
  if (!ReadCardTypeWord(type))
    return;
  if (type != KeyCardType) {
    ShowWrongCard(QString::number(type));
    return;
  }
  int number = 0;
  if (!ReadKeyCardNumber(number))
    return;
  // An edit still open belongs to another row and must be written before RowOf moves the cursor
  // and Append resets the model.
  PostGrid();
  // A card registered before is not registered twice: its row takes the focus.
  int row = m_Model->RowOf(number);
  if (row < 0)
    row = m_Model->Append(number);
  // Still negative means that Append has failed and already reported the error.
  if (row < 0)
    return;
  // The card number is read-only, so editing starts in the description, the first column that can
  // be typed into. The editor opened here is posted by the next PostGrid.
  const QModelIndex description = m_Model->index(row, TKeyCardModel::colDescription);
  DBGIdentity->setCurrentIndex(description);
  DBGIdentity->setFocus();
  DBGIdentity->edit(description);
}

void TFSecuritySettings::DeleteKeyCard() {
  // Closes the editor before the row under it can be deleted.
  PostGrid();
  const QModelIndex current = DBGIdentity->currentIndex();
  if (!current.isValid() ||
      ShowOperatorMessage(SConfirmDelete.Load(), mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
    return;
  m_Model->Delete(current.row());
}

void TFSecuritySettings::accept() {
  // Posted while the key-card page may still be open; the change to the first page below closes
  // the table.
  PostGrid();
  TGlobalSettings &settings = GlobalSettings();
  settings.SetSecurityMode(SecurityModeFromCode(RGAppStart->checkedId()));
  // Minutes are stored as milliseconds: 5 becomes 300000, and showEvent divides it back to 5. The
  // answer no is stored as 0. The largest entry, 99, gives 5940000, which fits an int.
  settings.SetAutoLogoffTime(RGAutoLogOff->checkedId() == 1 ? SETimeOut->value() * MsecsPerMinute : 0);
  // Passes the new time on to the data module's log-off object right away, in addition to storing
  // it.
  m_DM.TAutoLogoff().SetInterval(quint32(settings.AutoLogoffTime()));
  PCEnergyKey->setCurrentIndex(0);
  QDialog::accept();
}

void TFSecuritySettings::reject() {
  // Cancel discards the choices of the first page only. The cell being edited is still written,
  // like the grid changes before it, and returning to the first page closes the table.
  PostGrid();
  PCEnergyKey->setCurrentIndex(0);
  QDialog::reject();
}
