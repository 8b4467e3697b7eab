// The form translator and the crash dialog.
#include "library/core/ui/QXCrashDialog.h"
#include "library/core/ui/QXFormTranslator.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

namespace {

// Translates the context "Forms" from a table.
class TTableTranslator : public QTranslator {
public:
  std::map<QString, QString> Texts;
  // The base class counts as empty when no translation file is loaded, and installTranslator then
  // sends no language change.
  bool isEmpty() const override { return false; }
  QString translate(const char *context, const char *source, const char *, int) const override {
    if (QByteArray(context) != "Forms")
      return QString();
    // A null result tells Qt that this translator has no entry, and the source text is used.
    // "Kartennummer" is left out of the table below and so stays German.
    const auto found = Texts.find(QString::fromUtf8(source));
    return found == Texts.end() ? QString() : found->second;
  }
};

struct TForm {
  TForm() {
    dialog.setWindowTitle(QStringLiteral("Bereichsauswahl"));
    auto *layout = new QVBoxLayout(&dialog);
    label = new QLabel(QStringLiteral("Auswahl"), &dialog);
    button = new QPushButton(QStringLiteral("&Abbrechen"), &dialog);
    group = new QGroupBox(QStringLiteral("Auswahl"), &dialog);
    // Has the same text as the label and the group box, so a translator that treated edits like
    // captions would be noticed.
    edit = new QLineEdit(QStringLiteral("Auswahl"), &dialog);
    tabs = new QTabWidget(&dialog);
    tabs->addTab(new QWidget(tabs), QStringLiteral("Alles"));
    tree = new QTreeWidget(&dialog);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kartennummer")});
    // The list type is spelled out because the pointers have different types, from which no common
    // element type can be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{label, button, group, edit, tabs, tree})
      layout->addWidget(widget);
  }
  // The order here is the order of the expected lists in the test: window title, label, button,
  // group, edit, tab, then both header columns.
  QStringList Texts() const {
    return {dialog.windowTitle(),
            label->text(),
            button->text(),
            group->title(),
            edit->text(),
            tabs->tabText(0),
            tree->headerItem()->text(0),
            tree->headerItem()->text(1)};
  }
  QDialog dialog;
  QLabel *label;
  QPushButton *button;
  QGroupBox *group;
  QLineEdit *edit;
  QTabWidget *tabs;
  QTreeWidget *tree;
};

TEST(FormTranslator, TranslatesShownFormsAndReturnsToTheGermanTexts) {
  InstallFormTranslator();
  TTableTranslator english;
  english.Texts = {{"Bereichsauswahl", "Range selection"},
                   {"Auswahl", "Selection"},
                   {"&Abbrechen", "&Cancel"},
                   {"Alles", "All"},
                   {"Name", "Name"}};
  QCoreApplication::installTranslator(&english);
  TForm form;
  // The German texts were set in the constructor with the translator already installed; they
  // change when the dialog is shown.
  form.dialog.show();
  // An edit's text is data: it stays.
  EXPECT_EQ(form.Texts(), QStringList({"Range selection", "Selection", "&Cancel", "Selection", "Auswahl",
                                       "All", "Name", "Kartennummer"}));

  // A text the code sets later is the new German text.
  form.label->setText(QStringLiteral("Keine Auswahl"));
  QCoreApplication::removeTranslator(&english);
  // Qt posts the language change to the top-level windows, so the German texts return only once
  // events are handled. The label must come back as "Keine Auswahl", not as the "Auswahl" it was
  // built with.
  QCoreApplication::processEvents();
  EXPECT_EQ(form.Texts(), QStringList({"Bereichsauswahl", "Keine Auswahl", "&Abbrechen", "Auswahl", "Auswahl",
                                       "Alles", "Name", "Kartennummer"}));
}

TEST(CrashDialog, ShowsTheLogBySectionsAndOffersSendingOnlyWhenConfigured) {
  const QString log = QStringLiteral("[Generell]\nFehler: Signal 11 (SIGSEGV)\n\n[Call Stack]\n#0 main\n\n"
                                     "[Module]\n/usr/lib/x\n\n[CPU]\nThreads: 1\n");
  // The section body comes without its heading and without the blank line that ends it. An unknown
  // section gives an empty string.
  EXPECT_EQ(CrashLogSection(log, QStringLiteral("Call Stack")), QStringLiteral("#0 main"));
  EXPECT_EQ(CrashLogSection(log, QStringLiteral("CPU")), QStringLiteral("Threads: 1"));
  EXPECT_EQ(CrashLogSection(log, QStringLiteral("Fehlt")), QString());

  TQXCrashDialog offline(log, false, QString());
  EXPECT_EQ(offline.windowTitle(), QStringLiteral("Fehler"));
  EXPECT_FALSE(offline.SendReport());
  // The dialog is never shown, so isVisible would be false in any case. isVisibleTo asks whether
  // the details would appear together with the dialog.
  EXPECT_FALSE(offline.Details()->isVisibleTo(&offline));
  QStringList pages;
  for (int i = 0; i < offline.Details()->count(); ++i)
    pages << offline.Details()->tabText(i);
  // The pages follow the order of the bracketed headings in the log.
  EXPECT_EQ(pages, QStringList({"Generell", "Call Stack", "Module", "CPU"}));
  offline.findChild<QPushButton *>(QStringLiteral("BDetails"))->click();
  EXPECT_TRUE(offline.Details()->isVisibleTo(&offline));

  TQXCrashDialog online(log, true, QStringLiteral("https://support.invalid/"));
  EXPECT_TRUE(online.SendReport());
  EXPECT_NE(online.findChild<QLabel *>(QStringLiteral("LSupport")), nullptr);
  // A click works without showing the dialog. Restart both sets its flag and accepts the dialog,
  // so a caller can tell it from a plain close.
  online.findChild<QPushButton *>(QStringLiteral("BRestart"))->click();
  EXPECT_TRUE(online.RestartRequested());
  EXPECT_EQ(online.result(), QDialog::Accepted);
}

} // namespace
