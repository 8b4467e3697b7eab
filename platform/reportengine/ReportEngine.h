#pragma once

// The report engine: a template, the data sets it reads, the host's variables
// and functions, and the layout of the bands onto pages, painted on any paged
// device (a printer, a preview, a PDF file).
//
// Built-in variables: PAGE# (the page number), TOTALPAGES (the number of
// pages; known once the report is prepared), DATE and TIME (when the report
// was prepared). Built-in functions: FORMATFLOAT(format, number),
// FORMATDATETIME(format, date-time), IIF(condition, then, else), and the
// aggregates SUM(expression) and COUNT(), which run over the rows of the
// master-data bands printed so far (SUM keeps four decimals exactly).
//
// A name the engine does not know is asked of the host (OnGetValue, then
// OnUserFunction); a function of a function library comes before
// OnUserFunction.
#include "platform/reportengine/ReportDataSet.h"
#include "platform/reportengine/ReportTemplate.h"

#include <QPageLayout>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QFont;
class QPagedPaintDevice;
struct TReportLayout;

// What a report draws, in millimetres from the paper's corner.
class TReportCanvas {
public:
  virtual ~TReportCanvas() = default;
  // Before the first drawing of each page (1, 2, ...).
  virtual void BeginPage(int page) = 0;
  // One line of text in its box (as wide as the text's place, as high as a
  // line), aligned in it and clipped to it when it does not fit.
  virtual void DrawText(const QRectF &box, const QString &text, const QFont &font, TReportAlign align) = 0;
  virtual void DrawLine(const QLineF &line, double width) = 0;
  virtual void DrawRect(const QRectF &rect, double width) = 0;
};

// Evaluates an expression text in the state of the running report.
class TReportEvaluator {
public:
  virtual ~TReportEvaluator() = default;
  // EReportError when the text is no expression or cannot be evaluated.
  virtual QVariant Evaluate(const QString &expression) = 0;
};

struct TReportFunctionInfo {
  QString Name;
  QString Category;
  QString Help; // syntax line, CR LF, explanation
};

// A set of functions added to the expression language.
class TReportFunctionLibrary {
public:
  virtual ~TReportFunctionLibrary() = default;
  virtual const std::vector<TReportFunctionInfo> &Functions() const = 0;
  // The value of function `number` (its index in Functions()).
  virtual QVariant EvaluateFunction(int number, const TReportArguments &arguments) = 0;
};

// The value of a name the engine does not know; false when the host does not know it either.
using TReportGetValueEvent =
    std::function<bool(const QString &name, QVariant &value, TReportEvaluator &evaluator)>;
// The value of a function (or of a name, with no arguments) no library knows;
// false to leave it unknown.
using TReportUserFunctionEvent =
    std::function<bool(const QString &name, const TReportArguments &arguments, QVariant &value)>;

class TReportEngine {
public:
  TReportEngine();
  ~TReportEngine();
  TReportEngine(const TReportEngine &) = delete;
  TReportEngine &operator=(const TReportEngine &) = delete;

  // Replaces the template; EReportError (the old template stays) when the
  // text is no valid template.
  void LoadFromText(const QByteArray &text, const QString &fileName = QString());
  // EReportError when the file cannot be read or holds no valid template.
  void LoadFromFile(const QString &fileName);
  bool Loaded() const { return m_Loaded; }
  const TReportTemplate &Template() const { return m_Template; }
  const QByteArray &TemplateText() const { return m_Text; }
  // The fields of the data set that the template's expressions name
  // (DataSet."Field"), each once.
  QStringList FieldsNamed(const QString &dataSet) const;
  const QString &FileName() const { return m_FileName; }

  // Data sets by name (ignoring case); null removes one.
  void SetDataSet(const QString &name, std::shared_ptr<TReportDataSet> dataSet);
  std::shared_ptr<TReportDataSet> DataSet(const QString &name) const;
  QStringList DataSetNames() const;

  void AddFunctionLibrary(std::shared_ptr<TReportFunctionLibrary> library);
  const std::vector<std::shared_ptr<TReportFunctionLibrary>> &FunctionLibraries() const {
    return m_Libraries;
  }

  const TReportFormatSettings &FormatSettings() const { return m_FormatSettings; }
  // The report is to be prepared again with them.
  void SetFormatSettings(const TReportFormatSettings &settings);

  TReportGetValueEvent OnGetValue;
  TReportUserFunctionEvent OnUserFunction;

  // Lays the report out with its data and answers the number of pages; the
  // pages are kept for drawing, which reads no rows again. EReportError when
  // a data set, a field, a variable or a function is unknown or an
  // expression fails.
  int Prepare();
  bool Prepared() const { return m_Prepared; }
  int PageCount() const { return m_PageCount; }

  // The paper of the template, without margins (the template places
  // everything from the paper's corner).
  QPageLayout PageLayout() const;

  // Prepares when needed and draws every page on the canvas as it was
  // prepared; only the texts that show the number of pages are evaluated
  // here.
  void Render(TReportCanvas &canvas);
  // Prepares when needed and paints every page onto the device, which gets
  // the template's page layout; with a range only the pages from..to
  // (counted from 1, 0 for no limit). EReportError when the device cannot be
  // painted on or the report fails.
  void Print(QPagedPaintDevice &device, int fromPage = 0, int toPage = 0);
  // Writes the report to a PDF file.
  void ExportToPdf(const QString &fileName);

private:
  friend class TReportRun;
  void RequireLoaded() const;
  void Unprepare();

  bool m_Loaded = false;
  TReportTemplate m_Template;
  QByteArray m_Text;
  QString m_FileName;
  std::map<QString, std::pair<QString, std::shared_ptr<TReportDataSet>>> m_DataSets; // by lower-case name
  std::vector<std::shared_ptr<TReportFunctionLibrary>> m_Libraries;
  TReportFormatSettings m_FormatSettings;
  bool m_Prepared = false;
  std::unique_ptr<TReportLayout> m_Layout; // the prepared pages, unless drawing must lay them out anew
  int m_PageCount = 0;
  QDateTime m_PreparedAt;
};
