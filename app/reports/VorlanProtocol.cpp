/*
 * Shows the card actions in a list and lets the operator delete a row or print the receipt of a
 * load. Refresh describes the query and hands it to the list view, together with a callback that
 * turns the raw values of a row into its texts and codes. The type code kept in the row decides in
 * UpdateActions which actions are enabled, and the status code decides whether a receipt may be
 * printed and which question precedes a deletion. Deleting and printing both end in a new Refresh,
 * so the list shows the stored state again.
 */
#include "app/reports/VorlanProtocol.h"

#include "app/database/CodeTables.h"
#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "app/reports/FrameActions.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/database/QXSQLDialect.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {

QX_RESOURCESTRING(SActionText, "VorlanProtocol", "%0:s mit %1:f %2:s");
QX_RESOURCESTRING(SConfirmDelete, "VorlanProtocol",
                  "Soll der gewählte Eintrag '%s' wirklich gelöscht werden?");
QX_RESOURCESTRING(
    SConfirmDeleteUndecided, "VorlanProtocol",
    "Der gewählte Eintrag '%s' ist ungeklärt: Das Schreiben seiner Karte wurde unterbrochen, und die Karte "
    "wurde seither nicht wieder eingesteckt. Wird er gelöscht, wird er auch dann nicht mehr geklärt, wenn "
    "die Karte wieder eingesteckt wird: Ein Betrag, der auf der Karte ist, bleibt unverbucht. Soll er "
    "wirklich gelöscht werden?");
QX_RESOURCESTRING(
    SNoReceiptUndecided, "VorlanProtocol",
    "Für eine ungeklärte Ladung wird keine Quittung gedruckt: Es ist noch nicht bekannt, ob sie auf der "
    "Karte ist. Stecken Sie die Karte ein; beim Lesen wird die Ladung geklärt.");

const QString kCardAdministrationList = QStringLiteral("FCAVorlanProtocol");

// The row keeps the status code as it was read, so it is converted here before the comparison.
bool IsUndecided(const TActionRow &row) {
  return CardActionStatusFromCode(row.Status) == TCardActionStatus::casUndecided;
}

// The positions of the texts in a row. The order must match the headers given to the model, the
// column widths and the order in which Refresh appends the texts.
enum TColumn { colDateStamp, colDescription, colReceipt, colCardStatus, colNotes };

} // namespace

TFCardActions::TFCardActions(TCardActionsLinks Links, QWidget *parent)
    : QWidget(parent), m_Links(std::move(Links)) {
  setObjectName(QStringLiteral("FVorlanProtocol"));
  setToolTip(QStringLiteral("Auflistung aller Ladungen und Löschungen"));
  m_Model = new TActionListModel({QStringLiteral("Datum / Zeit"), QStringLiteral("Beschreibung"),
                                  QStringLiteral("Quittung"), QStringLiteral("Kartenstatus"),
                                  QStringLiteral("Bemerkungen")},
                                 this);
  m_List = new TActionListView(this);
  m_List->setObjectName(QStringLiteral("TLBCardActions"));
  m_List->Header()->setObjectName(QStringLiteral("HCCardActions"));
  m_List->SetModel(m_Model);
  // One width per column, in the order of TColumn.
  m_List->SetColumnWidths({120, 200, 60, 80, 200});

  m_Delete = NewFrameAction(QStringLiteral("ADelete"), QStringLiteral("Löschen"),
                            QStringLiteral("Löscht den aktuellen Datensatz"), this);
  m_Preview = NewFrameAction(QStringLiteral("APreview"), QStringLiteral("Vorschau"),
                             QStringLiteral("Zeigt eine Druckvorschau"), this);
  m_Print = NewFrameAction(QStringLiteral("APrint"), QStringLiteral("Drucken"),
                           QStringLiteral("Druckt das Ladeprotokoll"), this);
  connect(m_Delete, &QAction::triggered, this, &TFCardActions::ADeleteExecute);
  connect(m_Preview, &QAction::triggered, this, &TFCardActions::APreviewExecute);
  connect(m_Print, &QAction::triggered, this, &TFCardActions::APrintExecute);
  m_List->addActions({m_Preview, m_Print, m_Delete});
  // Row changes, clicks and keys all lead to the same check, which reads the current row afresh
  // and can therefore run any number of times.
  connect(m_List, &TActionListView::CurrentRowChanged, this, &TFCardActions::UpdateActions);
  connect(m_List, &TActionListView::Clicked, this, &TFCardActions::UpdateActions);
  connect(m_List, &TActionListView::KeyPressed, this, &TFCardActions::UpdateActions);

  auto *buttons = new QHBoxLayout;
  for (QAction *action : {m_Preview, m_Print, m_Delete})
    buttons->addWidget(NewFrameButton(action, this));
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_List, 1);
  // No row has been read yet, so this starts with all three actions disabled.
  UpdateActions();
}

