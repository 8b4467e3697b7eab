/*
 * Keeps the report files in step with the templates in the binary, feeds the reports with data,
 * and sends them out. The constructor creates three data sets that all reports share; SetUpReport
 * attaches them to a report object, and SendReport rebinds them to the current connection,
 * prepares the report, passes it to Output and closes them again. PrintReceipt and DesignReport
 * work on the one m_Report, so a template loaded by either stays there for the next caller. A
 * statement must be set on a data set before the report is prepared.
 */
#include "app/reports/DMReports.h"

#include "app/controller/StatusText.h"
#include "app/database/CodeTables.h"
#include "app/database/DataBaseMessages.h"
#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "embedded/ReadReceiptTemplate.h"
#include "embedded/ReadVorlansValueCardTemplate.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXSaveFile.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"
#include "platform/reportengine/ReportError.h"
#include "platform/reportengine/ui/ReportDesigner.h"
#include "platform/reportengine/ui/ReportPrinting.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

QX_RESOURCESTRING(SPhoneCaption, "DMReports", "Phone");
QX_RESOURCESTRING(SFaxCaption, "DMReports", "Fax");
QX_RESOURCESTRING(SMobileCaption, "DMReports", "Mobile");
QX_RESOURCESTRING(SEmailCaption, "DMReports", "Email");
QX_RESOURCESTRING(SReceiptCaption, "DMReports", "Quittung");
QX_RESOURCESTRING(SReceiptFor, "DMReports", "für");
QX_RESOURCESTRING(SReferenceCaption, "DMReports", "Referenz");
QX_RESOURCESTRING(SVorlanCaption, "DMReports", "Ladung vom");
// An expression, not plain text: a translation may change the words but must keep the bracketed
// parts. The data set in it is the one registered under kOperatorData.
QX_RESOURCESTRING(SVATInfo, "DMReports",
                  "'inkl.' + [FORMATFLOAT('0.00', [DMDB.TOperatorData.\"VAT\"])] + '% MWSt'");
QX_RESOURCESTRING(SCopyCaption, "DMReports", "Kopie");
QX_RESOURCESTRING(SPageOfPages, "DMReports",
                  "'Seite ' + [FORMATFLOAT('0', [PAGE#])] + ' von ' + [FORMATFLOAT('0', [TOTALPAGES])]");
QX_RESOURCESTRING(SVorlansCaption, "DMReports", "Ladungen Wertkarten");
QX_RESOURCESTRING(SSummary, "DMReports", "Total");
QX_RESOURCESTRING(SCreatedCaption, "DMReports", "Erstellt am");
QX_RESOURCESTRING(SLoadCaption, "DMReports", "Ladung");
QX_RESOURCESTRING(SClearingCaption, "DMReports", "Löschung");
QX_RESOURCESTRING(SUndecidedCaption, "DMReports", "ungeklärt");

QX_RESOURCESTRING(
    SReportNotLoaded, "DMReports",
    "Die Berichtsdatei %s konnte nicht geladen werden! Stellen Sie den Bericht unter Optionen / "
    "Berichte wieder her.");
QX_RESOURCESTRING(
    SReportNotFound, "DMReports",
    "Die Berichtsdatei %s konnte nicht gefunden werden! Überprüfen Sie die Pfadeinstellung untern "
    "Optionen / Berichte.");
QX_RESOURCESTRING(SReportNotWritten, "DMReports",
                  "Die Berichtsdatei %0:s konnte nicht geschrieben werden: %1:s");
QX_RESOURCESTRING(SPreparingReport, "DMReports", "Bericht wird erstellt...");
QX_RESOURCESTRING(SFolderNotMade, "DMReports", "Der Ordner %s kann nicht angelegt werden.");

const QString kSpecialFolder = QStringLiteral("Special");
const QString kObsoleteReport = QStringLiteral("FR_VorlansValueCard.frf");
// These three are the names under which SetUpReport registers the data sets. SendReport also uses
// kLadungen to ask a report which fields it names, so registration and question must share one
// spelling.
const QString kQuittung = QStringLiteral("Quittung");
const QString kLadungen = QStringLiteral("Ladungen");
const QString kOperatorData = QStringLiteral("DMDB.TOperatorData");

