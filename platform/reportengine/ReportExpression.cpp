/*
 * Turns report expressions into trees of nodes and computes their values, and splits texts into
 * literals and bracketed expressions. Tokenize cuts the source into tokens, TParser builds the
 * tree by recursive descent with one method per precedence level, and Evaluate walks it, asking a
 * TReportScope for fields, names and function results. Trees are not changed after parsing, so one
 * parse can serve many evaluations with different scopes. Syntax errors surface while parsing,
 * failures that depend on values during evaluation, both as EReportError.
 */
#include "platform/reportengine/ReportExpression.h"

#include "platform/reportengine/ReportError.h"

#include <QCoreApplication>

enum class TReportOp {
  Add,
  Subtract,
  Multiply,
  Divide,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual
};

// Kind decides which members count: Value for a constant, Name and Field for a field, Name for a
// name or call, Op for a binary node. Children holds the operands or the arguments of a call;
// ArgumentTexts runs parallel to it for calls and stays empty otherwise.
struct TReportNode {
  enum TKind { nkConstant, nkField, nkName, nkCall, nkNegate, nkBinary };
  TKind Kind = nkConstant;
  QVariant Value;
  QString Name;  // data set, variable or function
  QString Field; // field of a data set
  TReportOp Op = TReportOp::Add;
  std::vector<std::shared_ptr<const TReportNode>> Children;
  QStringList ArgumentTexts;
};

namespace {

using TNodePtr = std::shared_ptr<const TReportNode>;

enum class TTokenKind { End, Number, String, Identifier, QuotedName, Symbol };

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  QString Text;
  // Start and End delimit the token in the source, End being one past it. They include the quotes
  // that Text leaves out: 'ab' at the very start has the Text ab, Start 0 and End 4.
  qsizetype Start = 0;
  qsizetype End = 0;
};

// Takes a zero-based position and shows it counted from 1. Because it never returns, callers such
// as Primary need no return value after it.
[[noreturn]] void SyntaxError(const QString &text, qsizetype position, const QString &what) {
  throw EReportError(QCoreApplication::translate("ReportEngine", "Ungültiger Ausdruck '%1': %2 an Stelle %3.")
                         .arg(text, what)
                         .arg(position + 1));
}

