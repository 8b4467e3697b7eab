/*
 * Edits the program's settings on five pages, of which Execute shows those that fit the mode. Load
 * copies GlobalSettings and TreeSettings into the widgets, the handlers change the widgets and
 * m_OperatorNo, and Store copies them back, on OK as on Apply; cancelling therefore discards what
 * was entered since. Store changes objects in memory and does not itself save them to the
 * database. The database button and the report buttons are the exception: they act at once,
 * through their own dialog and through TDMR.
 */
#include "app/dialogs/MasterSettings.h"

#include "app/cardui/VorlanValue.h"
#include "app/controller/DataModule.h"
#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "app/dialogs/DBSettings.h"
#include "app/dialogs/OperatorNo.h"
#include "app/reports/DMReports.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXNumEdit.h"
#include "platform/reportengine/ReportError.h"
#include "readers/facade/CardReaderItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "MasterSettings";

QX_RESOURCESTRING(SCaption, Unit, "Optionen");
QX_RESOURCESTRING(SDefaults, Unit, "Vorgaben");
QX_RESOURCESTRING(SAmounts, Unit, "Ladebeträge");
QX_RESOURCESTRING(SAmountsHint, Unit, "Einstellung der Vorgabeladebeträge.");
QX_RESOURCESTRING(SEditAmount, Unit, "Betrag &bearbeiten");
QX_RESOURCESTRING(SDeleteAmount, Unit, "Betrag &löschen");
QX_RESOURCESTRING(SConfirmDeleteAmount, Unit,
                  "Sind Sie sicher, dass Sie den markierten Ladebetrag löschen wollen?");
QX_RESOURCESTRING(SCardUnit, Unit, "Karteneinheit");
QX_RESOURCESTRING(SCardUnitHint, Unit, "Einstellung der Einheit auf den Karten.");
QX_RESOURCESTRING(SCardValue, Unit, "Kartenbetrag");
QX_RESOURCESTRING(SCardValueHint, Unit, "Einstellung der Bezeichnung des Kartenbetrags.");
QX_RESOURCESTRING(SCardDecimalsHint, Unit, "Einstellung der Anzahl der Dezimalstellen des Kartenbetrags.");

QX_RESOURCESTRING(SOperator, Unit, "Betreiber");
QX_RESOURCESTRING(SContact, Unit, "Kontakt");
QX_RESOURCESTRING(SContactHint, Unit, "Kontaktinformationen des Betreibers für Auswertungen.");
QX_RESOURCESTRING(SCompany, Unit, "Firma");
QX_RESOURCESTRING(SName, Unit, "Name");
QX_RESOURCESTRING(SStreet, Unit, "Adresse");
QX_RESOURCESTRING(SZIPCity, Unit, "PLZ / Ort");
QX_RESOURCESTRING(SPhone, Unit, "Telefon");
QX_RESOURCESTRING(SFax, Unit, "Fax");
QX_RESOURCESTRING(SMobile, Unit, "Mobiltelefon");
QX_RESOURCESTRING(SEmail, Unit, "E-Mail");
QX_RESOURCESTRING(SAdditional, Unit, "Zusatzdaten");
QX_RESOURCESTRING(SAdditionalHint, Unit, "Zusatzinformationen des Betreibers für Auswertungen und Betrieb.");
QX_RESOURCESTRING(SOperatorNo, Unit, "Betreibernummer");
QX_RESOURCESTRING(SOperatorNoHint, Unit, "Nummer bearbeiten");
QX_RESOURCESTRING(SVAT, Unit, "MWSt Satz");

QX_RESOURCESTRING(SDatabase, Unit, "Datenbank");
QX_RESOURCESTRING(SDatabaseSettings, Unit, "Einstellungen");
QX_RESOURCESTRING(SDatabaseHint, Unit, "Änderung der Einstellungen für den Zugriff auf die Datenbank.");
QX_RESOURCESTRING(SDatabaseButton, Unit, "&Einstellungen...");

QX_RESOURCESTRING(SReports, Unit, "Berichte");
QX_RESOURCESTRING(SExistingReports, Unit, "Vorhandene Berichte");
QX_RESOURCESTRING(SExistingReportsHint, Unit, "Bearbeiten vorhandener Berichte.");
QX_RESOURCESTRING(SEditReport, Unit, "Bearbeiten");
QX_RESOURCESTRING(SRestoreReport, Unit, "Wiederherstellen");
QX_RESOURCESTRING(SReportRestored, Unit, "Die Bericht wurde wiederhergestellt!");
QX_RESOURCESTRING(SReportNotRestorable, Unit, "Dieser Bericht kann nicht wiederhergestellt werden!");
QX_RESOURCESTRING(SFolder, Unit, "Ordner");
QX_RESOURCESTRING(SFolderHint, Unit, "Änderung des Ordners für die Berichte.");
QX_RESOURCESTRING(SBrowse, Unit, "Durchsuchen...");
QX_RESOURCESTRING(SReportSettings, Unit, "Berichtseinstellungen");
QX_RESOURCESTRING(SPrintHeader, Unit, "Kopfzeile drucken");
QX_RESOURCESTRING(SPrintHeaderHint, Unit, "Änderung des Druckes mit oder ohne Kopfzeile.");
QX_RESOURCESTRING(SReceiptsHint, Unit,
                  "Einstellung der Anzahl der Kopien der Quittung, die nach dem Laden gedruckt werden.");