void RegisterUserVariables() {
  const std::pair<const char *, TResourceString> resources[] = {
      {"PhoneCaption", SPhoneCaption},
      {"FaxCaption", SFaxCaption},
      {"MobileCaption", SMobileCaption},
      {"EmailCaption", SEmailCaption},
      {"ReceiptCaption", SReceiptCaption},
      {"ReceiptFor", SReceiptFor},
      {"ReferenceCaption", SReferenceCaption},
      {"VorlanCaption", SVorlanCaption},
      {"VATInfo", SVATInfo},
      {"CopyCaption", SCopyCaption},
      {"PageOfPages", SPageOfPages},
      {"VorlansCaption", SVorlansCaption},
      {"Summary", SSummary},
      {"CreatedCaption", SCreatedCaption},
      {"LoadCaption", SLoadCaption},
      {"ClearingCaption", SClearingCaption},
      {"UndecidedCaption", SUndecidedCaption},
  };
  for (const auto &[name, text] : resources)
    FRUserVariables().AddResource(QString::fromLatin1(name), text);
}

// The operator record as the reports show it: a label that the options offer
// in the current language.
class TShownOperatorData : public TReportDataSet {
public:
  explicit TShownOperatorData(std::shared_ptr<TReportDataSet> data) : m_Data(std::move(data)) {}

  void Open() override { m_Data->Open(); }
  void Close() override { m_Data->Close(); }
  bool Eof() const override { return m_Data->Eof(); }
  void Next() override { m_Data->Next(); }
  bool HasField(const QString &field) const override { return m_Data->HasField(field); }
  QVariant FieldValue(const QString &field) const override {
    const QVariant value = m_Data->FieldValue(field);
    // Nulls and all other fields pass through unchanged. The name is compared without case, in
    // line with the field lookup of the data set beneath.
    if (value.isNull() || field.compare(QLatin1String("CompanyIDDescr"), Qt::CaseInsensitive) != 0)
      return value;
    return ShownSettingWord(value.toString());
  }
  QStringList FieldNames() const override { return m_Data->FieldNames(); }

private:
  std::shared_ptr<TReportDataSet> m_Data;
};

// The dialog alone can answer false here. A preview counts as gone out as soon as PreviewReport
// returns, and callers such as PrintReceipt act on that.
bool DefaultOutput(TReportEngine &report, TReportOutputKind kind) {
  QWidget *parent = QApplication::activeWindow();
  switch (kind) {
  case TReportOutputKind::Preview:
    PreviewReport(report, parent);
    return true;
  case TReportOutputKind::Printer:
    PrintReport(report);
    return true;
  case TReportOutputKind::Dialog:
    return PrintReportWithDialog(report, parent);
  }
  return false;
}

// The name the template in the binary file gives; the file name when it has none.
QString EmbeddedReportName(TQXBinaryFile &file) {
  // The template is unpacked into memory because its name is needed before any file is written:
  // LoadReports builds the list first and restores the files afterwards. A template that cannot be
  // parsed is logged and listed under its file name, so the other reports still appear.
  QByteArray text;
  QBuffer buffer(&text);
  buffer.open(QIODevice::WriteOnly);
  try {
    file.SaveToStream(buffer);
    return ShownReportName(ParseReportTemplate(text).Name);
  } catch (const std::exception &error) {
    GeneralLogger()->SendError(
        QStringLiteral("Bericht %1: %2").arg(file.SourceFile(), QString::fromUtf8(error.what())));
    return QFileInfo(file.SourceFile()).fileName();
  }
}

void ShowError(const QString &text) {
  ShowOperatorMessage(text, mtError, {mbOK}, mbOK);
}

} // namespace

QString ShownReportName(const QString &templateName) {
  // The template's name is itself the translation key; Qt returns the key when it has no
  // translation, so an unknown name is shown as it stands.
  return QCoreApplication::translate("Reports", templateName.toUtf8().constData());
}

TReport *TReportList::GetReport(int Index) const {
  return Index >= 0 && Index < Count() ? m_Reports[size_t(Index)].get() : nullptr;
}

