/*
 * Drives TReportDesigner against a real TReportEngine and a data set in memory. Text goes in
 * through SetText, UpdatePreview parses it and lays it out, and the outcome is read from Status()
 * and from the engine's template. Saving goes through a function handed in by the caller, so the
 * tests record what would be written, or throw in its place, without touching the disk. The engine
 * outlives each designer, which lets the tests see what a closed designer leaves behind.
 */
#include "platform/reportengine/ReportError.h"
#include "platform/reportengine/ui/ReportDesigner.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReportDoubles.h"

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString Template(const QString &name, int rows) {
  return QStringLiteral(
             "<report name='%1'>\n<page size='A6'/>\n"
             "<band kind='masterdata' dataset='Rows' height='%2'>\n"
             "<text left='0' top='0' width='50' height='5'>[Rows.\"Name\"]</text>\n</band>\n</report>\n")
      .arg(name)
      .arg(rows);
}

class ReportDesigner : public ::testing::Test {
protected:
  void SetUp() override {
    engine.LoadFromText(Template(QStringLiteral("Alt"), 10).toUtf8(), QStringLiteral("/reports/Alt.qxr"));
    // Twenty equal rows make the page count depend on the band height alone.
    engine.SetDataSet(QStringLiteral("Rows"),
                      std::make_shared<qxtest::TMemoryDataSet>(
                          QStringList{QStringLiteral("Name")},
                          std::vector<QVariantList>(20, QVariantList{QStringLiteral("Karte")})));
  }

  TReportEngine engine;
  QString savedFile;
  QByteArray savedText;
  TReportSaveFunction save = [this](const QString &file, const QByteArray &text) {
    savedFile = file;
    savedText = text;
  };
};

TEST_F(ReportDesigner, PreviewsTheTextAndKeepsTheLastGoodTemplate) {
  TReportDesigner designer(engine, save);
  EXPECT_EQ(designer.Text(), Template(QStringLiteral("Alt"), 10));
  // 200 mm of rows do not fit on the 148 mm of an A6 page.
  EXPECT_EQ(designer.Status(), QStringLiteral("2 Seiten")); // 20 rows of 10 mm on A6

  designer.SetText(
      Template(QStringLiteral("Neu"), 5).replace(QLatin1String("</band>"), QLatin1String("</bnd>")));
  // Called directly so that the status is up to date when the next line reads it.
  designer.UpdatePreview();
  EXPECT_TRUE(designer.Status().startsWith(QStringLiteral("Fehler in der Berichtsvorlage, Zeile 5")))
      << designer.Status().toStdString();
  // The faulty text must not replace the template that was parsed before it.
  EXPECT_EQ(engine.Template().Name, QStringLiteral("Alt"));

  designer.SetText(Template(QStringLiteral("Neu"), 5));
  designer.UpdatePreview();
  // Twenty rows of 5 mm need 100 mm and fit on one page.
  EXPECT_EQ(designer.Status(), QStringLiteral("1 Seite"));
  EXPECT_EQ(engine.Template().Name, QStringLiteral("Neu"));

  // The data sets and functions are listed for the author.
  const QList<QTreeWidgetItem *> fields =
      designer.findChild<QTreeWidget *>(QStringLiteral("TVNames"))
          ->findItems(QStringLiteral("Rows.\"Name\""), Qt::MatchRecursive);
  EXPECT_EQ(fields.size(), 1);
}

TEST_F(ReportDesigner, SavesThroughTheCallerAndRestoresAnUnsavedTemplate) {
  {
    TReportDesigner designer(engine, save);
    designer.SetText(Template(QStringLiteral("Neu"), 5));
    ASSERT_TRUE(designer.Save());
    // The path is the one given to LoadFromText in SetUp.
    EXPECT_EQ(savedFile, QStringLiteral("/reports/Alt.qxr"));
    EXPECT_EQ(savedText, Template(QStringLiteral("Neu"), 5).toUtf8());
    EXPECT_FALSE(designer.Modified());
    EXPECT_TRUE(designer.Status().startsWith(QStringLiteral("Gespeichert")));

    designer.SetText(Template(QStringLiteral("Entwurf"), 5));
    designer.UpdatePreview();
    // The preview hands the draft to the engine before it is saved. That is why closing the
    // designer has to put the saved template back.
    EXPECT_EQ(engine.Template().Name, QStringLiteral("Entwurf"));
  }
  // Closed without saving the draft: the saved template is the engine's again.
  EXPECT_EQ(engine.Template().Name, QStringLiteral("Neu"));

  // An error thrown by the save function must not escape from Save(), which returns false and
  // shows the message in the status.
  TReportDesigner designer(engine, [](const QString &, const QByteArray &) {
    throw EReportError(QStringLiteral("Der Ordner ist schreibgeschützt."));
  });
  designer.SetText(Template(QStringLiteral("Anders"), 5));
  EXPECT_FALSE(designer.Save());
  EXPECT_TRUE(designer.Status().contains(QStringLiteral("schreibgeschützt")));
  designer.SetText(QStringLiteral("<report>"));
  EXPECT_FALSE(designer.Save());
  EXPECT_TRUE(designer.Status().startsWith(QStringLiteral("Der Bericht wurde nicht gespeichert.")))
      << designer.Status().toStdString();
}

} // namespace