QX_RESOURCESTRING(SOutputHint, Unit, "Einstellung der Druckausgabe.");
QX_RESOURCESTRING(SPreview, Unit, "Druckvorschau");
QX_RESOURCESTRING(SPrinter, Unit, "Drucker");
QX_RESOURCESTRING(SPrinterDialog, Unit, "Druckerdialog");

QX_RESOURCESTRING(SMisc, Unit, "Verschiedenes");
QX_RESOURCESTRING(SCardReader, Unit, "Kartenleser");
QX_RESOURCESTRING(SCardReaderHint, Unit, "Einstellung des zu verwendenden Kartenlesers.");

QX_RESOURCESTRING(SOK, Unit, "&OK");
QX_RESOURCESTRING(SCancel, Unit, "&Abbrechen");
QX_RESOURCESTRING(SApply, Unit, "Über&nehmen");

// Amounts and report files use the same role number, which is no conflict because they sit in
// different lists. An amount is kept as its raw Currency value.
constexpr int AmountRole = Qt::UserRole;
constexpr int ReportFileRole = Qt::UserRole;
constexpr int ReportEmbeddedRole = Qt::UserRole + 1;
constexpr int MaxCardDecimals = 4;
constexpr int MaxReceipts = 4;
constexpr int ZIPCodeLength = 5;
const QString ReportMask = QStringLiteral("*.qxr");
const QString SpecialFolder = QStringLiteral("Special");

QLabel *HintLabel(const TResourceString &text, QWidget *parent) {
  auto *label = new QLabel(text.Load(), parent);
  label->setWordWrap(true);
  return label;
}

// A group with its hint on top.
QGroupBox *HintGroup(const TResourceString &caption, const TResourceString &hint, QWidget *parent,
                     QVBoxLayout *&layout) {
  auto *group = new QGroupBox(caption.Load(), parent);
  // The layout is handed back through the reference, so that the caller can add its widgets below
  // the hint; the group owns it.
  layout = new QVBoxLayout(group);
  layout->addWidget(HintLabel(hint, group));
  return group;
}

// The column name serves twice: "Company" names the widget "ECompany" and looks up the field
// length, so that the operator cannot type more than the column takes. A name the table does not
// have leaves the edit without this limit.
QLineEdit *TableEdit(const char *column, QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QStringLiteral("E") + QString::fromLatin1(column));
  if (const TSQLColumn *field = ApplicationTable(TableOperatorData).Column(QString::fromLatin1(column)))
    edit->setMaxLength(field->Size);
  return edit;
}

QComboBox *EditableCombo(const char *name, const QStringList &items, QWidget *parent) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  combo->addItems(items);
  return combo;
}

QPushButton *Button(const char *name, const TResourceString &caption, QWidget *parent) {
  auto *button = new QPushButton(caption.Load(), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Push buttons in a dialog are auto-default in Qt, and Enter could press one of these instead of
  // OK. Switched off, Enter stays with the default button.
  button->setAutoDefault(false);
  return button;
}

QWidget *Page(const char *name) {
  // Created without a parent: addTab in the constructor hands the page to the tab widget, which
  // then owns it.
  auto *page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  return page;
}

} // namespace

