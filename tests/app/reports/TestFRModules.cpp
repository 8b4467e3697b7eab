/*
 * Tests the function library and the named values a report can use in its expressions. Most checks
 * go through Evaluate, which builds a small report from the given expressions, renders it onto a
 * recording canvas and returns the texts drawn, so that parser, evaluator and library are
 * exercised together. The rest calls the library or the variables directly, with TNoScope standing
 * in for a running report. Expected texts are compared in the order of the expressions, and
 * functions called directly are addressed by their position in the library's list.
 */
#include "app/reports/FRModules.h"
#include "app/reports/Languages.h"
#include "platform/reportengine/ReportError.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReportDoubles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// The texts one report run shows for each expression, with the function
// library and the user names of the test.
QStringList Evaluate(const QStringList &expressions, const TQXFRUserVariables *variables = nullptr) {
  // The band is 200 high and each text takes 4, so there is room for 50 expressions in one call.
  QByteArray text = "<report name='Test'><band kind='title' height='200'>";
  double top = 0;
  for (const QString &expression : expressions) {
    // The expression is escaped because it becomes XML content: a bare < or & would break the
    // report text. It is filled in last, so a %1 inside an expression would not be taken for a
    // placeholder.
    text += QStringLiteral("<text left='0' top='%1' width='80' height='4' wrap='false'>[%2]</text>")
                .arg(top)
                .arg(expression.toHtmlEscaped())
                .toUtf8();
    // Each text gets its own row: the third expression, for example, stands at top 8.
    top += 4;
  }
  text += "</band></report>";
  TReportEngine engine;
  engine.LoadFromText(text);
  engine.AddFunctionLibrary(std::make_shared<TQXFunctionLibrary>());
  // Without variables the engine keeps its own handling of names, and only the function library is
  // added.
  if (variables)
    engine.OnGetValue = [variables](const QString &name, QVariant &value, TReportEvaluator &evaluator) {
      return variables->GetValue(name, value, evaluator);
    };
  qxtest::TRecordingCanvas canvas;
  engine.Render(canvas);
  return canvas.TextsOf();
}

// All cases are rendered in a single report, and the two lists are compared as a whole. Times are
// fractions of a day: 0.5104166666666666 * 24 is 12.25 hours, shown as 12:15 by TIMETOHM and as
// 12,25 by TIMETOHIM. 1 January 2021 is a Friday that still belongs to ISO week 53 of 2020.
// CHR(321) gives A because 321 - 256 is 65. TRIMLINES reduces three line breaks in a row to two.
TEST(FunctionLibrary, ComputesEachFunction) {
  const std::pair<const char *, QString> cases[] = {
      {"TIMETOHM(0.75)", QStringLiteral("18:00")},
      {"TIMETOHM(0.5104166666666666)", QStringLiteral("12:15")},
      {"TIMETOHIM(0.5104166666666666)", QStringLiteral("12,25")},
      {"WEEKOF('2024-01-31')", QStringLiteral("5")},
      {"WEEKOF('01.01.2021')", QStringLiteral("53")},
      {"DOWOF('2024-01-28')", QStringLiteral("1")}, // a Sunday
      {"DOWOF('2024-02-03')", QStringLiteral("7")},
      {"CHR(65)", QStringLiteral("A")},
      {"CHR(321)", QStringLiteral("A")},
      {"CHR(0)", QString(QChar(0))}, // one character, not an empty text
      {"GETTEXT(65538)", QStringLiteral("Der Text Nr. %d ist nicht vorhanden.")},
      {"IIF(CRLF() = CHR(13) + CHR(10), 'ja', 'nein')", QStringLiteral("ja")},
      {"IIF(TRIMLINES('a' + CRLF() + CRLF() + CRLF() + 'b') = 'a' + CRLF() + CRLF() + 'b', 'ja', 'nein')",
       QStringLiteral("ja")},
      {"IIF(NEWLINE('') = '', 'ja', 'nein')", QStringLiteral("ja")},
      {"IIF(NEWLINE('x') = 'x' + CRLF(), 'ja', 'nein')", QStringLiteral("ja")},
      {"timetohm(0.25)", QStringLiteral("06:00")},
  };
  QStringList expressions, expected;
  for (const auto &[expression, text] : cases) {
    expressions << QString::fromUtf8(expression);
    expected << text;
  }
  EXPECT_EQ(Evaluate(expressions), expected);
}

