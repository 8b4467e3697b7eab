/*
 * Edits a template's text beside a live preview, working on the engine it is given. A change to
 * the text marks it modified and restarts a timer; when that runs out, the text is loaded into the
 * engine, prepared and painted, or the fault is shown in the status line. Saving checks the text,
 * hands it to the save function and makes it the new original. Previews leave the edited text in
 * the engine, so leaving without saving loads the original back.
 */
#include "platform/reportengine/ui/ReportDesigner.h"

#include "platform/reportengine/ReportError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The timer starts again with every change, so the preview runs once typing has paused this long,
// not per keystroke.
constexpr int kPreviewDelayMs = 600;

// The expression language's own functions; their texts are translated when shown.
struct TBuiltInFunction {
  const char *Name;
  const char *Category;
  const char *Help;
};

// Only feeds the help tree; an entry here defines no function. The context in QT_TRANSLATE_NOOP
// must match the one in Translated, or the lookup finds no translation.
const TBuiltInFunction kBuiltInFunctions[] = {
    {"FORMATFLOAT", QT_TRANSLATE_NOOP("ReportDesigner", "Zeichenkette"),
     QT_TRANSLATE_NOOP("ReportDesigner",
                       "FORMATFLOAT(<Format>, <Zahl>)\r\nFormatiert <Zahl> nach <Format>, z.B. '#,##0.00'.")},
    {"FORMATDATETIME", QT_TRANSLATE_NOOP("ReportDesigner", "Datum und Zeit"),
     QT_TRANSLATE_NOOP(
         "ReportDesigner",
         "FORMATDATETIME(<Format>, <Datum>)\r\nFormatiert <Datum> nach <Format>, z.B. 'dd.mm.yyyy hh:nn'.")},
    {"IIF", QT_TRANSLATE_NOOP("ReportDesigner", "Sonstige"),
     QT_TRANSLATE_NOOP(
         "ReportDesigner",
         "IIF(<Bedingung>, <Dann>, <Sonst>)\r\nErgibt <Dann>, wenn <Bedingung> zutrifft, sonst <Sonst>.")},
    {"SUM", QT_TRANSLATE_NOOP("ReportDesigner", "Summen"),
     QT_TRANSLATE_NOOP("ReportDesigner",
                       "SUM(<Ausdruck>)\r\nSumme von <Ausdruck> über die bisher gedruckten Datenzeilen.")},
    {"COUNT", QT_TRANSLATE_NOOP("ReportDesigner", "Summen"),
     QT_TRANSLATE_NOOP("ReportDesigner", "COUNT()\r\nAnzahl der bisher gedruckten Datenzeilen.")},
};

QString Translated(const char *text) {
  return QCoreApplication::translate("ReportDesigner", text);
}

} // namespace

