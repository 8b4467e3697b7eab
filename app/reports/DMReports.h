#pragma once

// The report module: the two templates the program carries (the receipt and
// the value-card report) and their files in the report folder, the list of
// known reports, the data sets, names and functions the templates read, the
// output to preview, printer or print dialog, and the receipt of a load.
#include "app/controller/ControllerPorts.h"
#include "app/reports/DBReportDataSet.h"
#include "app/reports/FRModules.h"
#include "app/reports/PrintOutput.h"
#include "app/reports/ReportQueries.h"
#include "library/core/QXBinaryFile.h"
#include "platform/reportengine/ReportEngine.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// A report the module knows: the name its template gives, its file, and the
// binary file it came from (none for a report read from a file).
class TReport {
public:
  TReport(QString Name, QString FileName, const TQXBinaryFile *BinaryFile)
      : m_Name(std::move(Name)), m_FileName(std::move(FileName)), m_BinaryFile(BinaryFile) {}

  const QString &Name() const { return m_Name; }
  const QString &FileName() const { return m_FileName; }
  const TQXBinaryFile *BinaryFile() const { return m_BinaryFile; }
  bool IsEmbedded() const { return m_BinaryFile != nullptr; }

private:
  QString m_Name;
  QString m_FileName;
  const TQXBinaryFile *m_BinaryFile;
};

// The reports of the module's binary files, keyed by file name.
class TReportList {
public:
  int Count() const { return int(m_Reports.size()); }
  // Null outside the list.
  TReport *GetReport(int Index) const;
  // Null when no report has that file.
  TReport *Find(const QString &FileName) const;
  void Add(std::unique_ptr<TReport> Report);

private:
  std::vector<std::unique_ptr<TReport>> m_Reports;
};

// A report's own name (that of its template) in the current language.
QString ShownReportName(const QString &templateName);

// The date range of the report list (TFReportRangeSelection); it starts
// inactive, from today to today.
using TReportRangeFilter = TRRFDate;
TReportRangeFilter &ReportRangeFilter();

enum class TReportOutputKind { Preview, Printer, Dialog };
// Shows or prints a prepared report; false when nothing went out (the
// operator cancelled). Raises EReportError.
using TReportOutput = std::function<bool(TReportEngine &Report, TReportOutputKind Kind)>;

// What the module reads from the settings and the windows around it (wired
// by the shell).
struct TReportModuleLinks {
  std::function<QSqlDatabase()> DataConnection;
  // The report folder (the setting "Path").
  std::function<QString()> ReportFolder;
  // The setting "PrintMode".
  std::function<TPrintOutput()> PrintOutput;
  // The PK of the value card selected in the card administration; 0 for none.
  std::function<int()> SelectedCardID;
  // The PK of the logged-in user; 0 for none.
  std::function<int()> UserID;
};

class TDMR : public IReceiptPrinter {
public:
  // Registers the report user names.
  explicit TDMR(TReportModuleLinks Links);
  ~TDMR() override;
  TDMR(const TDMR &) = delete;
  TDMR &operator=(const TDMR &) = delete;

  // Where prepared reports go; by default the preview, the default printer
  // and the print dialog.
  TReportOutput Output;

  // Creates the report list, then restores missing or outdated report files.
  void LoadReports();
  TReportList &Reports() { return m_Reports; }
  // Writes each carried template into the report folder ("Special/" for the
  // receipt) unless its file is there and not older than the template, or
  // always when Force is set or for the binary file Except. Removes the
  // obsolete "FR_VorlansValueCard.frf". False, after the message, when a file
  // could not be written.
  bool RestoreReportFiles(bool Force, const TQXBinaryFile *Except = nullptr);
  // Loads the template file into the report; false, after the message, when
  // it is missing or cannot be read.
  bool LoadReport(TReportEngine &Report, const QString &FileName);
  // Prepares the report and shows it (Preview, or the setting "preview"),
  // prints it, or prints it through the print dialog; the loads and clearings
  // are read with the fields the report names only. False, after the
  // message, when it cannot be prepared or printed, or when the operator
  // cancels the print dialog.
  bool OutputReport(TReportEngine &Report, bool Preview);
  // The receipt of the card action, ReceiptCount times; the action's Receipt
  // is stamped with the time of the first copy that went out.
  void PrintReceipt(int CardActionPK, bool Preview) override;

  // Reads the loads and clearings of the range, and of one value card when given.
  void SetLadungen(const TRRFDate &Range, std::optional<int> Card);
  // The designer on the report loaded last (the receipt when none was), with
  // the data sets as they stand.
  void DesignReport(QWidget *Parent = nullptr);

  // The module's report object; the receipt and the report list load into it.
  TReportEngine &Report() { return m_Report; }
  // Gives a report object the module's data sets, functions and names.
  void SetUpReport(TReportEngine &Report);

  // The report folder (the setting "Path").
  QString ReportFolderName() const { return m_Links.ReportFolder(); }
  // The value card selected in the card administration; 0 for none.
  int SelectedCardID() const { return m_Links.SelectedCardID ? m_Links.SelectedCardID() : 0; }

  const TQXBinaryFile &BFReceipt() const { return m_BFReceipt; }
  const TQXBinaryFile &BFVorlansValueCard() const { return m_BFVorlansValueCard; }
  // The receipt template's file in the report folder.
  QString ReceiptFileName() const;
  // The report folder and, for the receipt, its subfolder "Special".
  QString ReportFileName(const TQXBinaryFile &File) const;

private:
  enum class TSent { Out, Cancelled, Failed };
  // OutputReport, telling a cancel from a fault (shown to the operator).
  TSent SendReport(TReportEngine &Report, bool Preview);
  std::vector<TQXBinaryFile *> BinaryFiles() { return {&m_BFReceipt, &m_BFVorlansValueCard}; }
  // The receipt belongs in the subfolder "Special".
  bool IsSpecial(const TQXBinaryFile &File) const { return &File == &m_BFReceipt; }
  void StampReceipt(int CardActionPK);
  void BindData();
  // The statement of the loads and clearings, with the fields named (all when none are).
  void SelectLadungen(const QStringList &Fields);

  TReportModuleLinks m_Links;
  TQXBinaryFile m_BFReceipt;
  TQXBinaryFile m_BFVorlansValueCard;
  TReportList m_Reports;
  TReportEngine m_Report;
  std::shared_ptr<TQXFunctionLibrary> m_Functions;
  std::shared_ptr<TDBReportDataSet> m_QQuittung;
  std::shared_ptr<TDBReportDataSet> m_QLadungen;
  std::shared_ptr<TDBReportDataSet> m_OperatorData;
  TRRFDate m_LadungenRange;
  std::optional<int> m_LadungenCard;
};

// The number texts of reports: the separators of the operator's regional
// settings.
TReportFormatSettings ReportFormatSettings();