void TFCardActions::Refresh() {
  TActionListQuery query;
  query.Table = TableCardActions;
  // The callback below reads by position: these columns are values 2 to 5 and the Filled test for
  // "Receipt" is value 6, after the date stamp at 1. Inserting or moving a column here shifts
  // those numbers.
  query.Columns = {QStringLiteral("Type"), QStringLiteral("CardStatus"), QStringLiteral("VorlandUnits"),
                   QStringLiteral("Notes")};
  query.Filled = {QStringLiteral("Receipt")};
  // The name is read on each refresh, so a frame renamed after construction is restricted from its
  // next Refresh on. Without a SelectedCardID link the condition compares with 0, the value for no
  // selected card.
  if (objectName() == kCardAdministrationList)
    query.Condition = QStringLiteral("%1 = %2")
                          .arg(QuoteIdentifier(QStringLiteral("Card")))
                          .arg(m_Links.SelectedCardID ? m_Links.SelectedCardID() : 0);
  // The texts of the codes are loaded once per reading, and each type and
  // amount is described once: the same loads recur on many rows.
  struct TTexts {
    QString Unit = ShownSettingWord(GlobalSettings().CardUnit());
    TFormatSettings Settings = RegionalFormatSettings();
    QString Pattern = SActionText.Load();
    // Both arrays are indexed by the enum value of the converted code, so their sizes must grow
    // with the enums; at() throws for an index beyond the end.
    std::array<QString, 3> Types = CodeTexts<3>(CardActionTypeText);
    std::array<QString, 4> Statuses = CodeTexts<4>(CardActionStatusText);
    QHash<std::pair<int, double>, QString> Descriptions;
  };
  // Shared with the callback, which keeps the texts alive after Refresh has returned and lets
  // copies of the callback use the same cache.
  auto texts = std::make_shared<TTexts>();
  query.Describe = [texts](const TQXRowValues &values, TActionRow &row) {
    constexpr qsizetype kMostDescriptions = 4096;
    const TCardActionType type = CardActionTypeFromCode(int(values.Integer(2)));
    // Type and amount together form the cache key, as the unit, the pattern and the format
    // settings stay the same for the whole reading.
    const std::pair<int, double> amount{int(type), values.Number(4)};
    auto description = texts->Descriptions.constFind(amount);
    if (description == texts->Descriptions.cend()) {
      // Bounds the memory for lists with many different amounts: when 4096 descriptions are held,
      // the cache is emptied before the next one goes in. The iterator is then set anew by insert,
      // so none from before the clearing is used.
      if (texts->Descriptions.size() >= kMostDescriptions)
        texts->Descriptions.clear();
      description = texts->Descriptions.insert(
          amount, Format(texts->Pattern, {texts->Types.at(size_t(type)), amount.second, texts->Unit},
                         texts->Settings));
    }
    // The type is stored after conversion, the status as its raw code; IsUndecided relies on the
    // latter.
    row.Type = int(type);
    row.Status = int(values.Integer(3));
    // Appended in the order of TColumn. Receipt shows only whether one is present: "X" for a
    // non-zero test value, otherwise "-".
    row.Texts << DateStampText(values.View(1)) << *description
              << (values.Integer(6) != 0 ? QStringLiteral("X") : QStringLiteral("-"))
              << texts->Statuses.at(size_t(CardActionStatusFromCode(int(values.Integer(3)))))
              << values.Text(5);
  };
  m_List->Reload(m_Links.DataConnection(), std::move(query));
  UpdateActions();
}

const TActionRow *TFCardActions::Current() const {
  return m_Model->Row(m_List->CurrentRow());
}

// Without a current row everything is disabled. A clearing can be deleted but has no receipt, so
// preview and print need a load.
void TFCardActions::UpdateActions() {
  const TActionRow *row = Current();
  m_Delete->setEnabled(row != nullptr);
  const bool load = row && row->Type == int(TCardActionType::catLoad);
  m_Preview->setEnabled(load);
  m_Print->setEnabled(load);
}

void TFCardActions::ADeleteExecute() {
  const TActionRow *row = Current();
  if (!row || !m_Links.DeleteCardAction)
    return;
  // Key and status are copied before the question is shown, so nothing after the dialog depends on
  // the row pointer, which belongs to the model.
  const qint64 pk = row->PK;
  const bool undecided = IsUndecided(*row);
  // No is the default button, and any answer other than Yes keeps the row. An undecided entry gets
  // the longer warning, because deleting it also ends the chance of settling it.
  if (ShowOperatorMessage(Format((undecided ? SConfirmDeleteUndecided : SConfirmDelete).Load(),
                                 {row->Texts.Value(colDescription)}),
                          undecided ? mtWarning : mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
    return;
  m_Links.DeleteCardAction(int(pk));
  Refresh();
}

void TFCardActions::APreviewExecute() {
  PrintCurrent(true);
}

void TFCardActions::APrintExecute() {
  PrintCurrent(false);
}

// Repeats the test for a load, since the public execute methods can be called without regard to
// the enabled state of the actions.
void TFCardActions::PrintCurrent(bool Preview) {
  const TActionRow *row = Current();
  if (!row || row->Type != int(TCardActionType::catLoad) || !m_Links.ReceiptPrinter)
    return;
  if (IsUndecided(*row)) {
    ShowOperatorMessage(SNoReceiptUndecided.Load(), mtInformation);
    return;
  }
  m_Links.ReceiptPrinter->PrintReceipt(int(row->PK), Preview);
  // Reads the list again so that the receipt column reflects what is stored after the output.
  Refresh();
}
