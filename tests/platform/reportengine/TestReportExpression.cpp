/*
 * Evaluates report expressions, and texts with expressions in square brackets, against a small
 * fixed scope and checks the text or the error that results. TReportExpression and TReportText
 * parse first and ask the scope for fields, names and functions only while they evaluate, so the
 * scope decides what exists. What it does not know it answers with an EReportError, the same type
 * that faults in the expression raise.
 */
#include "platform/reportengine/ReportError.h"
#include "platform/reportengine/ReportExpression.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Fields, names and two functions of a receipt.
class TScope : public TReportScope {
public:
  // The arguments of the latest UPPER call as written; other functions leave the list alone.
  QStringList ArgumentTexts;

  // Set and field are joined and lowered into one key, so case does not matter here: Quittung and
  // COMPANY give quittung|company. The keys of m_Fields must therefore be lower case.
  QVariant FieldValue(const QString &dataSet, const QString &field) override {
    const auto it = m_Fields.find((dataSet + QLatin1Char('|') + field).toLower());
    if (it == m_Fields.end())
      throw EReportError(QStringLiteral("no field ") + field);
    return it->second;
  }
  QVariant NameValue(const QString &name) override {
    if (name.compare(QLatin1String("SCopyCaption"), Qt::CaseInsensitive) == 0)
      return QStringLiteral("Kopie");
    if (name == QLatin1String("PAGE#"))
      return 2;
    if (name == QLatin1String("Vars.Operator"))
      return QStringLiteral("Muster");
    throw EReportError(QStringLiteral("no name ") + name);
  }
  QVariant CallFunction(const QString &name, const TReportArguments &arguments) override {
    if (name == QLatin1String("UPPER")) {
      ArgumentTexts.clear();
      for (int i = 0; i < arguments.Count(); ++i)
        ArgumentTexts << arguments.Text(i);
      return arguments.Value(0).toString().toUpper();
    }
    if (name == QLatin1String("FIRST")) // never evaluates its second argument
      return arguments.Value(0);
    throw EReportError(QStringLiteral("no function ") + name);
  }
  const TReportFormatSettings &FormatSettings() const override { return m_Settings; }

private:
  // The receipt field exists but holds a null value: it equals '', counts as 0 in + 1 and adds
  // nothing to a text.
  std::map<QString, QVariant> m_Fields = {
      {QStringLiteral("quittung|company"), QStringLiteral("Muster AG")},
      {QStringLiteral("quittung|vorlandunits"), 20.0},
      {QStringLiteral("quittung|receipt"), QVariant()},
      {QStringLiteral("dmdb.toperatordata|vat"), 7.6},
  };
  TReportFormatSettings m_Settings;
};

QString Text(const QString &expression) {
  TScope scope;
  return ReportToText(TReportExpression::Parse(expression).Evaluate(scope), scope.FormatSettings());
}

// Plus adds numbers but joins when a side is text, and square brackets group like parentheses. The
// sign binds before the sum: -20 + 5 = -15.
TEST(ReportExpression, EvaluatesTheLanguage) {
  const std::pair<const char *, const char *> cases[] = {
      {"'Seite ' + 1 + ' von ' + 3", "Seite 1 von 3"},
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"[1 + 2] * 3", "9"},
      {"7 / 2", "3.5"},
      {"-Quittung.\"VorlandUnits\" + 5", "-15"},
      {"Quittung.\"Company\"", "Muster AG"},
      {"quittung.\"COMPANY\"", "Muster AG"},
      {"DMDB.TOperatorData.\"VAT\"", "7.6"},
      {"'It''s'", "It's"},
      {"Quittung.\"Receipt\" = ''", "True"},
      {"Quittung.\"Receipt\" <> ''", "False"},
      {"Quittung.\"Receipt\" + 1", "1"},
      {"Quittung.\"Receipt\" + 'x'", "x"},
      {"10 > 9", "True"},
      {"'10' > '9'", "False"}, // texts compare as texts
      {"2 <= 2", "True"},
      {"'a' < 'b'", "True"},
      {"SCopyCaption", "Kopie"},
      {"scopycaption", "Kopie"},
      {"PAGE#", "2"},
      {"Vars.Operator", "Muster"},
      {"UPPER('abc')", "ABC"},
      {"FIRST('ok', 1 / 0)", "ok"}, // arguments are evaluated only when asked for
      {"", ""},
  };
  for (const auto &[expression, expected] : cases)
    EXPECT_EQ(Text(QString::fromUtf8(expression)), QString::fromUtf8(expected)) << expression;
}