TReport *TReportList::Find(const QString &FileName) const {
  // Comparing QFileInfo objects and not strings lets two spellings of the same path match.
  for (const auto &report : m_Reports)
    if (QFileInfo(report->FileName()) == QFileInfo(FileName))
      return report.get();
  return nullptr;
}

void TReportList::Add(std::unique_ptr<TReport> Report) {
  m_Reports.push_back(std::move(Report));
}

TReportRangeFilter &ReportRangeFilter() {
  // Created at the first call, so "today" is the day of that call. Callers share this one object,
  // and a change made through the reference lasts until the program ends.
  static TReportRangeFilter filter{false, QDate::currentDate(), QDate::currentDate()};
  return filter;
}

TReportFormatSettings ReportFormatSettings() {
  const TFormatSettings regional = RegionalFormatSettings();
  return {regional.DecimalSeparator, regional.ThousandSeparator};
}

TDMR::TDMR(TReportModuleLinks Links) : Output(DefaultOutput), m_Links(std::move(Links)) {
  ReadReceiptTemplate(m_BFReceipt);
  ReadVorlansValueCardTemplate(m_BFVorlansValueCard);
  m_Functions = std::make_shared<TQXFunctionLibrary>();
  const QSqlDatabase connection = m_Links.DataConnection();
  const TReportQuery operatorData = OperatorDataQuery();
  m_QQuittung =
      std::make_shared<TDBReportDataSet>(connection, QString(), QVariantList(), CardActionDateTimeFields());
  m_QLadungen =
      std::make_shared<TDBReportDataSet>(connection, QString(), QVariantList(), CardActionDateTimeFields());
  m_OperatorData = std::make_shared<TDBReportDataSet>(connection, operatorData.SQL, operatorData.Values);
  // -1 stands for "no receipt chosen yet". DesignReport recognises this state by a first bound
  // value of 0 or less, so the receipt query has to bind the key first.
  const TReportQuery quittung = QuittungQuery(-1);
  m_QQuittung->SetSQL(quittung.SQL, quittung.Values);
  SetLadungen(ReportRangeFilter(), std::nullopt);
  RegisterUserVariables();
  // Comes last because it binds and attaches the data sets, which must exist by then.
  SetUpReport(m_Report);
}

TDMR::~TDMR() = default;

QString TDMR::ReportFileName(const TQXBinaryFile &File) const {
  QString folder = m_Links.ReportFolder();
  if (IsSpecial(File))
    folder = QDir(folder).filePath(kSpecialFolder);
  // The folder part of the source name is dropped. With the report folder "/r", a receipt source
  // "forms/A.frf" becomes "/r/Special/A.frf", and the same source for the other template would
  // become "/r/A.frf".
  return QDir(folder).filePath(QFileInfo(File.SourceFile()).fileName());
}

QString TDMR::ReceiptFileName() const {
  return ReportFileName(m_BFReceipt);
}

void TDMR::SetUpReport(TReportEngine &Report) {
  BindData();
  Report.SetDataSet(kQuittung, m_QQuittung);
  Report.SetDataSet(kLadungen, m_QLadungen);
  Report.SetDataSet(kOperatorData, std::make_shared<TShownOperatorData>(m_OperatorData));
  // DesignReport calls this again on m_Report, which the constructor has already set up; the test
  // keeps the library from being added twice.
  if (Report.FunctionLibraries().empty())
    Report.AddFunctionLibrary(m_Functions);
  Report.SetFormatSettings(ReportFormatSettings());
  Report.OnGetValue = [](const QString &name, QVariant &value, TReportEvaluator &evaluator) {
    return FRUserVariables().GetValue(name, value, evaluator);
  };
  // Captures the module, so a report set up here must not evaluate these names after the module is
  // gone. Returning false marks a name as not handled here.
  Report.OnUserFunction = [this](const QString &name, const TReportArguments &, QVariant &value) {
    if (name.compare(QLatin1String("CardID"), Qt::CaseInsensitive) == 0) {
      value = SelectedCardID();
      return true;
    }
    if (name.compare(QLatin1String("UserID"), Qt::CaseInsensitive) == 0) {
      value = m_Links.UserID ? m_Links.UserID() : 0;
      return true;
    }
    return false;
  };
}

