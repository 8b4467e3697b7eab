/*
 * Supplies the report engine with extra functions and with named texts and values for templates.
 * The engine calls a function by its index; the argument is converted to a date, integer or text
 * first, and the result goes back as a QVariant. User names are registered once in a shared list,
 * which owns the categories, variables and resources. A lookup tries the resources, then the
 * variables, and passes the text found through the evaluator if it holds an apostrophe. Variables
 * point to their category, so a category must be added before the variables that belong to it.
 */
#include "app/reports/FRModules.h"

#include "app/reports/Languages.h"
#include "library/core/QXDateTime.h"
#include "library/core/QXDateUtils.h"
#include "platform/reportengine/ReportError.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace {

QX_RESOURCESTRING(SCategoryDateTime, "FRModules", "Datum und Zeit");
QX_RESOURCESTRING(SCategoryString, "FRModules", "Zeichenkette");
// Each help text has the call syntax on its first line, then CR LF and the explanation;
// EvaluateFunction does not read them.
QX_RESOURCESTRING(STimeToHM, "FRModules", "TIMETOHM(<Zeit>)\r\nKonvertiert <Zeit> in das Format hh:mm.");
QX_RESOURCESTRING(STimeToHIM, "FRModules", "TIMETOHIM(<Zeit>)\r\nKonvertiert <Zeit> in das Format hh.hh.");
QX_RESOURCESTRING(SWeekOf, "FRModules", "WEEKOF(<Datum>)\r\nErgibt die Woche von <Datum>.");
QX_RESOURCESTRING(SDowOf, "FRModules", "DOWOF(<Datum>)\r\nErgibt den Wochentag von <Datum>.");
QX_RESOURCESTRING(
    SChr, "FRModules",
    "CHR(<Wert>)\r\nGibt das Zeichen mit einem bestimmten ASCII-Wert <Wert> zurück. Gültige Werte "
    "sind von 0 bis 255.");
QX_RESOURCESTRING(SGetText, "FRModules", "GETTEXT(<Ident>)\r\nGibt den einen Ressourceneintrag zurück.");
QX_RESOURCESTRING(SCrLf, "FRModules", "CRLF()\r\nGibt das Zeichen für eine neue Zeile zurück.");
QX_RESOURCESTRING(STrimLines, "FRModules", "TRIMLINES(<Zeichenkette>)\r\nEntfernt leere Zeilen.");
QX_RESOURCESTRING(
    SNewLine, "FRModules",
    "NEWLINE(<Zeichenkette>)\r\nFügt einen Zeilenvorschub nach der Zeichenkette ein, wenn diese "
    "nicht leer ist.");
QX_RESOURCESTRING(SNoInteger, "FRModules", "'%1' ist keine gültige ganze Zahl.");

// The values are the indices into m_Functions, so a new function needs the same position here and
// in the constructor's list; otherwise the engine runs a different function from the one it shows.
enum TFunction {
  fnTimeToHM,
  fnTimeToHIM,
  fnWeekOf,
  fnDowOf,
  fnChr,
  fnGetText,
  fnCrLf,
  fnTrimLines,
  fnNewLine
};

const QString kCrLf = QStringLiteral("\r\n");

QString ShortString(const QString &text) {
  return text.left(255);
}

// Rebuilds the moment from its calendar and clock fields. A value that gives no valid date and
// time becomes a default TDateTime, and the calling function calculates with that instead of
// failing.
TDateTime ArgumentDateTime(const QVariant &value) {
  const QDateTime moment = ReportToDateTime(value);
  if (!moment.isValid())
    return TDateTime();
  const QDate date = moment.date();
  const QTime time = moment.time();
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                        time.msec());
}

qint64 ArgumentInteger(const QVariant &value) {
  const double number = ReportToNumber(value, TReportFormatSettings());
  // NaN and infinity fail the first test. The limit 9e18 lies just below the largest qint64 (about
  // 9.22e18), so llround cannot overflow. Halves round away from zero: 2.5 gives 3 and -2.5 gives
  // -3.
  if (!std::isfinite(number) || std::fabs(number) > 9e18)
    throw EReportError(SNoInteger.Load().arg(value.toString()));
  return std::llround(number);
}