// The comma inside 'a, b' does not split, the spaces around an argument are dropped, and quotes
// and brackets stay.
TEST(ReportExpression, HandsFunctionsTheirArgumentsAsWritten) {
  TScope scope;
  TReportExpression::Parse(QStringLiteral("UPPER( Quittung.\"Company\" , 'a, b' , [1 + 2] )"))
      .Evaluate(scope);
  EXPECT_EQ(scope.ArgumentTexts, QStringList({QStringLiteral("Quittung.\"Company\""),
                                              QStringLiteral("'a, b'"), QStringLiteral("[1 + 2]")}));
}

// Positions count from 1: "1 +" has 3 characters, so its end is at 4. Text both parses and
// evaluates, so a missing bracket and a division by zero arrive here as the same error type.
TEST(ReportExpression, NamesTheFault) {
  const std::pair<const char *, const char *> cases[] = {
      {"1 +", "unerwartetes Ende an Stelle 4"},
      {"'abc", "Anführungszeichen an Stelle 1"},
      {"(1", "')' erwartet"},
      {"[1", "']' erwartet"},
      {"Quittung.", "Name erwartet"},
      {"1 $ 2", "unerwartetes Zeichen '$' an Stelle 3"},
      {"1 2", "unerwartetes '2'"},
      {"1 / 0", "Division durch Null"},
      {"'a' - 1", "'a' ist keine gültige Zahl"},
  };
  for (const auto &[expression, fault] : cases) {
    try {
      Text(QString::fromUtf8(expression));
      ADD_FAILURE() << expression << " gave no error";
    } catch (const EReportError &error) {
      EXPECT_TRUE(error.Message().contains(QString::fromUtf8(fault))) << expression << ": " << error.what();
    }
  }
}

// An expression ends at the bracket that matches its first one: [[1] + [2]] is the single
// expression [1] + [2], and brackets within quotes do not count.
TEST(ReportText, EmbedsExpressionsInLiteralText) {
  const std::pair<const char *, const char *> cases[] = {
      {"Total: [Quittung.\"VorlandUnits\"] CHF", "Total: 20 CHF"},
      {"[[1] + [2]]", "3"},
      {"['[' + ']']", "[]"},
      {"[Quittung.\"Company\"]\n[SCopyCaption]", "Muster AG\nKopie"},
      {"ohne Ausdruck", "ohne Ausdruck"},
      {"", ""},
  };
  for (const auto &[text, expected] : cases) {
    TScope scope;
    EXPECT_EQ(TReportText::Parse(QString::fromUtf8(text)).Evaluate(scope), QString::fromUtf8(expected))
        << text;
  }
  EXPECT_THROW(TReportText::Parse(QStringLiteral("Total: [1 + ")), EReportError);
  TScope scope;
  try {
    // Parse has no scope and cannot know that the field is missing, so only Evaluate raises, and
    // the error puts the whole expression in front. The unclosed bracket above already fails in
    // Parse.
    TReportText::Parse(QStringLiteral("[Quittung.\"Fehlt\"]")).Evaluate(scope);
    ADD_FAILURE();
  } catch (const EReportError &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Fehler im Ausdruck [Quittung.\"Fehlt\"]")))
        << error.what();
  }
}

} // namespace