void TDMR::BindData() {
  const QSqlDatabase connection = m_Links.DataConnection();
  // SetConnection closes the data set, so this must not run while a report is still reading rows.
  // The statements stay in place.
  for (const auto &dataSet : {m_QQuittung, m_QLadungen, m_OperatorData})
    dataSet->SetConnection(connection);
}

void TDMR::LoadReports() {
  // Replacing the list destroys the old TReport objects; pointers obtained from GetReport or Find
  // before this call are no longer valid.
  m_Reports = TReportList();
  for (TQXBinaryFile *file : BinaryFiles())
    m_Reports.Add(std::make_unique<TReport>(EmbeddedReportName(*file), ReportFileName(*file), file));
  RestoreReportFiles(false);
}

bool TDMR::RestoreReportFiles(bool Force, const TQXBinaryFile *Except) {
  bool written = true;
  for (TQXBinaryFile *file : BinaryFiles()) {
    const QString fileName = ReportFileName(*file);
    const QFileInfo info(fileName);
    // Both times are brought to file-date form before they are compared, and equal dates count as
    // current, so a file as old as its template is left alone.
    const bool current = info.exists() && DateTimeToFileDate(FromQDateTime(info.lastModified())) >=
                                              file->FileVersionAsFileAge();
    if (!Force && current && file != Except)
      continue;
    // The error is caught inside the loop: a file that cannot be written is reported, and the next
    // one is still tried.
    try {
      if (!QDir().mkpath(info.absolutePath()))
        throw EQXException(Format(SFolderNotMade.Load(), {info.absolutePath()}));
      file->SaveToFile(fileName);
    } catch (const Exception &error) {
      ShowError(Format(SReportNotWritten.Load(), {fileName, error.Message()}));
      written = false;
    }
  }
  QFile::remove(QDir(m_Links.ReportFolder()).filePath(kObsoleteReport));
  return written;
}

bool TDMR::LoadReport(TReportEngine &Report, const QString &FileName) {
  try {
    Report.LoadFromFile(FileName);
    return true;
  } catch (const EReportError &error) {
    // The log gets the technical reason, the operator a hint on what to do. Which hint is decided
    // by whether the file exists after the failed load.
    GeneralLogger()->SendError(error.Message());
    ShowError(
        Format(QFileInfo::exists(FileName) ? SReportNotLoaded.Load() : SReportNotFound.Load(), {FileName}));
    return false;
  }
}

bool TDMR::OutputReport(TReportEngine &Report, bool Preview) {
  return SendReport(Report, Preview) == TSent::Out;
}

TDMR::TSent TDMR::SendReport(TReportEngine &Report, bool Preview) {
  // Every data set ends with the output, also when it failed: rows a server
  // still sends keep its connection from anything else.
  const auto closed = qScopeGuard([this] {
    // Besides closing the set, this puts back the statement with all fields. Without it the
    // designer would be offered just the fields of the report sent last.
    SelectLadungen({});
    m_QQuittung->Close();
    m_OperatorData->Close();
  });
  try {
    {
      TStatusText status(SPreparingReport.Load());
      // Order matters: the connection is bound and the statement narrowed to the report's fields
      // before Prepare reads the rows. The block around it ends the status text before any preview
      // or dialog opens.
      BindData();
      SelectLadungen(Report.FieldsNamed(kLadungen));
      Report.SetFormatSettings(ReportFormatSettings());
      Report.Prepare();
    }
    TReportOutputKind kind = TReportOutputKind::Preview;
    if (!Preview) {
      // Without a PrintOutput link the printer is used. A setting other than poPrinter and
      // poDialog leaves the kind at Preview, even though the caller did not ask for one.
      const TPrintOutput output = m_Links.PrintOutput ? m_Links.PrintOutput() : poPrinter;
      if (output == poPrinter)
        kind = TReportOutputKind::Printer;
      else if (output == poDialog)
        kind = TReportOutputKind::Dialog;
    }
    return Output(Report, kind) ? TSent::Out : TSent::Cancelled;
  } catch (const EReportError &error) {
    ShowError(error.Message());
    return TSent::Failed;
  }
}