// The database and the database dialog are held by reference and must outlive this dialog. The
// reports may be null; the report list then still fills, but its buttons stay disabled.
TFMasterSettings::TFMasterSettings(TDMDB &database, TFDBSettings &dbSettings, TDMR *reports, QWidget *parent)
    : QDialog(parent), m_Database(database), m_DBSettings(dbSettings), m_Reports(reports) {
  setObjectName(QStringLiteral("FMasterSettings"));
  setWindowTitle(SCaption.Load());
  ChooseFolder = [this](const QString &folder) {
    return QFileDialog::getExistingDirectory(this, SFolder.Load(), folder);
  };

  PCOptions = new QTabWidget(this);
  PCOptions->setObjectName(QStringLiteral("PCOptions"));
  // The page pointers are stored while the tabs are added, as Execute later finds its tabs through
  // them. The order of these lines is the order of the tabs.
  PCOptions->addTab(TSDefaults = CreateDefaultsPage(), SDefaults.Load());
  PCOptions->addTab(TSOperator = CreateOperatorPage(), SOperator.Load());
  PCOptions->addTab(TSDatabase = CreateDatabasePage(), SDatabase.Load());
  PCOptions->addTab(TSReports = CreateReportsPage(), SReports.Load());
  PCOptions->addTab(TSMisc = CreateMiscPage(), SMisc.Load());

  auto *buttons = new QDialogButtonBox(this);
  ADBOK = buttons->addButton(SOK.Load(), QDialogButtonBox::AcceptRole);
  ADBOK->setObjectName(QStringLiteral("ADBOK"));
  ADBOK->setDefault(true);
  ADBCancel = buttons->addButton(SCancel.Load(), QDialogButtonBox::RejectRole);
  ADBCancel->setObjectName(QStringLiteral("ADBCancel"));
  ADBApply = buttons->addButton(SApply.Load(), QDialogButtonBox::ApplyRole);
  ADBApply->setObjectName(QStringLiteral("ADBApply"));
  connect(ADBOK, &QPushButton::clicked, this, &TFMasterSettings::accept);
  connect(ADBCancel, &QPushButton::clicked, this, &TFMasterSettings::reject);
  connect(ADBApply, &QPushButton::clicked, this, &TFMasterSettings::ADBApplyExecute);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(PCOptions);
  layout->addWidget(buttons);
  setMinimumSize(fontMetrics().averageCharWidth() * 84, fontMetrics().height() * 32);
}

QWidget *TFMasterSettings::CreateDefaultsPage() {
  QWidget *page = Page("TSDefaults");
  QVBoxLayout *amountsLayout = nullptr;
  QGroupBox *amounts = HintGroup(SAmounts, SAmountsHint, page, amountsLayout);
  TLBPredefinedCardValues = new QListWidget(amounts);
  TLBPredefinedCardValues->setObjectName(QStringLiteral("TLBPredefinedCardValues"));
  // The rows are fixed: AmountRows empty items are made here, and SetAmount later changes just
  // their content. Load and Store address them by row, so none may be added or removed.
  for (int row = 0; row < AmountRows; ++row)
    TLBPredefinedCardValues->addItem(QString());
  ACVEdit = Button("ACVEdit", SEditAmount, amounts);
  ACVDelete = Button("ACVDelete", SDeleteAmount, amounts);
  auto *amountButtons = new QVBoxLayout;
  amountButtons->addWidget(ACVEdit);
  amountButtons->addWidget(ACVDelete);
  amountButtons->addStretch();
  auto *list = new QHBoxLayout;
  list->addWidget(TLBPredefinedCardValues, 1);
  list->addLayout(amountButtons);
  amountsLayout->addLayout(list);

  QVBoxLayout *unitLayout = nullptr;
  QGroupBox *unit = HintGroup(SCardUnit, SCardUnitHint, page, unitLayout);
  CBCardUnit = EditableCombo("CBCardUnit", CardUnitChoices(), unit);
  // The limit comes from the table definition, so that a typed unit fits its column. The
  // definition must keep a column of this name, as the result is used directly.
  CBCardUnit->lineEdit()->setMaxLength(
      ApplicationTable(TableSettings).Column(QStringLiteral("CardUnit"))->Size);
  unitLayout->addWidget(CBCardUnit);

  QVBoxLayout *valueLayout = nullptr;
  QGroupBox *value = HintGroup(SCardValue, SCardValueHint, page, valueLayout);
  CBCardValue = EditableCombo("CBCardValue", CardValueDescriptionChoices(), value);
  CBCardValue->lineEdit()->setMaxLength(
      ApplicationTable(TableSettings).Column(QStringLiteral("CardValueDescription"))->Size);
  valueLayout->addWidget(CBCardValue);
  valueLayout->addWidget(HintLabel(SCardDecimalsHint, value));
  SECardDecimals = new QSpinBox(value);
  SECardDecimals->setObjectName(QStringLiteral("SECardDecimals"));
  // Currency holds amounts to 1/10000, so four decimals show its full precision.
  SECardDecimals->setRange(0, MaxCardDecimals);
  valueLayout->addWidget(SECardDecimals, 0, Qt::AlignLeft);

  auto *layout = new QVBoxLayout(page);
  layout->addWidget(amounts, 1);
  layout->addWidget(unit);
  layout->addWidget(value);

  connect(TLBPredefinedCardValues, &QListWidget::currentRowChanged, this,
          &TFMasterSettings::UpdateAmountButtons);
  // A double click edits as the button does; the click has already made its row the current one.
  connect(TLBPredefinedCardValues, &QListWidget::itemDoubleClicked, this, &TFMasterSettings::ACVEditExecute);
  connect(ACVEdit, &QPushButton::clicked, this, &TFMasterSettings::ACVEditExecute);
  connect(ACVDelete, &QPushButton::clicked, this, &TFMasterSettings::ACVDeleteExecute);
  return page;
}