TReportDesigner::TReportDesigner(TReportEngine &engine, TReportSaveFunction save, QWidget *parent)
    : QDialog(parent), m_Engine(engine), m_Save(std::move(save)), m_OriginalText(engine.TemplateText()),
      m_OriginalFile(engine.FileName()), m_Printer(QPrinter::HighResolution) {
  setObjectName(QStringLiteral("FReportDesigner"));
  setWindowTitle(QCoreApplication::translate("ReportDesigner", "Berichtsdesigner - %1").arg(m_OriginalFile));
  setWindowFlag(Qt::WindowMaximizeButtonHint);

  m_Editor = new QPlainTextEdit(this);
  m_Editor->setObjectName(QStringLiteral("MTemplate"));
  m_Editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Filled before textChanged is connected below, so opening the dialog doesn't count as a change.
  m_Editor->setPlainText(QString::fromUtf8(m_OriginalText));
  m_Status = new QLabel(this);
  m_Status->setObjectName(QStringLiteral("LStatus"));
  m_Status->setWordWrap(true);
  m_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

  m_Help = new QTreeWidget(this);
  m_Help->setObjectName(QStringLiteral("TVNames"));
  m_Help->setHeaderLabels({QStringLiteral("Datenquellen und Funktionen")});
  m_Help->header()->setStretchLastSection(true);

  // Puts the origin at the corner of the paper, from which TReportPageSetup counts its margins;
  // otherwise the printer's own margins would shift the page.
  m_Printer.setFullPage(true);
  m_Preview = new QPrintPreviewWidget(&m_Printer, this);
  m_Preview->setObjectName(QStringLiteral("PVPreview"));
  connect(m_Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
    // Runs while the preview widget repaints. An exception must not pass through Qt's signal code,
    // so it ends here as a status text.
    try {
      m_Engine.Print(*printer);
    } catch (const EReportError &error) {
      ShowStatus(error.Message(), true);
    }
  });

  auto *left = new QWidget(this);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto *editorSplit = new QSplitter(Qt::Vertical, left);
  editorSplit->addWidget(m_Editor);
  editorSplit->addWidget(m_Help);
  editorSplit->setStretchFactor(0, 3);
  editorSplit->setStretchFactor(1, 1);
  leftLayout->addWidget(editorSplit);
  leftLayout->addWidget(m_Status);

  auto *split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(m_Preview);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);

  auto *buttons = new QDialogButtonBox(this);
  QPushButton *saveButton = buttons->addButton(QStringLiteral("&Speichern"), QDialogButtonBox::AcceptRole);
  saveButton->setObjectName(QStringLiteral("BSave"));
  saveButton->setShortcut(QKeySequence::Save);
  QPushButton *closeButton = buttons->addButton(QStringLiteral("S&chliessen"), QDialogButtonBox::RejectRole);
  closeButton->setObjectName(QStringLiteral("BClose"));
  // Only the click is connected, not the box's accepted signal, so saving leaves the dialog open.
  connect(saveButton, &QPushButton::clicked, this, [this] { Save(); });
  connect(closeButton, &QPushButton::clicked, this, &TReportDesigner::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addWidget(buttons);

  m_Timer = new QTimer(this);
  m_Timer->setSingleShot(true);
  m_Timer->setInterval(kPreviewDelayMs);
  connect(m_Timer, &QTimer::timeout, this, &TReportDesigner::UpdatePreview);
  connect(m_Editor, &QPlainTextEdit::textChanged, this, [this] {
    m_Modified = true;
    m_Timer->start();
  });

  resize(1200, 800);
  FillHelp();
  // Uses the timer, the status label and the preview, so it must come after all of them exist.
  UpdatePreview();
}

TReportDesigner::~TReportDesigner() {
  // Closing without saving gives the engine its saved template back.
  if (m_Modified && !m_OriginalText.isEmpty()) {
    // m_Modified is still set when the dialog is destroyed without ConfirmClose having settled the
    // changes. An exception leaving a destructor would end the program, hence the catch.
    try {
      m_Engine.LoadFromText(m_OriginalText, m_OriginalFile);
    } catch (const EReportError &) {
      // The original text was loaded before; nothing else can fail here.
    }
  }
}

QString TReportDesigner::Text() const {
  return m_Editor->toPlainText();
}

void TReportDesigner::SetText(const QString &text) {
  // Counts as an edit: textChanged sets m_Modified and starts the preview timer. setPlainText also
  // clears the undo history.
  m_Editor->setPlainText(text);
}

QString TReportDesigner::Status() const {
  return m_Status->text();
}

void TReportDesigner::ShowStatus(const QString &text, bool fault) {
  m_Status->setText(text);
  // An empty style sheet takes back the red of an earlier fault.
  m_Status->setStyleSheet(fault ? QStringLiteral("color: #b00000;") : QString());
}

void TReportDesigner::UpdatePreview() {
  // Save calls this directly; a timer still pending would run the preview again and overwrite the
  // status text.
  m_Timer->stop();
  try {
    m_Engine.LoadFromText(Text().toUtf8(), m_OriginalFile);
    const int pages = m_Engine.Prepare();
    ShowStatus(pages == 1 ? QCoreApplication::translate("ReportDesigner", "1 Seite")
                          : QCoreApplication::translate("ReportDesigner", "%1 Seiten").arg(pages),
               false);
  } catch (const EReportError &error) {
    ShowStatus(error.Message(), true);
    // Leaves the pages painted last on display while the text has a fault.
    return;
  }
  m_Preview->updatePreview();
}