bool IsNameStart(QChar c) {
  return c.isLetter() || c == QLatin1Char('_');
}
bool IsNamePart(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

std::vector<TToken> Tokenize(const QString &text) {
  std::vector<TToken> tokens;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    TToken token;
    token.Start = i;
    if (c.isDigit()) {
      token.Kind = TTokenKind::Number;
      while (i < text.size() && text[i].isDigit())
        ++i;
      // The point belongs to the number only when a digit follows: 7.5 is one token, while "7."
      // gives the number 7 and a separate "." symbol.
      if (i + 1 < text.size() && text[i] == QLatin1Char('.') && text[i + 1].isDigit()) {
        ++i;
        while (i < text.size() && text[i].isDigit())
          ++i;
      }
      token.Text = text.mid(token.Start, i - token.Start);
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      token.Kind = c == QLatin1Char('\'') ? TTokenKind::String : TTokenKind::QuotedName;
      ++i;
      for (;;) {
        if (i >= text.size())
          SyntaxError(
              text, token.Start,
              QCoreApplication::translate("ReportEngine", "Text ohne schliessendes Anführungszeichen"));
        if (text[i] == c) {
          // A doubled quote stands for one quote character and does not end the token: 'it''s'
          // yields it's. The same holds for names in double quotes.
          if (i + 1 < text.size() && text[i + 1] == c) {
            token.Text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        token.Text += text[i++];
      }
    } else if (IsNameStart(c)) {
      token.Kind = TTokenKind::Identifier;
      while (i < text.size() && IsNamePart(text[i]))
        ++i;
      // A single # may close an identifier, as in PAGE#, but cannot stand inside one: A#B gives
      // the two tokens A# and B.
      if (i < text.size() && text[i] == QLatin1Char('#'))
        ++i;
      token.Text = text.mid(token.Start, i - token.Start);
    } else {
      token.Kind = TTokenKind::Symbol;
      // Two-character operators are tried first; otherwise "<=" would fall apart into "<" and "=".
      const QString two = text.mid(i, 2);
      if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")) {
        token.Text = two;
        i += 2;
      } else if (QStringLiteral("+-*/()[],=<>.").contains(c)) {
        token.Text = c;
        ++i;
      } else {
        SyntaxError(text, i, QCoreApplication::translate("ReportEngine", "unerwartetes Zeichen '%1'").arg(c));
      }
    }
    token.End = i;
    tokens.push_back(token);
  }
  // The closing End token lets the parser look at the current token without a bounds check, since
  // no parser method steps past it. Its position makes errors about a premature end point behind
  // the last character.
  TToken end;
  end.Start = end.End = text.size();
  tokens.push_back(end);
  return tokens;
}

// Each parsing method starts at the first token of its construct and leaves m_Pos just behind the
// last one. Precedence comes from the call chain Comparison, Additive, Multiplicative, Unary,
// Primary: 1 + 2 * 3 becomes 1 + (2 * 3) because Additive fetches its operands from
// Multiplicative.
class TParser {
public:
  explicit TParser(const QString &text) : m_Text(text), m_Tokens(Tokenize(text)) {}

  TNodePtr ParseAll() {
    TNodePtr root = Comparison();
    // Anything left over is an error, so "1 2" is refused and not read as 1.
    if (Current().Kind != TTokenKind::End)
      SyntaxError(m_Text, Current().Start,
                  QCoreApplication::translate("ReportEngine", "unerwartetes '%1'").arg(Current().Text));
    return root;
  }

private:
  const TToken &Current() const { return m_Tokens[m_Pos]; }
  bool IsSymbol(const char *symbol) const {
    return Current().Kind == TTokenKind::Symbol && Current().Text == QLatin1String(symbol);
  }
  void Expect(const char *symbol) {
    if (!IsSymbol(symbol))
      SyntaxError(m_Text, Current().Start,
                  QCoreApplication::translate("ReportEngine", "'%1' erwartet").arg(QLatin1String(symbol)));
    ++m_Pos;
  }

  static TNodePtr Binary(TReportOp op, TNodePtr left, TNodePtr right) {
    auto node = std::make_shared<TReportNode>();
    node->Kind = TReportNode::nkBinary;
    node->Op = op;
    node->Children = {std::move(left), std::move(right)};
    return node;
  }

  TNodePtr Comparison() {
    TNodePtr left = Additive();
    static const std::pair<const char *, TReportOp> ops[] = {
        {"=", TReportOp::Equal},   {"<>", TReportOp::NotEqual},  {"<", TReportOp::Less},
        {">", TReportOp::Greater}, {"<=", TReportOp::LessEqual}, {">=", TReportOp::GreaterEqual}};
    for (const auto &[symbol, op] : ops) {
      // At most one comparison is taken per level: in "a = b = c" the second "=" is left over and
      // reported. Brackets make it legal, as in "(a = b) = c".
      if (IsSymbol(symbol)) {
        ++m_Pos;
        return Binary(op, left, Additive());
      }
    }
    return left;
  }

  TNodePtr Additive() {
    TNodePtr left = Multiplicative();
    while (IsSymbol("+") || IsSymbol("-")) {
      const TReportOp op = IsSymbol("+") ? TReportOp::Add : TReportOp::Subtract;
      ++m_Pos;
      // Making the tree so far the left operand groups from the left: 10 - 3 - 2 is (10 - 3) - 2 =
      // 5, not 10 - (3 - 2) = 9.
      left = Binary(op, left, Multiplicative());
    }
    return left;
  }

  TNodePtr Multiplicative() {
    TNodePtr left = Unary();
    while (IsSymbol("*") || IsSymbol("/")) {
      const TReportOp op = IsSymbol("*") ? TReportOp::Multiply : TReportOp::Divide;
      ++m_Pos;
      left = Binary(op, left, Unary());
    }
    return left;
  }

  TNodePtr Unary() {
    if (IsSymbol("-")) {
      ++m_Pos;
      auto node = std::make_shared<TReportNode>();
      node->Kind = TReportNode::nkNegate;
      // The operand is another Unary and not a whole product, so the sign binds tighter than "*",
      // and signs may be repeated or follow an operator, as in 2 * -3.
      node->Children = {Unary()};
      return node;
    }
    return Primary();
  }

  TNodePtr Primary() {
    const TToken token = Current();
    switch (token.Kind) {
    case TTokenKind::Number: {
      ++m_Pos;
      auto node = std::make_shared<TReportNode>();
      node->Value = token.Text.toDouble();
      return node;
    }
    case TTokenKind::String: {
      ++m_Pos;
      auto node = std::make_shared<TReportNode>();
      node->Value = token.Text;
      return node;
    }
    case TTokenKind::Identifier:
      return NameOrCall();
    case TTokenKind::Symbol:
      if (token.Text == QLatin1String("(") || token.Text == QLatin1String("[")) {
        ++m_Pos;
        // Brackets restart at the lowest precedence, so a comparison may stand inside them. The
        // closing bracket must be of the same sort as the opening one.
        TNodePtr inner = Comparison();
        Expect(token.Text == QLatin1String("(") ? ")" : "]");
        return inner;
      }
      break;
    // A name in double quotes also ends up here, as it is valid only behind a dot, where
    // NameOrCall consumes it.
    default:
      break;
    }
    if (token.Kind == TTokenKind::End)
      SyntaxError(m_Text, token.Start, QCoreApplication::translate("ReportEngine", "unerwartetes Ende"));
    SyntaxError(m_Text, token.Start,
                QCoreApplication::translate("ReportEngine", "unerwartetes '%1'").arg(token.Text));
  }

  TNodePtr NameOrCall() {
    auto node = std::make_shared<TReportNode>();
    QString name = Current().Text;
    ++m_Pos;
    // Dotted parts are gathered into one name until a quoted part ends it as a field.
    // DMDB.TOperatorData."VAT" gives the Name DMDB.TOperatorData and the Field VAT, while A.B
    // without quotes stays a variable or function name.
    while (IsSymbol(".")) {
      ++m_Pos;
      if (Current().Kind == TTokenKind::QuotedName) {
        node->Kind = TReportNode::nkField;
        node->Name = name;
        node->Field = Current().Text;
        ++m_Pos;
        return node;
      }
      if (Current().Kind != TTokenKind::Identifier)
        SyntaxError(m_Text, Current().Start, QCoreApplication::translate("ReportEngine", "Name erwartet"));
      name += QLatin1Char('.') + Current().Text;
      ++m_Pos;
    }
    node->Name = name;
    if (!IsSymbol("(")) {
      node->Kind = TReportNode::nkName;
      return node;
    }
    node->Kind = TReportNode::nkCall;
    ++m_Pos;
    if (!IsSymbol(")")) {
      for (;;) {
        const qsizetype start = Current().Start;
        node->Children.push_back(Comparison());
        // The previous token is the last one of the argument, so the slice keeps the source
        // spelling, including quotes and inner blanks: F(a + 1, 'x') stores "a + 1" and "'x'".
        node->ArgumentTexts << m_Text.mid(start, m_Tokens[m_Pos - 1].End - start).trimmed();
        if (!IsSymbol(","))
          break;
        ++m_Pos;
      }
    }
    Expect(")");
    return node;
  }

  // Only a reference, so the text must outlive the parser. The nodes hold their own strings and do
  // not depend on it.
  const QString &m_Text;
  std::vector<TToken> m_Tokens;
  size_t m_Pos = 0;
};

bool IsText(const QVariant &value) {
  return value.typeId() == QMetaType::QString;
}

// Returns a negative, zero or positive result. Numbers are compared as numbers, also against a
// null, and two date-times by time; every other pairing, two nulls included, is compared as text.
// Thus 10 < 9 is false, but '10' < '9' is true. Text comparison is case-sensitive.
int Compare(const QVariant &a, const QVariant &b, const TReportFormatSettings &settings) {
  const auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if ((IsReportNumber(a) || IsReportNull(a)) && (IsReportNumber(b) || IsReportNull(b)) &&
      !(IsReportNull(a) && IsReportNull(b)))
    return order(ReportToNumber(a, settings), ReportToNumber(b, settings));
  if (IsReportDateTime(a) && IsReportDateTime(b))
    return order(ReportToDateTime(a), ReportToDateTime(b));
  return ReportToText(a, settings).compare(ReportToText(b, settings));
}

QVariant Evaluate(const TReportNode &node, TReportScope &scope) {
  const TReportFormatSettings &settings = scope.FormatSettings();
  switch (node.Kind) {
  case TReportNode::nkConstant:
    return node.Value;
  case TReportNode::nkField:
    return scope.FieldValue(node.Name, node.Field);
  case TReportNode::nkName:
    return scope.NameValue(node.Name);
  case TReportNode::nkCall:
    // The arguments object refers to the node and the scope and evaluates nothing yet, so the
    // function decides which arguments are computed and how often. It must not be kept beyond the
    // expression's lifetime. The node's address serves as the identity of the call, and copies of
    // an expression share it because they share the tree.
    return scope.CallFunction(node.Name, TReportArguments(node.Children, node.ArgumentTexts, scope, &node));
  case TReportNode::nkNegate:
    return -ReportToNumber(Evaluate(*node.Children[0], scope), settings);
  case TReportNode::nkBinary:
    break;
  }
  // Both operands are evaluated before the operator is looked at, so an error in either one fails
  // the whole operation.
  const QVariant a = Evaluate(*node.Children[0], scope);
  const QVariant b = Evaluate(*node.Children[1], scope);
  switch (node.Op) {
  case TReportOp::Add:
    // One text or date-time operand is enough to join texts: 'No. ' + 5 appends the 5, and a
    // date-time + 1 gives a text, not a later date-time.
    if (IsText(a) || IsText(b) || IsReportDateTime(a) || IsReportDateTime(b))
      return ReportToText(a, settings) + ReportToText(b, settings);
    // A sum of two nulls stays null. With a single null, both sides go through ReportToNumber, as
    // the other arithmetic operators do in any case.
    if (IsReportNull(a) && IsReportNull(b))
      return QVariant();
    return ReportToNumber(a, settings) + ReportToNumber(b, settings);
  case TReportOp::Subtract:
    return ReportToNumber(a, settings) - ReportToNumber(b, settings);
  case TReportOp::Multiply:
    return ReportToNumber(a, settings) * ReportToNumber(b, settings);
  case TReportOp::Divide: {
    const double divisor = ReportToNumber(b, settings);
    // Floating-point division would not fail by itself but yield infinity or NaN, so a zero
    // divisor is turned into an error here.
    if (divisor == 0)
      throw EReportError(QCoreApplication::translate("ReportEngine", "Division durch Null."));
    return ReportToNumber(a, settings) / divisor;
  }
  case TReportOp::Equal:
    return Compare(a, b, settings) == 0;
  case TReportOp::NotEqual:
    return Compare(a, b, settings) != 0;
  case TReportOp::Less:
    return Compare(a, b, settings) < 0;
  case TReportOp::Greater:
    return Compare(a, b, settings) > 0;
  case TReportOp::LessEqual:
    return Compare(a, b, settings) <= 0;
  case TReportOp::GreaterEqual:
    return Compare(a, b, settings) >= 0;
  }
  return QVariant();
}

// Visits an outer call before the calls nested in its arguments, and goes on into the arguments of
// calls that matched. The tree itself is not evaluated; only the visitor may trigger that through
// Value.
void VisitCallNodes(const TReportNode &node, const QString &function, TReportScope &scope,
                    const std::function<void(const TReportArguments &)> &visit) {
  if (node.Kind == TReportNode::nkCall && node.Name.compare(function, Qt::CaseInsensitive) == 0)
    visit(TReportArguments(node.Children, node.ArgumentTexts, scope, &node));
  for (const TNodePtr &child : node.Children)
    VisitCallNodes(*child, function, scope, visit);
}

// Needs no scope, since it only inspects the tree, and stops at the first match.
bool AnyCall(const TReportNode &node, const QString &function) {
  if (node.Kind == TReportNode::nkCall && node.Name.compare(function, Qt::CaseInsensitive) == 0)
    return true;
  for (const TNodePtr &child : node.Children)
    if (AnyCall(*child, function))
      return true;
  return false;
}

} // namespace