QWidget *TFMasterSettings::CreateOperatorPage() {
  QWidget *page = Page("TSOperator");
  QVBoxLayout *contactLayout = nullptr;
  QGroupBox *contact = HintGroup(SContact, SContactHint, page, contactLayout);
  ECompany = TableEdit("Company", contact);
  EName = TableEdit("Name", contact);
  MStreet = new QPlainTextEdit(contact);
  MStreet->setObjectName(QStringLiteral("MStreet"));
  MStreet->setTabChangesFocus(true);
  // Three lines of text plus the frame above and below and a little space: with a line spacing of
  // 16 and a frame of 1 that is 48 + 2 + 8 = 58 pixels.
  MStreet->setFixedHeight(MStreet->fontMetrics().lineSpacing() * 3 + 2 * MStreet->frameWidth() + 8);
  EZIPCode = TableEdit("ZIPCode", contact);
  // Replaces the column length set by TableEdit with the five characters of a postal code.
  EZIPCode->setMaxLength(ZIPCodeLength);
  EZIPCode->setFixedWidth(fontMetrics().averageCharWidth() * (ZIPCodeLength + 4));
  ECity = TableEdit("City", contact);
  EPhone = TableEdit("Phone", contact);
  EFax = TableEdit("Fax", contact);
  EMobile = TableEdit("Mobile", contact);
  EEmail = TableEdit("Email", contact);
  auto *zipCity = new QHBoxLayout;
  zipCity->addWidget(EZIPCode);
  zipCity->addWidget(ECity, 1);
  auto *form = new QFormLayout;
  form->addRow(SCompany.Load(), ECompany);
  form->addRow(SName.Load(), EName);
  form->addRow(SStreet.Load(), MStreet);
  form->addRow(SZIPCity.Load(), zipCity);
  form->addRow(SPhone.Load(), EPhone);
  form->addRow(SFax.Load(), EFax);
  form->addRow(SMobile.Load(), EMobile);
  form->addRow(SEmail.Load(), EEmail);
  contactLayout->addLayout(form);

  QVBoxLayout *additionalLayout = nullptr;
  GBAdditional = HintGroup(SAdditional, SAdditionalHint, page, additionalLayout);
  GBAdditional->setObjectName(QStringLiteral("GBAdditional"));
  CBCompanyIDType = EditableCombo("CBCompanyIDType", CompanyIDDescrChoices(), GBAdditional);
  CBCompanyIDType->lineEdit()->setMaxLength(
      ApplicationTable(TableOperatorData).Column(QStringLiteral("CompanyIDDescr"))->Size);
  ECompanyID = TableEdit("CompanyID", GBAdditional);
  BEOperatorNo = new QLineEdit(GBAdditional);
  BEOperatorNo->setObjectName(QStringLiteral("BEOperatorNo"));
  // The number changes through the button's dialog, whose result goes to m_OperatorNo as well;
  // typing here would leave the two apart.
  BEOperatorNo->setReadOnly(true);
  BEOperatorNoButton = new QToolButton(GBAdditional);
  BEOperatorNoButton->setObjectName(QStringLiteral("BEOperatorNoButton"));
  BEOperatorNoButton->setText(QStringLiteral("..."));
  BEOperatorNoButton->setToolTip(SOperatorNoHint.Load());
  SEVAT = new QDoubleSpinBox(GBAdditional);
  SEVAT->setObjectName(QStringLiteral("SEVAT"));
  SEVAT->setRange(0, 100);
  SEVAT->setDecimals(2);
  auto *operatorNo = new QHBoxLayout;
  operatorNo->addWidget(BEOperatorNo);
  operatorNo->addWidget(BEOperatorNoButton);
  auto *additional = new QFormLayout;
  // The combo box takes the place of the label: the operator chooses what the identification is
  // called and enters it beside.
  additional->addRow(CBCompanyIDType, ECompanyID);
  additional->addRow(SOperatorNo.Load(), operatorNo);
  additional->addRow(SVAT.Load(), SEVAT);
  additionalLayout->addLayout(additional);

  auto *layout = new QVBoxLayout(page);
  layout->addWidget(contact);
  layout->addWidget(GBAdditional);
  layout->addStretch();
  connect(BEOperatorNoButton, &QToolButton::clicked, this, &TFMasterSettings::BEOperatorNoButtonClick);
  return page;
}

