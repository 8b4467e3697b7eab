/*
 * Runs report templates through TReportEngine and checks the pages that come out. A test builds an
 * XML template, mostly with in-memory rows, hands both to the engine and then calls Prepare, which
 * lays out the pages and counts them, or goes straight to Render or ExportToPdf, which lay out by
 * themselves when needed. A recording canvas keeps the drawn texts with box and page, so positions
 * are compared in millimetres; the PDF tests read the written file back instead. Names and
 * functions the engine does not know are asked of callbacks and function libraries, which are set
 * before the layout.
 */
#include "platform/reportengine/ReportEngine.h"
#include "platform/reportengine/ReportError.h"
#include "tests/support/PdfText.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReportDoubles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using qxtest::TMemoryDataSet;
using qxtest::TRecordingCanvas;

// Rows are numbered from 1, so Karte 28 is also the 28th row. The amount of 0.1 has no exact
// double form, which makes rounding in sums visible.
std::shared_ptr<TMemoryDataSet> Rows(int count) {
  std::vector<QVariantList> rows;
  for (int i = 1; i <= count; ++i)
    rows.push_back({i, QStringLiteral("Karte %1").arg(i), 0.1});
  return std::make_shared<TMemoryDataSet>(
      QStringList{QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Amount")}, rows);
}

QByteArray Template(const char *bands, const char *page = "<page size='A6' margin-left='10' margin-top='10' "
                                                          "margin-right='10' margin-bottom='10'/>") {
  return QByteArray("<report name='Test'>") + page + "<font family='DejaVu Sans' size='8'/>" + bands +
         "</report>";
}

// A6 (105 x 148 mm) with 10 mm margins: 128 mm between the margins.
const char *kPagedBands = R"(
  <band kind='title' height='20'><text left='0' top='0' width='80' height='5'>Titel</text></band>
  <band kind='pageheader' height='10'><text left='0' top='0' width='80' height='5'>Kopf [PAGE#]</text></band>
  <band kind='masterdata' dataset='Rows' height='10'>
    <text left='0' top='0' width='40' height='5'>[Rows."Name"]</text></band>
  <band kind='summary' height='10'><text left='0' top='0' width='80' height='5'>Anzahl [COUNT()]</text></band>
  <band kind='pagefooter' height='10'>
    <text left='0' top='0' width='80' height='5'>Seite [PAGE#] von [TOTALPAGES]</text></band>)";

// Later pages have 128 - 10 - 10 = 108 mm for rows. The 28 rows split into 8, 10 and 10, and page
// 3 has 8 mm left, too little for the 10 mm summary, which moves to page 4.
TEST(ReportEngine, LaysBandsOutOnPages) {
  TReportEngine engine;
  engine.LoadFromText(Template(kPagedBands));
  engine.SetDataSet(QStringLiteral("Rows"), Rows(28));
  // Page 1: title and header leave 88 mm above the footer, 8 rows; later
  // pages 10 rows each; the summary no longer fits after row 28.
  EXPECT_EQ(engine.Prepare(), 4);
  TRecordingCanvas canvas;
  engine.Render(canvas);
  EXPECT_EQ(canvas.Pages, std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(canvas.TextsOf(1),
            QStringList({QStringLiteral("Titel"), QStringLiteral("Kopf 1"), QStringLiteral("Karte 1"),
                         QStringLiteral("Karte 2"), QStringLiteral("Karte 3"), QStringLiteral("Karte 4"),
                         QStringLiteral("Karte 5"), QStringLiteral("Karte 6"), QStringLiteral("Karte 7"),
                         QStringLiteral("Karte 8"), QStringLiteral("Seite 1 von 4")}));
  EXPECT_EQ(canvas.TextsOf(2).first(), QStringLiteral("Kopf 2"));
  EXPECT_EQ(canvas.TextsOf(2)[1], QStringLiteral("Karte 9"));
  // Index 0 is the header, so index 10 is the tenth row of the page; 18 rows came before, which
  // gives row 28.
  EXPECT_EQ(canvas.TextsOf(3).at(10), QStringLiteral("Karte 28"));
  EXPECT_EQ(canvas.TextsOf(4), QStringList({QStringLiteral("Kopf 4"), QStringLiteral("Anzahl 28"),
                                            QStringLiteral("Seite 4 von 4")}));
  // Rows follow each other 10 mm apart below the header; the footer sits on the bottom margin.
  EXPECT_NEAR(canvas.Find(QStringLiteral("Karte 2"))->Box.top() -
                  canvas.Find(QStringLiteral("Karte 1"))->Box.top(),
              10, 1e-9);
  EXPECT_NEAR(canvas.Find(QStringLiteral("Karte 9"))->Box.top() -
                  canvas.Find(QStringLiteral("Kopf 2"))->Box.top(),
              10, 1e-9);
  EXPECT_NEAR(canvas.Find(QStringLiteral("Seite 1 von 4"))->Box.top() -
                  canvas.Find(QStringLiteral("Titel"))->Box.top(),
              148 - 10 - 10 - 10, 1e-9);
}

// Drawing takes the texts as the page count laid them out, except those that
// show the number of pages; a text that shows it and reads rows as well has
// the report laid out anew.
TEST(ReportEngine, DrawsWhatItCountedWithThePageNumbersOfTheirPages) {
  // Without a title each page has 108 mm for rows, so 25 rows fill 10, 10 and 5 and the summary
  // still fits on page 3. The %1 takes the footer of the case.
  const char *bands = R"(
    <band kind='pageheader' height='10'><text left='0' top='0' width='80' height='5'>Kopf [PAGE#]/[TOTALPAGES]</text></band>
    <band kind='masterdata' dataset='Rows' height='10'>
      <text left='0' top='0' width='40' height='5' stretch='true'>[Rows."Name"] S.[PAGE#]</text>
      <text left='40' top='0' width='40' height='5'>[SUM(Rows."Amount")]</text></band>
    <band kind='summary' height='10'><text left='0' top='0' width='80' height='5'>Anzahl [COUNT()]</text></band>
    <band kind='pagefooter' height='10'>
      <text left='0' top='0' width='80' height='5'>%1</text></band>)";
  struct TCase {
    const char *Footer;
    QStringList FootersOfPage1And2;
  };
  const TCase cases[] = {
      {"Seite [PAGE#] von [TOTALPAGES]", {QStringLiteral("Seite 1 von 3"), QStringLiteral("Seite 2 von 3")}},
      // On a page's foot the rows stand on the first row of the next page.
      {"[Rows.\"Name\"] von [TOTALPAGES]",
       {QStringLiteral("Karte 11 von 3"), QStringLiteral("Karte 21 von 3")}},
  };
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Footer);
    TReportEngine engine;
    engine.LoadFromText(
        Template(QString::fromLatin1(bands).arg(QLatin1String(test.Footer)).toUtf8().constData()));
    const auto rows = Rows(25);
    engine.SetDataSet(QStringLiteral("Rows"), rows);
    ASSERT_EQ(engine.Prepare(), 3);
    // The second pass must give the same texts, so drawing may not use up or alter what the layout
    // prepared.
    for (int render = 0; render < 2; ++render) {
      TRecordingCanvas canvas;
      engine.Render(canvas);
      const QStringList page2 = canvas.TextsOf(2);
      // One header, ten rows of two texts and one footer. Row n of page 2 thus has its name at 1 +
      // 2 * (n - 11), which puts Karte 20 at 19.
      ASSERT_EQ(page2.size(), 1 + 10 * 2 + 1);
      EXPECT_EQ(page2.first(), QStringLiteral("Kopf 2/3"));
      // The first row of a page was measured on the page before.
      EXPECT_EQ(page2[1], QStringLiteral("Karte 11 S.2"));
      // The running sum after 11 rows of 0.1, not after the rows of this page alone.
      EXPECT_EQ(page2[2], QStringLiteral("1.1"));
      EXPECT_EQ(page2[19], QStringLiteral("Karte 20 S.2"));
      EXPECT_EQ(QStringList({canvas.TextsOf(1).last(), page2.last()}), test.FootersOfPage1And2);
      // After the last row no row is current, so a footer that reads the name shows an empty text
      // before its page count.
      EXPECT_EQ(canvas.TextsOf(3).mid(canvas.TextsOf(3).size() - 2),
                QStringList({QStringLiteral("Anzahl 25"),
                             test.FootersOfPage1And2.first().contains(QLatin1String("Karte"))
                                 ? QStringLiteral(" von 3")
                                 : QStringLiteral("Seite 3 von 3")}));
    }
  }
}

// Render has to notice that the settings changed after Prepare; the texts of the first layout
// would still show 0.1 and 0.2.
TEST(ReportEngine, NewNumberSettingsHaveTheReportPreparedAgain) {
  TReportEngine engine;
  engine.LoadFromText(Template(R"(
    <band kind='masterdata' dataset='Rows' height='5'>
      <text left='0' top='0' width='40' height='5'>[Rows."Amount" * Rows."No"]</text></band>)"));
  engine.SetDataSet(QStringLiteral("Rows"), Rows(2));
  engine.Prepare();
  engine.SetFormatSettings({QLatin1Char(','), QLatin1Char('.')});
  TRecordingCanvas canvas;
  engine.Render(canvas);
  EXPECT_EQ(canvas.TextsOf(), QStringList({QStringLiteral("0,1"), QStringLiteral("0,2")}));
}

// Prepare is not called, so Render lays out the pages first. In a row band SUM gives the total up
// to that row, in the summary the total of all rows.
TEST(ReportEngine, SumsMoneyExactlyAndCountsRows) {
  TReportEngine engine;
  engine.LoadFromText(Template(R"(
    <band kind='masterdata' dataset='Rows' height='5'>
      <text left='0' top='0' width='50' height='5'>[Rows."No"]: [SUM(Rows."Amount")]</text></band>
    <band kind='summary' height='5'>
      <text left='0' top='0' width='90' height='5'>[SUM(Rows."Amount")] [SUM(Rows."Amount" * 2)] [COUNT()] [FORMATFLOAT('0.00', SUM(IIF(Rows."No" > 5, Rows."Amount", 0)))]</text>
    </band>)"));
  engine.SetDataSet(QStringLiteral("Rows"), Rows(10));
  TRecordingCanvas canvas;
  engine.Render(canvas);
  const QStringList texts = canvas.TextsOf();
  EXPECT_EQ(texts.first(), QStringLiteral("1: 0.1"));
  EXPECT_EQ(texts.at(2),
            QStringLiteral("3: 0.3")); // a running total; a double sum would give 0.30000000000000004
  // Ten times 0.1 is exactly 1, and doubled 2; IIF lets only rows 6 to 10 count, which gives 5 *
  // 0.1 = 0.50.
  EXPECT_EQ(texts.last(), QStringLiteral("1 2 10 0.50"));
}

TEST(ReportEngine, StretchesBandsWithTheirTextAndCutsTextsThatDoNotStretch) {
  TReportEngine engine;
  engine.LoadFromText(Template(R"(
    <band kind='title' height='5'>
      <text left='0' top='0' width='80' height='5' stretch='true'>Zeile 1[CRLF()]Zeile 2[CRLF()]Zeile 3</text>
      <text left='0' top='0' width='20' height='5'>eins zwei drei vier fünf sechs</text>
    </band>
    <band kind='summary' height='5'><text left='0' top='0' width='80' height='5'>Danach</text></band>)"));
  // Returning false tells the engine that the function is not handled here; true makes it use the
  // value. The line breaks thus enter the text during evaluation and must still count as lines for
  // the height.
  engine.OnUserFunction = [](const QString &name, const TReportArguments &, QVariant &value) {
    if (name != QLatin1String("CRLF"))
      return false;
    value = QStringLiteral("\r\n");
    return true;
  };
  TRecordingCanvas canvas;
  engine.Render(canvas);
  const QStringList texts = canvas.TextsOf();
  EXPECT_TRUE(texts.contains(QStringLiteral("Zeile 3")));
  // The 20 mm text wraps, but only its first line fits its 5 mm.
  EXPECT_TRUE(texts.contains(QStringLiteral("eins zwei"))) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("drei vier")));
  const double lineHeight =
      canvas.Find(QStringLiteral("Zeile 2"))->Box.top() - canvas.Find(QStringLiteral("Zeile 1"))->Box.top();
  // More than 2.5 mm per line means that two lines do not fit in 5 mm, which the cut text above
  // relies on, and that three lines need more than the band's 5 mm, so the next check does show
  // stretching.
  EXPECT_GT(lineHeight, 2.5);
  EXPECT_NEAR(canvas.Find(QStringLiteral("Danach"))->Box.top() -
                  canvas.Find(QStringLiteral("Zeile 1"))->Box.top(),
              3 * lineHeight, 1e-6);
}

TEST(ReportEngine, PlacesEachLineInItsColumn) {
  TReportEngine engine;
  engine.LoadFromText(Template(R"(
    <band kind='masterdata' dataset='Rows' height='5'>
      <text left='10' top='0' width='30' height='5' align='right'>[FORMATFLOAT('#,##0.00', Rows."No" * 1111.1)]</text>
      <text left='45' top='0' width='30' height='5' align='center' valign='bottom' wrap='false'>[Rows."Name"]</text>
    </band>)"));
  engine.SetDataSet(QStringLiteral("Rows"), Rows(12));
  TRecordingCanvas canvas;
  engine.Render(canvas);
  // Two texts per row in template order, amount first. The loop reads i + 1, so a wrong count must
  // stop the test here.
  ASSERT_EQ(canvas.Texts.size(), 24u);
  for (size_t i = 0; i < canvas.Texts.size(); i += 2) {
    const qxtest::TDrawnText &amount = canvas.Texts[i];
    const qxtest::TDrawnText &name = canvas.Texts[i + 1];
    // Page margin 10, the column from 10 to 40 less 0.5 mm on either side; the name at the bottom of its 5
    // mm.
    EXPECT_EQ(amount.Align, TReportAlign::Right);
    EXPECT_NEAR(amount.Box.left(), 20.5, 1e-9);
    EXPECT_NEAR(amount.Box.right(), 49.5, 1e-9);
    EXPECT_EQ(name.Align, TReportAlign::Center);
    EXPECT_NEAR(name.Box.center().x(), 10 + 45 + 15, 1e-9);
    // The amount sits at the top of the band, so its box gives the band's top, and 5 mm below it
    // is the bottom edge of the name's field.
    EXPECT_NEAR(name.Box.bottom(), amount.Box.top() + 5, 1e-9);
  }
  // Index 22 is the amount of row 12: 12 * 1111.1 = 13333.2, grouped and filled to two decimals.
  EXPECT_EQ(canvas.Texts[22].Text, QStringLiteral("13,333.20"));
}

// A library with one function that answers its first argument as written and as evaluated.
class TEchoLibrary : public TReportFunctionLibrary {
public:
  const std::vector<TReportFunctionInfo> &Functions() const override { return m_Functions; }
  // The number is the function's position in Functions(), counted from 0, so ECHO arrives as 1.
  // Text gives the argument as written and Value evaluates it: echo(1 + 2) answers 1:1 + 2=3.
  QVariant EvaluateFunction(int number, const TReportArguments &arguments) override {
    return QStringLiteral("%1:%2=%3").arg(number).arg(arguments.Text(0), arguments.Value(0).toString());
  }

private:
  // With OTHER in front ECHO has number 1, so a number that was always 0 would show in the test.
  std::vector<TReportFunctionInfo> m_Functions = {{QStringLiteral("OTHER"), QString(), QString()},
                                                  {QStringLiteral("ECHO"), QString(), QString()}};
};

// Three ways out of the engine are used: OnGetValue for SVATInfo, OnUserFunction for CardID with
// and without parentheses, and the library for echo, whose name is matched without regard to case.
TEST(ReportEngine, AsksTheHostForNamesAndFunctionsItDoesNotKnow) {
  TReportEngine engine;
  engine.LoadFromText(Template(R"(<band kind='title' height='30'>
      <text left='0' top='0' width='80' height='5'>[SVATInfo]</text>
      <text left='0' top='5' width='80' height='5'>[CardID] [CardID()] [echo(1 + 2)]</text>
    </band>)"));
  engine.SetFormatSettings({QLatin1Char(','), QLatin1Char('.')});
  engine.SetDataSet(
      QStringLiteral("DMDB.TOperatorData"),
      std::make_shared<TMemoryDataSet>(QStringList{QStringLiteral("VAT")}, std::vector<QVariantList>{{7.6}}));
  engine.AddFunctionLibrary(std::make_shared<TEchoLibrary>());
  engine.OnGetValue = [](const QString &name, QVariant &value, TReportEvaluator &evaluator) {
    if (name != QLatin1String("SVATInfo"))
      return false;
    // The callback hands a whole expression back to the evaluator, which reads the field 7.6,
    // formats it with the comma set above and joins the parts.
    value = evaluator.Evaluate(
        QStringLiteral("'inkl. ' + [FORMATFLOAT('0.00', [DMDB.TOperatorData.\"VAT\"])] + '% MWSt'"));
    return true;
  };
  engine.OnUserFunction = [](const QString &name, const TReportArguments &, QVariant &value) {
    if (name.compare(QLatin1String("CardID"), Qt::CaseInsensitive) != 0)
      return false;
    value = 17;
    return true;
  };
  TRecordingCanvas canvas;
  engine.Render(canvas);
  EXPECT_EQ(canvas.TextsOf(),
            QStringList({QStringLiteral("inkl. 7,60% MWSt"), QStringLiteral("17 17 1:1 + 2=3")}));
}

// Each template has one fault that shows only when Prepare evaluates it; loading happens outside
// the try block and must succeed. The expected text is a part of the message.
TEST(ReportEngine, RefusesWhatItCannotResolve) {
  const std::pair<const char *, const char *> cases[] = {
      {"<band kind='masterdata' dataset='Fehlt' height='5'/>", "Die Datenquelle Fehlt ist nicht bekannt."},
      {"<band kind='title' height='5'><text left='0' top='0' width='9' "
       "height='5'>[Rows.\"Fehlt\"]</text></band>",
       "Das Feld \"Fehlt\" gibt es in der Datenquelle Rows nicht."},
      {"<band kind='title' height='5'><text left='0' top='0' width='9' height='5'>[Unbekannt]</text></band>",
       "Die Variable Unbekannt ist nicht bekannt."},
      {"<band kind='title' height='5'><text left='0' top='0' width='9' height='5'>[NIX(1)]</text></band>",
       "Die Funktion NIX ist nicht bekannt."},
      {"<band kind='title' height='5'><text left='0' top='0' width='9' height='5'>[IIF(1, 2)]</text></band>",
       "Die Funktion IIF braucht 3 Argumente."},
      {"<band kind='title' height='5'><text left='0' top='0' width='9' height='5'>[SLoop]</text></band>",
       "verweist zu tief auf sich selbst"},
  };
  for (const auto &[bands, fault] : cases) {
    TReportEngine engine;
    engine.LoadFromText(Template(bands));
    engine.SetDataSet(QStringLiteral("Rows"), Rows(1));
    // A text that refers to itself must end in an error, not in a crash.
    engine.OnGetValue = [](const QString &name, QVariant &value, TReportEvaluator &evaluator) {
      if (name != QLatin1String("SLoop"))
        return false;
      // The expression names SLoop again, so evaluating it calls this function anew until the
      // engine's depth limit raises the error.
      value = evaluator.Evaluate(QStringLiteral("'x' + SLoop"));
      return true;
    };
    try {
      engine.Prepare();
      ADD_FAILURE() << bands;
    } catch (const EReportError &error) {
      EXPECT_TRUE(error.Message().contains(QString::fromUtf8(fault))) << error.what();
    }
  }
}

// The title reads a field before any row band runs, which opens the data set on row 1; the first
// band goes on from there without opening it again. After the second band no row is current, so
// the summary's name is empty.
TEST(ReportEngine, OpensADataSetAtItsFirstUseOnItsFirstRow) {
  TReportEngine engine;
  engine.LoadFromText(Template(R"(
    <band kind='title' height='5'><text left='0' top='0' width='60' height='5'>Erste: [Rows."Name"]</text></band>
    <band kind='masterdata' dataset='Rows' height='5'><text left='0' top='0' width='60' height='5'>[Rows."No"]</text></band>
    <band kind='masterdata' dataset='Rows' height='5'><text left='0' top='0' width='60' height='5'>b[Rows."No"]</text></band>
    <band kind='summary' height='5'><text left='0' top='0' width='60' height='5'>Danach: [Rows."Name"]</text></band>)"));
  auto rows = Rows(2);
  auto unused = Rows(2);
  engine.SetDataSet(QStringLiteral("Rows"), rows);
  engine.SetDataSet(QStringLiteral("Unused"), unused);
  TRecordingCanvas canvas;
  engine.Render(canvas);
  EXPECT_EQ(canvas.TextsOf(),
            QStringList({QStringLiteral("Erste: Karte 1"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("Danach: ")}));
  // Once for the title, once more for the second band; drawing reads no rows again.
  EXPECT_EQ(rows->OpenCount, 2);
  EXPECT_EQ(unused->OpenCount, 0);
}

TEST(ReportEngine, WritesAPdfWithItsPagesAndTexts) {
  TReportEngine engine;
  engine.LoadFromText(Template(kPagedBands));
  engine.SetDataSet(QStringLiteral("Rows"), Rows(28));
  const QString file = QDir(qxtest::TempRoot()).filePath(QStringLiteral("report.pdf"));
  engine.ExportToPdf(file);
  EXPECT_EQ(qxtest::PdfPageCount(file), 4);
  const QStringList lines = qxtest::PdfLines(file);
  EXPECT_TRUE(lines.contains(QStringLiteral("Seite 3 von 4")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Karte 28")));

  // Pages 2 to 3 only.
  QPdfWriter writer(file);
  // The file is read while the writer still exists, so Print must have finished the document when
  // it returns. Titel stands on page 1 alone, and its absence shows that the range was kept.
  engine.Print(writer, 2, 3);
  EXPECT_EQ(qxtest::PdfPageCount(file), 2);
  EXPECT_FALSE(qxtest::PdfLines(file).contains(QStringLiteral("Titel")));

  EXPECT_THROW(engine.ExportToPdf(QStringLiteral("/nonexistent/folder/report.pdf")), EReportError);
}

// The content of every compressed stream of a PDF file, one after the other.
QByteArray PdfStreams(const QString &file) {
  QFile pdf(file);
  if (!pdf.open(QIODevice::ReadOnly))
    return {};
  const QByteArray data = pdf.readAll();
  QByteArray streams;
  qsizetype from = 0;
  for (;;) {
    // Searches for the keyword as plain bytes; without a further one, or without its end, the
    // streams gathered so far are the result.
    const qsizetype begin = data.indexOf("stream", from);
    if (begin < 0)
      return streams;
    // Skips the 6 letters of the keyword and the line end behind it, either CR LF or LF, because
    // the zlib data starts only after it.
    qsizetype body = begin + 6;
    if (data.mid(body, 2) == "\r\n")
      body += 2;
    else if (data.mid(body, 1) == "\n")
      body += 1;
    const qsizetype end = data.indexOf("endstream", body);
    if (end < 0)
      return streams;
    // qUncompress wants the length ahead of the zlib stream; a guess is enough.
    streams += qUncompress(QByteArray("\x00\x10\x00\x00", 4) + data.mid(body, end - body));
    // Steps over the 9 letters of endstream; otherwise the stream in that word would be taken for
    // the next start.
    from = end + 9;
  }
}

// Three rows of two texts and the summary make seven texts, of which only the summary is wider
// than its box, so a single clip is expected.
TEST(ReportEngine, ClipsOnlyATextWiderThanItsBox) {
  TReportEngine engine;
  engine.LoadFromText(Template(R"(
    <band kind='masterdata' dataset='Rows' height='5'>
      <text left='0' top='0' width='40' height='5' wrap='false'>[Rows."Name"]</text>
      <text left='40' top='0' width='30' height='5' align='right' font-size='9' bold='true'>[Rows."No"]</text>
    </band>
    <band kind='summary' height='5'>
      <text left='0' top='0' width='10' height='5' wrap='false'>Viel zu breit für sein Feld</text></band>)"));
  engine.SetDataSet(QStringLiteral("Rows"), Rows(3));
  const QString file = QDir(qxtest::TempRoot()).filePath(QStringLiteral("clip.pdf"));
  engine.ExportToPdf(file);
  const QByteArray content = PdfStreams(file);
  // BT opens a text object in PDF. If unpacking gave nothing, the count below would be 0 for
  // another reason than missing clips, so this is checked first.
  ASSERT_TRUE(content.contains("BT")) << "no text found in the PDF's streams";
  // In PDF content W, or W* for the even-odd rule, sets the clip path, and n ends the path without
  // painting it.
  static const QRegularExpression clip(QStringLiteral("\\bW\\*? n\\b"));
  EXPECT_EQ(QString::fromLatin1(content).count(clip), 1);
}

} // namespace