// A scope for calling the library directly.
class TNoScope : public TReportScope {
public:
  // This and the next two answers are invalid values, so nothing a direct call returns can have
  // come from the scope.
  QVariant FieldValue(const QString &, const QString &) override { return {}; }
  QVariant NameValue(const QString &) override { return {}; }
  QVariant CallFunction(const QString &, const TReportArguments &) override { return {}; }
  const TReportFormatSettings &FormatSettings() const override { return m_Settings; }

private:
  // Kept as a member because FormatSettings returns a reference, which must stay valid after the
  // call.
  TReportFormatSettings m_Settings;
};

TEST(FunctionLibrary, ListsItsFunctionsWithHelpAndAnswersZeroOutsideThem) {
  TQXFunctionLibrary library;
  const std::vector<TReportFunctionInfo> &functions = library.Functions();
  QStringList names;
  for (const TReportFunctionInfo &function : functions) {
    names << function.Name;
    // A help text is exactly two lines: the call with its arguments, then the description.
    EXPECT_EQ(function.Help.split(QStringLiteral("\r\n")).size(), 2) << function.Name.toStdString();
    EXPECT_TRUE(function.Help.startsWith(function.Name + QLatin1Char('('))) << function.Name.toStdString();
  }
  // The order matters as well as the names, since EvaluateFunction takes the index: 4 is CHR, 6 is
  // CRLF and 8 is NEWLINE.
  EXPECT_EQ(names, QStringList({"TIMETOHM", "TIMETOHIM", "WEEKOF", "DOWOF", "CHR", "GETTEXT", "CRLF",
                                "TRIMLINES", "NEWLINE"}));
  EXPECT_EQ(functions[0].Category, QStringLiteral("Datum und Zeit"));
  EXPECT_EQ(functions[4].Category, QStringLiteral("Zeichenkette"));
  EXPECT_EQ(
      functions[8].Help,
      QStringLiteral("NEWLINE(<Zeichenkette>)\r\nFügt einen Zeilenvorschub nach der Zeichenkette ein, wenn "
                     "diese nicht leer ist."));

  TNoScope scope;
  const std::vector<std::shared_ptr<const TReportNode>> nodes;
  const QStringList texts;
  const TReportArguments none(nodes, texts, scope, nullptr);
  // Nine functions have the indexes 0 to 8, so 9 is the first one past the end. The answer there
  // is the text "0", not a number and not an exception.
  EXPECT_EQ(library.EvaluateFunction(9, none), QVariant(QStringLiteral("0")));
  EXPECT_EQ(library.EvaluateFunction(-1, none), QVariant(QStringLiteral("0")));
  EXPECT_EQ(library.EvaluateFunction(6, none), QVariant(QStringLiteral("\r\n")));
  // Index 6 above works with the same empty argument list because CRLF needs none.
  EXPECT_THROW(library.EvaluateFunction(4, none), EReportError); // CHR without its argument
}

QX_RESOURCESTRING(SPhone, "Test", "Phone");
QX_RESOURCESTRING(SPhoneAgain, "Test", "Telefon");
// This text is itself an expression with two nested calls; it must come out computed, not as
// written.
QX_RESOURCESTRING(SPageOfPages, "Test",
                  "'Seite ' + [FORMATFLOAT('0', [PAGE#])] + ' von ' + [FORMATFLOAT('0', [TOTALPAGES])]");
// Not a valid expression, because its single apostrophe opens a string that is never closed.
QX_RESOURCESTRING(SBroken, "Test", "Peter's + Paul");