QWidget *TFMasterSettings::CreateDatabasePage() {
  QWidget *page = Page("TSDatabase");
  QVBoxLayout *settingsLayout = nullptr;
  QGroupBox *settings = HintGroup(SDatabaseSettings, SDatabaseHint, page, settingsLayout);
  EDataBase = new QLineEdit(settings);
  EDataBase->setObjectName(QStringLiteral("EDataBase"));
  EDataBase->setReadOnly(true);
  ADBSettings = Button("ADBSettings", SDatabaseButton, settings);
  auto *row = new QHBoxLayout;
  row->addWidget(EDataBase, 1);
  row->addWidget(ADBSettings);
  settingsLayout->addLayout(row);
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(settings);
  layout->addStretch();
  // The result is not needed: on OK that dialog itself starts the change of database, independent
  // of OK or Cancel here.
  connect(ADBSettings, &QPushButton::clicked, this, [this] { m_DBSettings.exec(); });
  return page;
}

QWidget *TFMasterSettings::CreateReportsPage() {
  QWidget *page = Page("TSReports");
  QVBoxLayout *existingLayout = nullptr;
  QGroupBox *existing = HintGroup(SExistingReports, SExistingReportsHint, page, existingLayout);
  LBReports = new QListWidget(existing);
  LBReports->setObjectName(QStringLiteral("LBReports"));
  AREdit = Button("AREdit", SEditReport, existing);
  ARRestore = Button("ARRestore", SRestoreReport, existing);
  auto *reportButtons = new QVBoxLayout;
  reportButtons->addWidget(AREdit);
  reportButtons->addWidget(ARRestore);
  reportButtons->addStretch();
  auto *list = new QHBoxLayout;
  list->addWidget(LBReports, 1);
  list->addLayout(reportButtons);
  existingLayout->addLayout(list);

  QVBoxLayout *folderLayout = nullptr;
  QGroupBox *folder = HintGroup(SFolder, SFolderHint, page, folderLayout);
  EReportFolder = new QLineEdit(folder);
  EReportFolder->setObjectName(QStringLiteral("EReportFolder"));
  ABSearchReportFolder = Button("ABSearchReportFolder", SBrowse, folder);
  auto *folderRow = new QHBoxLayout;
  folderRow->addWidget(EReportFolder, 1);
  folderRow->addWidget(ABSearchReportFolder);
  folderLayout->addLayout(folderRow);

  auto *settings = new QGroupBox(SReportSettings.Load(), page);
  ACBRPrintHeader = new QCheckBox(SPrintHeader.Load(), settings);
  ACBRPrintHeader->setObjectName(QStringLiteral("ACBRPrintHeader"));
  SERNumberOfReceipts = new QSpinBox(settings);
  SERNumberOfReceipts->setObjectName(QStringLiteral("SERNumberOfReceipts"));
  SERNumberOfReceipts->setRange(0, MaxReceipts);
  CBPrintOutput = new QComboBox(settings);
  CBPrintOutput->setObjectName(QStringLiteral("CBPrintOutput"));
  // The enum value travels as item data, so Load and Store do not depend on the order of the
  // entries.
  CBPrintOutput->addItem(SPreview.Load(), int(poPreview));
  CBPrintOutput->addItem(SPrinter.Load(), int(poPrinter));
  CBPrintOutput->addItem(SPrinterDialog.Load(), int(poDialog));
  auto *settingsLayout = new QGridLayout(settings);
  // The loop below runs to 3, the number of pairs here; a fourth setting needs both changed.
  const std::pair<const TResourceString *, QWidget *> rows[] = {{&SPrintHeaderHint, ACBRPrintHeader},
                                                                {&SReceiptsHint, SERNumberOfReceipts},
                                                                {&SOutputHint, CBPrintOutput}};
  for (int row = 0; row < 3; ++row) {
    settingsLayout->addWidget(HintLabel(*rows[row].first, settings), row, 0);
    settingsLayout->addWidget(rows[row].second, row, 1);
  }
  settingsLayout->setColumnStretch(0, 1);

  auto *layout = new QVBoxLayout(page);
  layout->addWidget(existing, 1);
  layout->addWidget(folder);
  layout->addWidget(settings);
  connect(LBReports, &QListWidget::currentRowChanged, this, &TFMasterSettings::UpdateReportButtons);
  connect(AREdit, &QPushButton::clicked, this, &TFMasterSettings::AREditExecute);
  connect(ARRestore, &QPushButton::clicked, this, &TFMasterSettings::ARRestoreExecute);
  connect(ABSearchReportFolder, &QPushButton::clicked, this, &TFMasterSettings::ABSearchReportFolderClick);
  return page;
}

QWidget *TFMasterSettings::CreateMiscPage() {
  QWidget *page = Page("TSMisc");
  QVBoxLayout *readerLayout = nullptr;
  QGroupBox *reader = HintGroup(SCardReader, SCardReaderHint, page, readerLayout);
  // Left empty here: LoadReaders fills it at each Execute from the card manager's list.
  CBVCardReader = new QComboBox(reader);
  CBVCardReader->setObjectName(QStringLiteral("CBVCardReader"));
  readerLayout->addWidget(CBVCardReader);
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(reader);
  layout->addStretch();
  return page;
}