QString TReportArguments::Text(int index) const {
  return index >= 0 && index < m_Texts.size() ? m_Texts[index] : QString();
}

// Evaluates anew on each request without storing the result, so a repeated request sees the
// scope's current state. The error counts arguments from 1: a missing Value(0) is reported as
// argument 1.
QVariant TReportArguments::Value(int index) const {
  if (index < 0 || index >= Count())
    throw EReportError(QCoreApplication::translate("ReportEngine", "Argument %1 fehlt.").arg(index + 1));
  return Evaluate(*m_Nodes[size_t(index)], m_Scope);
}

TReportExpression TReportExpression::Parse(const QString &text) {
  TReportExpression expression;
  // Trimming comes first, so error positions refer to the trimmed text. A blank text leaves the
  // root null, which is the empty expression and not a syntax error.
  expression.m_Text = text.trimmed();
  if (!expression.m_Text.isEmpty())
    expression.m_Root = TParser(expression.m_Text).ParseAll();
  return expression;
}

QVariant TReportExpression::Evaluate(TReportScope &scope) const {
  // The leading :: selects the free function above, which the member of the same name would
  // otherwise hide.
  return m_Root ? ::Evaluate(*m_Root, scope) : QVariant();
}

bool TReportExpression::Calls(const QString &function) const {
  return m_Root && AnyCall(*m_Root, function);
}

