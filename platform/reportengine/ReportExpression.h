#pragma once

// The expression language of report templates:
//
//   'text'                 a string ('' for a quote inside it)
//   12, 7.5                numbers (always with ".")
//   a + b, a - b, a * b, a / b, -a
//                          "+" joins the texts when either side is a text,
//                          else adds; the others compute
//   a = b, a <> b, a < b, a > b, a <= b, a >= b
//                          compare numbers, date-times or texts
//   ( a ), [ a ]           grouping; [ ] also embeds an expression in a text
//   DataSet."Field"        a field of the current row of a data set (names
//                          may hold dots: DMDB.TOperatorData."VAT")
//   NAME, PAGE#, A.B       a variable (built in, or asked of the host)
//   NAME(a, b, ...)        a function (built in, a function library's, or
//                          asked of the host)
//
// Names, data sets and fields are matched ignoring case.
#include "platform/reportengine/ReportValue.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TReportScope;
struct TReportNode;

// The arguments of a call: their text as written and their value, evaluated
// only when asked for.
class TReportArguments {
public:
  TReportArguments(const std::vector<std::shared_ptr<const TReportNode>> &nodes, const QStringList &texts,
                   TReportScope &scope, const void *call)
      : m_Nodes(nodes), m_Texts(texts), m_Scope(scope), m_Call(call) {}

  int Count() const { return int(m_Nodes.size()); }
  // The argument as written, without surrounding blanks; empty outside the list.
  QString Text(int index) const;
  // The argument's value; EReportError when it is missing.
  QVariant Value(int index) const;
  // Identifies the call in its expression (the same for every evaluation).
  const void *Call() const { return m_Call; }

private:
  const std::vector<std::shared_ptr<const TReportNode>> &m_Nodes;
  const QStringList &m_Texts;
  TReportScope &m_Scope;
  const void *m_Call;
};

// What names, fields and calls mean while an expression is evaluated.
class TReportScope {
public:
  virtual ~TReportScope() = default;
  virtual QVariant FieldValue(const QString &dataSet, const QString &field) = 0;
  virtual QVariant NameValue(const QString &name) = 0;
  virtual QVariant CallFunction(const QString &name, const TReportArguments &arguments) = 0;
  virtual const TReportFormatSettings &FormatSettings() const = 0;
};

class TReportExpression {
public:
  // The empty expression, whose value is null.
  TReportExpression() = default;
  // EReportError naming the place of a syntax error.
  static TReportExpression Parse(const QString &text);

  const QString &Text() const { return m_Text; }
  bool IsEmpty() const { return !m_Root; }
  // EReportError when a value cannot be computed.
  QVariant Evaluate(TReportScope &scope) const;
  // Whether a call of that function (ignoring case) appears anywhere in it.
  bool Calls(const QString &function) const;
  // Visits every call of that function (ignoring case) with its arguments,
  // evaluated in the scope on demand.
  void VisitCalls(const QString &function, TReportScope &scope,
                  const std::function<void(const TReportArguments &)> &visit) const;

private:
  QString m_Text;
  std::shared_ptr<const TReportNode> m_Root;
};

// The text of a text object: literal parts and embedded [expressions]
// (brackets nest; brackets inside quoted strings do not count).
class TReportText {
public:
  TReportText() = default;
  // EReportError for an unclosed bracket or an expression that cannot be parsed.
  static TReportText Parse(const QString &text);

  QString Evaluate(TReportScope &scope) const;
  const std::vector<TReportExpression> &Expressions() const { return m_Expressions; }

private:
  struct TPart {
    QString Literal;
    int Expression = -1; // index into m_Expressions, -1 for a literal
  };
  std::vector<TPart> m_Parts;
  std::vector<TReportExpression> m_Expressions;
};