QString ArgumentText(const TReportArguments &arguments) {
  return ReportToText(arguments.Value(0), TReportFormatSettings());
}

} // namespace

TQXFunctionLibrary::TQXFunctionLibrary() {
  const QString dateTime = SCategoryDateTime.Load();
  const QString string = SCategoryString.Load();
  // Same order as TFunction. The texts are loaded once here, so a library object keeps the wording
  // it was built with.
  m_Functions = {
      {QStringLiteral("TIMETOHM"), dateTime, STimeToHM.Load()},
      {QStringLiteral("TIMETOHIM"), dateTime, STimeToHIM.Load()},
      {QStringLiteral("WEEKOF"), dateTime, SWeekOf.Load()},
      {QStringLiteral("DOWOF"), dateTime, SDowOf.Load()},
      {QStringLiteral("CHR"), string, SChr.Load()},
      {QStringLiteral("GETTEXT"), string, SGetText.Load()},
      {QStringLiteral("CRLF"), string, SCrLf.Load()},
      {QStringLiteral("TRIMLINES"), string, STrimLines.Load()},
      {QStringLiteral("NEWLINE"), string, SNewLine.Load()},
  };
}

QVariant TQXFunctionLibrary::EvaluateFunction(int Number, const TReportArguments &Arguments) {
  // Stays the result when Number matches no case.
  QVariant value = QStringLiteral("0");
  switch (Number) {
  case fnTimeToHM:
    value = MinutesToTimeText(DateTimeToMinutes(ArgumentDateTime(Arguments.Value(0))));
    break;
  case fnTimeToHIM:
    value = MinutesToDecimalText(DateTimeToMinutes(ArgumentDateTime(Arguments.Value(0))));
    break;
  case fnWeekOf:
    value = WeekOfYear(ArgumentDateTime(Arguments.Value(0)));
    break;
  case fnDowOf:
    value = DayOfWeek(ArgumentDateTime(Arguments.Value(0)));
    break;
  case fnChr:
    // Only the low 8 bits count: 65 and 321 (256 + 65) both give "A", and -1 gives character 255.
    value = QString(QChar(char16_t(ArgumentInteger(Arguments.Value(0)) & 0xFF)));
    break;
  case fnGetText:
    // Wraps to 16 bits in the same way: 65546 asks for text 10.
    value = GetResourceText(quint16(ArgumentInteger(Arguments.Value(0)) & 0xFFFF));
    break;
  case fnCrLf:
    value = kCrLf;
    break;
  case fnTrimLines:
    value = ArgumentText(Arguments).replace(kCrLf + kCrLf, kCrLf);
    break;
  case fnNewLine: {
    const QVariant argument = Arguments.Value(0);
    const QString text = ReportToText(argument, TReportFormatSettings());
    // An empty argument gives an empty string and no line end, so an unused field leaves no blank
    // line; "abc" gives "abc" plus CR LF.
    value = text.isEmpty() ? QVariant(QString()) : QVariant(text + kCrLf);
    break;
  }
  default:
    break;
  }
  return value;
}

TQXFRUserVariableCategory::TQXFRUserVariableCategory(const QString &Caption, const QString &Prefix)
    : m_Caption(ShortString(Caption)), m_Prefix(ShortString(Prefix)) {}

// Prefix "Shop" and name "City" give "Shop.City"; without a category the full name is ".City".
// m_FullName is built from m_Name, so m_Name must stay declared before it in the class.
TQXFRUserVariable::TQXFRUserVariable(TQXFRUserVariableCategory *Category, const QString &Name,
                                     TQXFRUserVariableGetter Getter)
    : m_Category(Category), m_Name(ShortString(Name)),
      m_FullName(ShortString((Category ? Category->Prefix() : QString()) + QLatin1Char('.') + m_Name)),
      m_Getter(std::move(Getter)) {}