void TReportExpression::VisitCalls(const QString &function, TReportScope &scope,
                                   const std::function<void(const TReportArguments &)> &visit) const {
  if (m_Root)
    VisitCallNodes(*m_Root, function, scope, visit);
}

TReportText TReportText::Parse(const QString &text) {
  TReportText result;
  QString literal;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != QLatin1Char('[')) {
      literal += text[i++];
      continue;
    }
    // The matching bracket, skipping quoted strings and names.
    int depth = 0;
    // The scan starts on the opening bracket itself, which raises depth to 1. Quotes matter only
    // from here on, so an apostrophe in literal text is harmless. A doubled quote closes and at
    // once reopens the string, which agrees with Tokenize.
    qsizetype j = i;
    QChar quote;
    for (; j < text.size(); ++j) {
      const QChar c = text[j];
      if (!quote.isNull()) {
        if (c == quote)
          quote = QChar();
      } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        quote = c;
      } else if (c == QLatin1Char('[')) {
        ++depth;
      } else if (c == QLatin1Char(']') && --depth == 0) {
        break;
      }
    }
    if (j >= text.size())
      throw EReportError(QCoreApplication::translate(
                             "ReportEngine", "Im Text '%1' fehlt die schliessende Klammer ']' zu Stelle %2.")
                             .arg(text)
                             .arg(i + 1));
    if (!literal.isEmpty())
      result.m_Parts.push_back({literal, -1});
    literal.clear();
    // The outer brackets are cut off: in "A[bc]D", i is 1 and j is 4, so two characters from
    // position 2 are parsed, and scanning resumes at 5.
    result.m_Expressions.push_back(TReportExpression::Parse(text.mid(i + 1, j - i - 1)));
    result.m_Parts.push_back({QString(), int(result.m_Expressions.size() - 1)});
    i = j + 1;
  }
  // Empty literals are not stored, so a nonempty text without expressions has exactly one part, by
  // which Evaluate recognises a caption. An empty text has no parts and evaluates to an empty
  // string.
  if (!literal.isEmpty())
    result.m_Parts.push_back({literal, -1});
  return result;
}

QString TReportText::Evaluate(TReportScope &scope) const {
  // A text without expressions is a caption: shown in the current language.
  if (m_Parts.size() == 1 && m_Parts.front().Expression < 0)
    return QCoreApplication::translate("Reports", m_Parts.front().Literal.toUtf8().constData());
  QString text;
  for (const TPart &part : m_Parts) {
    if (part.Expression < 0) {
      text += part.Literal;
      continue;
    }
    const TReportExpression &expression = m_Expressions[size_t(part.Expression)];
    // The message gains the source of the failing expression, as a text may embed several. Other
    // exception types pass through unchanged.
    try {
      text += ReportToText(expression.Evaluate(scope), scope.FormatSettings());
    } catch (const EReportError &error) {
      throw EReportError(QCoreApplication::translate("ReportEngine", "Fehler im Ausdruck [%1]: %2")
                             .arg(expression.Text(), error.Message()));
    }
  }
  return text;
}