// --- modes, load and store

int TFMasterSettings::Execute(int mode) {
  // Kept for showEvent, which runs inside exec and sets the focus by it.
  m_Mode = mode;
  const bool all = mode == mmAll;
  // mmAll shows all five pages, mmNewDatabase leaves the operator page alone and mmCardReader the
  // page with the reader. The two conditions after the loop are exclusions, so each of them hides
  // its page in just one mode.
  for (QWidget *page : {TSDefaults, TSDatabase, TSReports})
    PCOptions->setTabVisible(PCOptions->indexOf(page), all);
  PCOptions->setTabVisible(PCOptions->indexOf(TSOperator), mode != mmCardReader);
  PCOptions->setTabVisible(PCOptions->indexOf(TSMisc), mode != mmNewDatabase);
  GBAdditional->setVisible(mode != mmNewDatabase);
  // A new database needs its company data: there is no way around them.
  ADBCancel->setVisible(mode != mmNewDatabase);
  ADBApply->setVisible(mode != mmNewDatabase);
  PCOptions->setCurrentWidget(mode == mmNewDatabase  ? TSOperator
                              : mode == mmCardReader ? TSMisc
                                                     : TSDefaults);
  // Each run starts from the current settings, which drops whatever a cancelled run left in the
  // widgets.
  Load();
  return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TFMasterSettings::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // In these two modes one entry is being asked for, so the cursor starts there; otherwise the
  // focus is left to Qt.
  if (m_Mode == mmNewDatabase)
    ECompany->setFocus();
  else if (m_Mode == mmCardReader)
    CBVCardReader->setFocus();
}

void TFMasterSettings::Load() {
  const TGlobalSettings &settings = GlobalSettings();
  // ShownSettingWord here and StoredSettingWord in Store are a pair: the word shown may differ
  // from the word stored, so the text must pass through both.
  CBCardUnit->setEditText(ShownSettingWord(settings.CardUnit()));
  CBCardValue->setEditText(ShownSettingWord(settings.CardValueDescription()));
  SECardDecimals->setValue(settings.CardDecimals());
  // SetAmount formats with the decimals from the settings, not with the spin box above, so a
  // changed number of decimals shows here only after it is stored and the amounts are set again.
  for (int row = 0; row < AmountRows; ++row)
    SetAmount(row, settings.PredefinedCardValues().GetValue(row).Raw());
  TLBPredefinedCardValues->setCurrentRow(-1);
  // Called explicitly because the row may already have been -1, and Qt then sends no change
  // signal.
  UpdateAmountButtons();

  const TOperatorData &data = settings.Operator();
  ECompany->setText(data.Company());
  EName->setText(data.Name());
  MStreet->setPlainText(data.Street());
  EZIPCode->setText(data.ZIPCode());
  ECity->setText(data.City());
  EPhone->setText(data.Phone());
  EFax->setText(data.Fax());
  EMobile->setText(data.Mobile());
  EEmail->setText(data.Email());
  CBCompanyIDType->setEditText(ShownSettingWord(data.CompanyIDDescr()));
  ECompanyID->setText(data.CompanyID());
  // The decimal separator of the operator's locale, as every amount shown.
  QLocale regional;
  regional.setNumberOptions(QLocale::OmitGroupSeparator);
  SEVAT->setLocale(regional);
  SEVAT->setValue(double(data.VAT()));
  // The member holds the number that Store writes back; the edit field merely shows it.
  m_OperatorNo = data.GetOperatorNo();
  BEOperatorNo->setText(QString::number(m_OperatorNo));

  EDataBase->setText(m_Database.DatabaseName());

  ACBRPrintHeader->setChecked(settings.ReportSettings().PrintHeader);
  SERNumberOfReceipts->setValue(settings.ReportSettings().ReceiptCount);
  // findData answers -1 for a value without an entry; the maximum with 0 then selects the preview,
  // so that Store finds a valid entry.
  CBPrintOutput->setCurrentIndex(std::max(0, CBPrintOutput->findData(int(TreeSettings.PrintOutput))));
  EReportFolder->setText(QDir::toNativeSeparators(TreeSettings.ReportFolder));
  LoadReports();
  LoadReaders();
}