// The getter runs on each call and fills the variant; without a getter the result is an invalid
// QVariant.
QVariant TQXFRUserVariable::Value() const {
  QVariant value;
  if (m_Getter)
    m_Getter(value);
  return value;
}

TQXFRUserResource::TQXFRUserResource(const QString &Name, TResourceString Text)
    : m_Name(ShortString(Name)), m_FullName(ShortString(QLatin1Char('S') + m_Name)), m_Text(Text) {}

// The list keeps ownership. The returned pointer stays valid while further categories are added,
// because the vector moves only the unique_ptrs and not the objects.
TQXFRUserVariableCategory *TQXFRUserVariables::AddCategory(const QString &Caption, const QString &Prefix) {
  m_Categories.push_back(std::make_unique<TQXFRUserVariableCategory>(Caption, Prefix));
  return m_Categories.back().get();
}

// Names are not checked for duplicates; GetValue answers with the variable added first.
TQXFRUserVariable *TQXFRUserVariables::AddVariable(TQXFRUserVariableCategory *Category, const QString &Name,
                                                   TQXFRUserVariableGetter Getter) {
  m_Variables.push_back(std::make_unique<TQXFRUserVariable>(Category, Name, std::move(Getter)));
  return m_Variables.back().get();
}

void TQXFRUserVariables::AddResource(const QString &Name, TResourceString Text) {
  // Compares the name in the form the resource will store. For a 300-character name both sides are
  // "S" plus the first 254 characters, so names that differ only after the cut count as the same.
  if (IndexOfResource(ShortString(QLatin1Char('S') + Name)) < 0)
    m_Resources.push_back(std::make_unique<TQXFRUserResource>(Name, Text));
}

int TQXFRUserVariables::IndexOfResource(const QString &FullName) const {
  for (size_t i = 0; i < m_Resources.size(); ++i)
    if (m_Resources[i]->FullName().compare(FullName, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

namespace {

// A text with an apostrophe is an expression; one that fails stays text.
QVariant TextOrExpression(const QString &text, TReportEvaluator &evaluator) {
  if (!text.contains(QLatin1Char('\'')))
    return text;
  // Only EReportError turns the expression back into plain text; other exceptions pass through to
  // the caller of GetValue.
  try {
    return evaluator.Evaluate(text);
  } catch (const EReportError &) {
    return text;
  }
}

} // namespace

// Resources come first, so a variable whose full name equals that of a resource is not reached.
bool TQXFRUserVariables::GetValue(const QString &Name, QVariant &Value, TReportEvaluator &Evaluator) const {
  const int resource = IndexOfResource(Name);
  if (resource >= 0) {
    Value = TextOrExpression(m_Resources[size_t(resource)]->Text(), Evaluator);
    return true;
  }
  for (const auto &variable : m_Variables) {
    if (variable->FullName().compare(Name, Qt::CaseInsensitive) == 0) {
      // The value becomes text before the apostrophe test, so a number or date from a getter
      // reaches the report as text, while an evaluated expression keeps the type the evaluator
      // returns.
      Value = TextOrExpression(ReportToText(variable->Value(), TReportFormatSettings()), Evaluator);
      return true;
    }
  }
  return false;
}

QString TQXFRUserVariables::Listing() const {
  QString text = QStringLiteral("Resources") + kCrLf;
  for (const auto &resource : m_Resources)
    text += QLatin1Char(' ') + resource->FullName() + kCrLf;
  for (const auto &category : m_Categories) {
    text += category->Caption() + kCrLf;
    // Matches by category pointer and not by caption, so two categories with the same caption keep
    // separate lists, and a variable without a category does not appear.
    for (const auto &variable : m_Variables)
      if (variable->Category() == category.get())
        text += QLatin1Char(' ') + variable->FullName() + kCrLf;
  }
  return text;
}

void TQXFRUserVariables::CopyToClipboard() const {
  QGuiApplication::clipboard()->setText(Listing());
}

TQXFRUserVariables &FRUserVariables() {
  static TQXFRUserVariables variables;
  return variables;
}