void TDMR::PrintReceipt(int CardActionPK, bool Preview) {
  if (!LoadReport(m_Report, ReceiptFileName()))
    return;
  const TReportQuery query = QuittungQuery(CardActionPK);
  m_QQuittung->SetSQL(query.SQL, query.Values);
  const int copies = GlobalSettings().ReportSettings().ReceiptCount;
  // A fault (no printer, a template that cannot be prepared) would come again
  // with every copy: it is told once.
  for (int copy = 0; copy < copies; ++copy) {
    // A cancelled copy does not end the loop. With three copies and the first one cancelled, the
    // other two are still offered, and the second sets the stamp if it goes out.
    const TSent sent = SendReport(m_Report, Preview);
    if (sent == TSent::Failed)
      break;
    if (sent == TSent::Out)
      StampReceipt(CardActionPK);
  }
  // Closing keeps the statement and its key, which is how DesignReport later shows the receipt
  // handled last.
  m_QQuittung->Close();
}

void TDMR::StampReceipt(int CardActionPK) {
  try {
    const QString pk = QuoteIdentifier(QStringLiteral("PK"));
    const QString receipt = QuoteIdentifier(QStringLiteral("Receipt"));
    // The IS NULL condition preserves the first time: after copy one has set it, the update for
    // copy two matches no row. A database error is reported here and not passed on, so the
    // remaining copies still go out.
    ExecSQL(m_Links.DataConnection(),
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 IS NULL")
                .arg(QuoteIdentifier(TableCardActions), receipt, pk),
            {QDateTime::currentDateTime(), CardActionPK});
  } catch (const EQXDatabaseError &error) {
    ReportDatabaseError(error);
  }
}

void TDMR::SetLadungen(const TRRFDate &Range, std::optional<int> Card) {
  // Range and card are remembered because SendReport composes the statement twice per output, once
  // with the report's fields and once with all of them. Nothing is read here; the rows come when
  // the data set is opened.
  m_LadungenRange = Range;
  m_LadungenCard = Card;
  SelectLadungen({});
}

void TDMR::SelectLadungen(const QStringList &Fields) {
  const TReportQuery query = LadungenQuery(m_LadungenRange, m_LadungenCard, Fields);
  m_QLadungen->SetSQL(query.SQL, query.Values);
}

void TDMR::DesignReport(QWidget *Parent) {
  if (!m_Report.Loaded() && !LoadReport(m_Report, ReceiptFileName()))
    return;
  // Renews the connection and the separators, which may have changed since the report was loaded.
  // The receipt's bound values survive this, so the test below still sees them.
  SetUpReport(m_Report);
  if (m_QQuittung->Values().value(0).toInt() <= 0) {
    // The newest load stands in for a receipt until one was printed.
    try {
      QSqlQuery result =
          ExecSQL(m_Links.DataConnection(),
                  QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?")
                      .arg(QuoteIdentifier(QStringLiteral("PK")), QuoteIdentifier(TableCardActions),
                           QuoteIdentifier(QStringLiteral("Type"))),
                  {CardActionTypeCode(TCardActionType::catLoad)});
      // MAX over no matching rows still yields one row, holding null; without the null test that
      // would turn into key 0. A database error is just logged, and the designer opens with the
      // statement unchanged.
      if (result.next() && !result.value(0).isNull()) {
        const TReportQuery query = QuittungQuery(result.value(0).toInt());
        m_QQuittung->SetSQL(query.SQL, query.Values);
      }
    } catch (const EQXDatabaseError &error) {
      GeneralLogger()->SendError(error.Message());
    }
  }
  // The designer works directly on m_Report, so changes made there are still in it when exec
  // returns. The save function turns a failed write into EReportError, carrying the file name and
  // the reason.
  TReportDesigner designer(
      m_Report,
      [](const QString &fileName, const QByteArray &text) {
        QString reason;
        if (!SaveFileAtomically(fileName, text, &reason))
          throw EReportError(Format(SReportNotWritten.Load(), {fileName, reason}));
      },
      Parent ? Parent : QApplication::activeWindow());
  designer.exec();
}
