/*
 * Checks ParseReportTemplate from two sides. One sample with a page, a font, three bands and three
 * objects is parsed, and the resulting TReportTemplate is compared field by field, down to the
 * objects held in its first band. Then a table of small faulty templates is run, and each must end
 * in an EReportError whose German message names the fault. The two tests share no state, but the
 * second depends on the exact wording of the messages.
 */
#include "platform/reportengine/ReportError.h"
#include "platform/reportengine/ReportTemplate.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportTemplate, ReadsPageFontBandsAndObjects) {
  // The raw string keeps its line breaks and indentation, and the check of Source below relies on
  // both.
  const TReportTemplate report = ParseReportTemplate(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Quittung -->
<report name="Quittung" copies="2" collate="false">
  <page size="A5" orientation="landscape" margin-left="12" margin-top="8" margin-right="6" margin-bottom="4"/>
  <font family="DejaVu Serif" size="9"/>
  <band kind="title" height="30">
    <text left="0" top="1" width="80" height="6" align="right" valign="bottom" font-size="14" bold="true"
          stretch="true" wrap="false" frame="left bottom" line-width="0.4">
      Firma: [Quittung."Company"]
         zweite Zeile
    </text>
    <line x1="0" y1="29" x2="100" y2="29" line-width="0.3"/>
    <frame left="1" top="2" width="3" height="4"/>
  </band>
  <band kind="masterdata" dataset="Ladungen" height="5"/>
  <band kind="pagefooter" height="6"/>
</report>)");
  EXPECT_EQ(report.Name, QStringLiteral("Quittung"));
  EXPECT_EQ(report.Copies, 2);
  EXPECT_FALSE(report.Collate);
  // PaperSize stays upright, 148 x 210, even for landscape. PageSize() is what swaps the sides.
  EXPECT_EQ(report.Page.PaperSize, QSizeF(148, 210));
  EXPECT_EQ(report.Page.PageSize(), QSizeF(210, 148));
  // Margins apply to the turned page: 12 + 6 leaves a width of 192, and 8 + 4 leaves a height of
  // 136.
  EXPECT_EQ(report.Page.PrintArea(), QRectF(12, 8, 210 - 18, 148 - 12));
  ASSERT_EQ(report.Bands.size(), 3u);
  EXPECT_EQ(report.Bands[1].DataSet, QStringLiteral("Ladungen"));
  // Band() looks a band up by its kind. A kind that the template lacks gives a false result, not
  // an error.
  ASSERT_TRUE(report.Band(TReportBandKind::PageFooter));
  EXPECT_FALSE(report.Band(TReportBandKind::Summary));

  const std::vector<TReportObject> &objects = report.Bands[0].Objects;
  ASSERT_EQ(objects.size(), 3u);
  const TReportObject &text = objects[0];
  EXPECT_EQ(text.Rect, QRectF(0, 1, 80, 6));
  // The blank space around the text and the indentation of its second line are dropped, while the
  // line break between the two lines stays.
  EXPECT_EQ(text.Source, QStringLiteral("Firma: [Quittung.\"Company\"]\nzweite Zeile"));
  EXPECT_EQ(text.Content.Expressions().size(), 1u);
  EXPECT_EQ(text.Align, TReportAlign::Right);
  EXPECT_EQ(text.VAlign, TReportVAlign::Bottom);
  EXPECT_TRUE(text.Stretch);
  EXPECT_FALSE(text.WordWrap);
  EXPECT_EQ(text.FrameSides, unsigned(fsLeft | fsBottom));
  EXPECT_EQ(text.LineWidth, 0.4);
  EXPECT_EQ(text.Font.Family, QStringLiteral("DejaVu Serif")); // from the report's font
  // The object's own font-size of 14 wins over the 9 of the report's font.
  EXPECT_EQ(text.Font.Size, 14);
  EXPECT_TRUE(text.Font.Bold);
  EXPECT_EQ(objects[1].Kind, TReportObject::okLine);
  EXPECT_EQ(objects[1].Line, QLineF(0, 29, 100, 29));
  EXPECT_EQ(objects[2].Kind, TReportObject::okFrame);
  // The frame element has no frame attribute, and it then gets every side.
  EXPECT_EQ(objects[2].FrameSides, unsigned(fsAll));
}

TEST(ReportTemplate, NamesTheLineAndTheFault) {
  // Each pair is a template and a fragment of the message it must cause. Column 32 in the third
  // case equals the length of the whole bande tag, so the reported position is where the tag ends,
  // not where it starts.
  const std::pair<const char *, const char *> cases[] = {
      {"<reprot name='x'/>", "Das Element <report> fehlt"},
      {"<report/>", "keinen Namen"},
      {"<report name='x'>\n<bande kind='title' height='5'/></report>",
       "Zeile 2, Spalte 32: Das Element <bande>"},
      {"<report name='x'><page size='B5'/></report>", "size=\"B5\": erlaubt sind A3"},
      {"<report name='x'><page size='A4' width='100'/></report>", "entweder size oder width"},
      {"<report name='x'><page margin-left='200'/></report>", "keinen Platz"},
      {"<report name='x'><band kind='title' height='-1'/></report>",
       "height=\"-1\" ist keine Zahl von 0 bis 1000"},
      {"<report name='x'><band kind='title' height='5' dataset='L'/></report>", "Nur ein Band masterdata"},
      {"<report name='x'><band kind='masterdata' height='5'/></report>", "braucht eine Datenquelle"},
      {"<report name='x'><band kind='title' height='5'/><band kind='title' height='5'/></report>",
       "schon einmal"},
      {"<report name='x'><band kind='kopf' height='5'/></report>", "kind=\"kopf\": erlaubt sind"},
      {"<report name='x'><band kind='title' height='5'><text left='0' top='0' "
       "width='9'>a</text></band></report>",
       "Das Attribut height fehlt bei <text>"},
      {"<report name='x'><band kind='title' height='5'><text left='0' top='0' width='9' height='5' "
       "colour='red'/>"
       "</band></report>",
       "Das Attribut colour ist bei <text> nicht erlaubt"},
      {"<report name='x'><band kind='title' height='5'><text left='0' top='0' width='9' height='5' "
       "wrap='ja'/>"
       "</band></report>",
       "wrap=\"ja\": erlaubt sind true und false"},
      {"<report name='x'>\n<band kind='title' height='5'>\n<text left='0' top='0' width='9' height='5'>[1 "
       "+</text>"
       "</band></report>",
       "Zeile 3: Im Text '[1 +' fehlt die schliessende Klammer"},
      {"<report name='x'><band kind='title' height='5'>Text</band></report>", "Text ist hier nicht erlaubt"},
      {"<report name='x'><band kind='title' height='5'></report>", "Zeile 1"},
  };
  for (const auto &[text, fault] : cases) {
    try {
      ParseReportTemplate(QByteArray(text));
      // Reached when the parser returns normally. The failure is recorded without leaving the
      // loop, so the later cases still run.
      ADD_FAILURE() << text << " was accepted";
    } catch (const EReportError &error) {
      // The fragment may stand anywhere in the message, so a case can check the position, the
      // fault or both.
      EXPECT_TRUE(error.Message().contains(QString::fromUtf8(fault))) << text << "\n  " << error.what();
    }
  }
}

} // namespace