// Lists the report files of the folder, then those of its subfolder Special, sorted by name within
// each. The folder comes from TreeSettings, not from the edit field, so the reports of a newly
// chosen folder appear once it is stored and Load runs again.
void TFMasterSettings::LoadReports() {
  LBReports->clear();
  const QDir folder(TreeSettings.ReportFolder);
  for (const QDir &dir : {folder, QDir(folder.filePath(SpecialFolder))}) {
    for (const QString &file : dir.entryList({ReportMask}, QDir::Files, QDir::Name)) {
      const QString path = dir.filePath(file);
      // A fresh engine for each file, so that nothing of the previous report remains. The report
      // is loaded just for the name in its template.
      TReportEngine report;
      try {
        report.LoadFromFile(path);
      } catch (const EReportError &) {
        // A file that cannot be loaded as a report is left out, and the others are still listed.
        continue;
      }
      // The path may be unknown to the reports, for instance for a file the operator added; such
      // an entry can be edited but not restored.
      const TReport *known = m_Reports ? m_Reports->Reports().Find(path) : nullptr;
      const QString name = ShownReportName(report.Template().Name);
      // The list given as parent takes the item in and owns it. The text pairs the report name
      // with the file name, as in "Name (file.qxr)", since two files may bear the same report
      // name.
      auto *item = new QListWidgetItem(name + QStringLiteral(" (") + file + QLatin1Char(')'), LBReports);
      item->setData(ReportFileRole, path);
      item->setData(ReportEmbeddedRole, known && known->IsEmbedded());
    }
  }
  UpdateReportButtons();
}

void TFMasterSettings::LoadReaders() {
  CBVCardReader->clear();
  TQXCardManager *manager = CardManager();
  TCardReaderList *readers = manager ? manager->ReaderList() : nullptr;
  if (!readers)
    return;
  // Without an active reader there is no name to match. Qt then leaves the combo box on its first
  // entry, and StoreReader takes that one.
  const QString current = manager->ReaderActive() ? manager->ReaderName() : QString();
  for (int i = 0; i < readers->Count(); ++i) {
    // The item data is the index in the reader list, by which StoreReader finds the reader again.
    CBVCardReader->addItem(readers->Items(i)->DisplayName(), i);
    if (readers->Items(i)->GetName() == current)
      CBVCardReader->setCurrentIndex(CBVCardReader->count() - 1);
  }
}

void TFMasterSettings::Store() {
  TGlobalSettings &settings = GlobalSettings();
  settings.SetCardUnit(StoredSettingWord(CBCardUnit->currentText()));
  settings.SetCardValueDescription(StoredSettingWord(CBCardValue->currentText()));
  settings.SetCardDecimals(SECardDecimals->value());
  // The amounts come from the item data, not from the text shown, so neither "-" nor rounding to
  // the shown decimals can alter them.
  for (int row = 0; row < AmountRows; ++row)
    settings.PredefinedCardValues().SetValue(
        row, Currency::FromRaw(TLBPredefinedCardValues->item(row)->data(AmountRole).toLongLong()));

  TOperatorData &data = settings.Operator();
  data.SetCompany(ECompany->text());
  data.SetName(EName->text());
  data.SetStreet(MStreet->toPlainText());
  data.SetZIPCode(EZIPCode->text());
  data.SetCity(ECity->text());
  data.SetPhone(EPhone->text());
  data.SetFax(EFax->text());
  data.SetMobile(EMobile->text());
  data.SetEmail(EEmail->text());
  data.SetCompanyIDDescr(StoredSettingWord(CBCompanyIDType->currentText()));
  data.SetCompanyID(ECompanyID->text());
  data.SetVAT(float(SEVAT->value()));
  data.SetOperatorNo(m_OperatorNo);

  settings.ReportSettings().PrintHeader = ACBRPrintHeader->isChecked();
  settings.ReportSettings().ReceiptCount = SERNumberOfReceipts->value();
  TreeSettings.PrintOutput = TPrintOutput(CBPrintOutput->currentData().toInt());
  TreeSettings.ReportFolder = QDir::fromNativeSeparators(EReportFolder->text().trimmed());
  // While the page is hidden, the operator had no choice of reader, so the reader stays as it is.
  if (PCOptions->isTabVisible(PCOptions->indexOf(TSMisc)))
    StoreReader();
}

void TFMasterSettings::StoreReader() {
  TQXCardManager *manager = CardManager();
  TCardReaderList *readers = manager ? manager->ReaderList() : nullptr;
  // An empty combo box has no valid data and gives -1; toInt alone would give 0, the first reader.
  const int index = CBVCardReader->currentData().isValid() ? CBVCardReader->currentData().toInt() : -1;
  // The list is fetched anew, so the index from LoadReaders is checked against its present length.
  if (!readers || index < 0 || index >= readers->Count())
    return;
  TCardReaderItem *chosen = readers->Items(index);
  // The reader in use is not selected a second time, so OK without a change of reader leaves it
  // untouched.
  if (manager->ReaderActive() && chosen->GetName() == manager->ReaderName())
    return;
  manager->SelectReaderBySettings(chosen->GetReaderSettings());
}