// A resource is addressed by its name with an S in front, in any case, and never by the bare name.
// Adding PhoneCaption a second time changes nothing: three resources remain from four calls, and
// the first text, Phone, is kept. A resource text that can be evaluated appears as its result, and
// one that cannot appears as it stands.
TEST(UserVariables, FindResourcesByTheirSNameInAnyCase) {
  TQXFRUserVariables variables;
  variables.AddResource(QStringLiteral("PhoneCaption"), SPhone);
  variables.AddResource(QStringLiteral("PhoneCaption"), SPhoneAgain);
  variables.AddResource(QStringLiteral("PageOfPages"), SPageOfPages);
  variables.AddResource(QStringLiteral("Broken"), SBroken);
  ASSERT_EQ(variables.ResourceCount(), 3);
  EXPECT_EQ(variables.IndexOfResource(QStringLiteral("sphonecaption")), 0);
  EXPECT_EQ(variables.IndexOfResource(QStringLiteral("PhoneCaption")), -1);
  EXPECT_EQ(Evaluate({QStringLiteral("SPhoneCaption"), QStringLiteral("sPHONEcaption"),
                      QStringLiteral("SPageOfPages"), QStringLiteral("SBroken")},
                     &variables),
            QStringList({QStringLiteral("Phone"), QStringLiteral("Phone"), QStringLiteral("Seite 1 von 1"),
                         QStringLiteral("Peter's + Paul")}));
  try {
    Evaluate({QStringLiteral("PhoneCaption")}, &variables);
    // Reached only if the unknown name raised no error.
    ADD_FAILURE();
  } catch (const EReportError &error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("Die Variable PhoneCaption ist nicht bekannt.")));
  }
}

// The listing starts with the resources, followed by the categories in the order they were added,
// each with its variables indented by one space. Lines end in CR LF, including the last.
TEST(UserVariables, AnswerVariablesAndListEveryNameForTheClipboard) {
  TQXFRUserVariables variables;
  variables.AddResource(QStringLiteral("PhoneCaption"), SPhone);
  EXPECT_EQ(variables.Listing(), QStringLiteral("Resources\r\n SPhoneCaption\r\n"));

  TQXFRUserVariableCategory *operatorData =
      variables.AddCategory(QStringLiteral("Betreiber"), QStringLiteral("Op"));
  // A category without variables still gets its line in the listing.
  TQXFRUserVariableCategory *empty = variables.AddCategory(QStringLiteral("Leer"), QStringLiteral("X"));
  variables.AddVariable(operatorData, QStringLiteral("Number"), [](QVariant &value) { value = 4711; });
  // The value is a text that is an expression in turn: the report shows AB, not the formula.
  variables.AddVariable(operatorData, QStringLiteral("Formula"),
                        [](QVariant &value) { value = "'A' + 'B'"; });
  EXPECT_EQ(variables.Variables(0)->FullName(), QStringLiteral("Op.Number"));
  EXPECT_EQ(empty->Caption(), QStringLiteral("Leer"));
  EXPECT_EQ(Evaluate({QStringLiteral("op.number"), QStringLiteral("Op.Formula")}, &variables),
            QStringList({QStringLiteral("4711"), QStringLiteral("AB")}));
  // Holds a value beforehand, to show that a failed lookup leaves the caller's variable alone.
  QVariant unchanged = 5;
  TNoScope scope;
  // Throws for whatever it is asked to evaluate. The lookup of the missing name must still end in
  // a plain false, with no exception reaching the test.
  class TFailing : public TReportEvaluator {
    QVariant Evaluate(const QString &) override { throw EReportError(QStringLiteral("no")); }
  } evaluator;
  EXPECT_FALSE(variables.GetValue(QStringLiteral("Op.Missing"), unchanged, evaluator));
  EXPECT_EQ(unchanged, QVariant(5));

  const QString listing =
      QStringLiteral("Resources\r\n SPhoneCaption\r\nBetreiber\r\n Op.Number\r\n Op.Formula\r\nLeer\r\n");
  EXPECT_EQ(variables.Listing(), listing);
  variables.CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), listing);
}

// Names are limited to 255 characters, and the limit applies to the composed name too. The S and
// 300 letters would make 301 characters, and the cut prefix with a dot and "n" would make 255 + 2
// = 257; both end at 255. The variable may have a null getter here because its value is never
// asked for.
TEST(UserVariables, CutNamesToShortStrings) {
  TQXFRUserVariables variables;
  variables.AddResource(QString(300, QLatin1Char('x')), SPhone);
  EXPECT_EQ(variables.Resources(0)->Name().size(), 255);
  EXPECT_EQ(variables.Resources(0)->FullName().size(), 255);
  TQXFRUserVariableCategory *category =
      variables.AddCategory(QString(300, QLatin1Char('c')), QString(300, QLatin1Char('p')));
  EXPECT_EQ(category->Prefix().size(), 255);
  EXPECT_EQ(variables.AddVariable(category, QStringLiteral("n"), nullptr)->FullName().size(), 255);
}

} // namespace