bool TReportDesigner::Save() {
  const QByteArray text = Text().toUtf8();
  try {
    // Called only for its exception: a faulty text doesn't reach m_Save.
    ParseReportTemplate(text);
    m_Save(m_OriginalFile, text);
  } catch (const EReportError &error) {
    ShowStatus(QCoreApplication::translate("ReportDesigner", "Der Bericht wurde nicht gespeichert. %1")
                   .arg(error.Message()),
               true);
    return false;
  }
  // Reached only when m_Save didn't throw. Until then the old original stays the one to go back
  // to, and closing still asks about the changes.
  m_OriginalText = text;
  m_Modified = false;
  UpdatePreview();
  // Must follow UpdatePreview, which would otherwise replace this message with the page count.
  ShowStatus(QCoreApplication::translate("ReportDesigner", "Gespeichert: %1").arg(m_OriginalFile), false);
  return true;
}

bool TReportDesigner::ConfirmClose() {
  if (!m_Modified)
    return true;
  const auto answer = QMessageBox::question(
      this, QCoreApplication::translate("ReportDesigner", "Bestätigung"),
      QCoreApplication::translate("ReportDesigner",
                                  "Der Bericht %1 wurde geändert. Sollen die Änderungen gespeichert werden?")
          .arg(m_OriginalFile),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel)
    return false;
  // A failed save returns false, so the dialog stays open with the error showing and the edited
  // text is kept.
  if (answer == QMessageBox::Yes)
    return Save();
  // Cleared because the engine gets its original back right here, so the destructor needn't load
  // it again.
  m_Modified = false;
  if (!m_OriginalText.isEmpty())
    m_Engine.LoadFromText(m_OriginalText, m_OriginalFile);
  return true;
}

// The window's own close button arrives here, Escape and the dialog's close button in reject. Both
// go through ConfirmClose, and a refusal keeps the dialog open.
void TReportDesigner::closeEvent(QCloseEvent *event) {
  if (ConfirmClose())
    event->accept();
  else
    event->ignore();
}

void TReportDesigner::reject() {
  if (ConfirmClose())
    QDialog::reject();
}

void TReportDesigner::FillHelp() {
  auto *dataSets = new QTreeWidgetItem(m_Help, {QStringLiteral("Datenquellen")});
  for (const QString &name : m_Engine.DataSetNames()) {
    auto *item = new QTreeWidgetItem(dataSets, {name});
    const std::shared_ptr<TReportDataSet> dataSet = m_Engine.DataSet(name);
    try {
      // Opened just to read the field names. A data set that fails to open keeps its entry, with
      // the reason as its tooltip.
      dataSet->Open();
      // Shown the way expressions name a field, such as Ladungen."Nummer". Passing both names to
      // one arg call fills the places together, so a "%2" inside a data set's name is left alone.
      for (const QString &field : dataSet->FieldNames())
        new QTreeWidgetItem(item, {QStringLiteral("%1.\"%2\"").arg(name, field)});
      dataSet->Close();
    } catch (const EReportError &error) {
      item->setToolTip(0, error.Message());
    }
  }
  auto *functions = new QTreeWidgetItem(m_Help, {QStringLiteral("Funktionen")});
  const auto add = [&](const TReportFunctionInfo &info) {
    auto *item = new QTreeWidgetItem(functions, {info.Name});
    item->setToolTip(0, QString(info.Category + QStringLiteral("\n") + info.Help)
                            .replace(QLatin1String("\r\n"), QLatin1String("\n")));
  };
  for (const TBuiltInFunction &function : kBuiltInFunctions)
    add({QString::fromLatin1(function.Name), Translated(function.Category), Translated(function.Help)});
  for (const auto &library : m_Engine.FunctionLibraries())
    for (const TReportFunctionInfo &info : library->Functions())
      add(info);
  auto *variables = new QTreeWidgetItem(m_Help, {QStringLiteral("Variablen")});
  for (const char *name : {"PAGE#", "TOTALPAGES", "DATE", "TIME"})
    new QTreeWidgetItem(variables, {QString::fromLatin1(name)});
  dataSets->setExpanded(true);
}