void TFMasterSettings::accept() {
  // Before the base class closes the dialog, so that Execute returns mrOk with the settings
  // already updated.
  Store();
  QDialog::accept();
}

void TFMasterSettings::ADBApplyExecute() {
  Store();
  // OnApply is optional; it runs after Store and so sees the new settings while the dialog stays
  // open.
  if (OnApply)
    OnApply();
}

// --- amounts

void TFMasterSettings::SetAmount(int row, qint64 raw) {
  const Currency amount = Currency::FromRaw(raw);
  // A zero amount stands for an unused row and is shown as "-". Row 0 with zero reads tab, "1",
  // tab, "-": rows count from 0 inside and from 1 on the screen.
  const QString text = amount == Currency()
                           ? QStringLiteral("-")
                           : FormatDisplayValue(TDM::ValueDisplayFormat(GlobalSettings().CardDecimals()),
                                                amount, RegionalFormatSettings());
  QListWidgetItem *item = TLBPredefinedCardValues->item(row);
  item->setText(Format("\t%d\t%s", {row + 1, text}));
  item->setData(AmountRole, raw);
}

void TFMasterSettings::UpdateAmountButtons() {
  const bool selected = TLBPredefinedCardValues->currentRow() >= 0;
  ACVEdit->setEnabled(selected);
  ACVDelete->setEnabled(selected);
}

void TFMasterSettings::ACVEditExecute() {
  const int row = TLBPredefinedCardValues->currentRow();
  // The button is disabled without a row, but the handler checks again because the double click
  // does not pass through the button.
  if (row < 0)
    return;
  Currency amount = Currency::FromRaw(TLBPredefinedCardValues->item(row)->data(AmountRole).toLongLong());
  TFVorlanValue dialog(this);
  // Execute changes the local copy; the row takes it over only on OK, and the settings only with
  // Store.
  if (dialog.Execute(amount, false, GlobalSettings().CardDecimals()) == mrOk)
    SetAmount(row, amount.Raw());
}

void TFMasterSettings::ACVDeleteExecute() {
  const int row = TLBPredefinedCardValues->currentRow();
  // Without a row the || ends the test before the question is asked. An answer other than Yes
  // leaves the amount.
  if (row < 0 ||
      ShowOperatorMessage(SConfirmDeleteAmount.Load(), mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
    return;
  // Deleting means zero: the row stays in place, and the amounts below it do not move up.
  SetAmount(row, 0);
}

// --- reports

void TFMasterSettings::UpdateReportButtons() {
  QListWidgetItem *item = LBReports->currentItem();
  AREdit->setEnabled(item && m_Reports);
  // Restoring needs an embedded report, which LoadReports has marked in the item.
  ARRestore->setEnabled(item && m_Reports && item->data(ReportEmbeddedRole).toBool());
}

void TFMasterSettings::AREditExecute() {
  QListWidgetItem *item = LBReports->currentItem();
  if (!item || !m_Reports)
    return;
  // The file is loaded into the object that DesignReport then works with, so the designer opens
  // only after a successful load.
  if (m_Reports->LoadReport(m_Reports->Report(), item->data(ReportFileRole).toString()))
    m_Reports->DesignReport(this);
}

void TFMasterSettings::ARRestoreExecute() {
  QListWidgetItem *item = LBReports->currentItem();
  if (!item || !m_Reports)
    return;
  // Looked up anew instead of relying on the flag in the item, which dates from the last
  // LoadReports.
  const TReport *report = m_Reports->Reports().Find(item->data(ReportFileRole).toString());
  if (!report || !report->IsEmbedded()) {
    ShowOperatorMessage(SReportNotRestorable.Load(), mtInformation);
    return;
  }
  if (m_Reports->RestoreReportFiles(false, report->BinaryFile()))
    ShowOperatorMessage(SReportRestored.Load(), mtInformation);
}

void TFMasterSettings::ABSearchReportFolderClick() {
  // Qt paths use "/" while the field shows the separators of the platform, so the text is
  // converted on the way in and out. The choice reaches TreeSettings only with Store.
  const QString chosen = ChooseFolder(QDir::fromNativeSeparators(EReportFolder->text()));
  if (!chosen.isEmpty())
    EReportFolder->setText(QDir::toNativeSeparators(chosen));
}

// --- operator number

void TFMasterSettings::BEOperatorNoButtonClick() {
  // The dialog works on a copy, so cancelling leaves m_OperatorNo and the field as they were. On
  // OK both change together, and Store later passes the member to the operator data.
  quint16 number = m_OperatorNo;
  TFOperatorNo dialog(this);
  if (dialog.Execute(number) != mrOk)
    return;
  m_OperatorNo = number;
  BEOperatorNo->setText(QString::number(number));
}
