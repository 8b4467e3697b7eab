// The program in English: every window and page opened with the English
// translation, the long-lived dialogs made before the language was chosen.
// No text on screen may be a German text that the translation translates.
// Each window is kept as a picture in build/screenshots/english.
#include "tests/app/shell/MainWindowFixture.h"

#include "app/cardui/CardAdministration.h"
#include "app/cardui/CardProperties.h"
#include "app/cardui/SimpleVorlan.h"
#include "app/cardui/ValueCard.h"
#include "app/cardui/VorlanValue.h"
#include "app/database/UCSTables.h"
#include "app/dialogs/CardLogon.h"
#include "app/dialogs/DBSettings.h"
#include "app/dialogs/MasterSettings.h"
#include "app/dialogs/OperatorNo.h"
#include "app/dialogs/SecuritySettings.h"
#include "app/dialogs/UserAdministration.h"
#include "app/dialogs/UserLogon.h"
#include "app/reports/RangeSelection.h"
#include "app/reports/Reports.h"
#include "app/reports/VorlanProtocol.h"
#include "app/shell/VRLSettings.h"
#include "library/core/QXLocalization.h"
#include "library/core/ui/QXAbout.h"
#include "library/core/ui/QXCrashDialog.h"
#include "library/core/ui/QXDialogsEx.h"
#include "library/core/ui/QXFormTranslator.h"
#include "library/settings/ui/QXSettingsEditor.h"
#include "platform/reportengine/ui/ReportPrinting.h"
#include "tests/library/core/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QXmlStreamReader>

#include <functional>
#include <set>

namespace qxtest {
namespace {

const QString ProgramName = QStringLiteral("vorlan");
const QString ShotDir = QStringLiteral(QX_BUILD_DIR "/screenshots/english");

QString WithoutAccelerators(QString text) {
  return text.remove(QLatin1Char('&')).trimmed();
}

// The German texts that the English translation translates: whole texts, and
// the formats (with their placeholders as wildcards) that have words enough
// not to match anything.
class TGermanTexts {
public:
  TGermanTexts() {
    QFile file(QStringLiteral(QX_SOURCE_DIR "/translations/vorlan.ENU.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement)
        continue;
      if (xml.name() == QLatin1String("source")) {
        source = xml.readElementText();
      } else if (xml.name() == QLatin1String("translation")) {
        const bool vanished = xml.attributes().value(QLatin1String("type")) == QLatin1String("vanished");
        const QString translation = xml.readElementText();
        if (!vanished && !translation.isEmpty() && translation != source)
          Add(source);
      }
    }
  }

  // The German source that `text` shows; empty when none.
  QString Match(const QString &shown) const {
    const QString text = WithoutAccelerators(shown);
    if (text.isEmpty())
      return QString();
    if (m_Texts.count(text) != 0)
      return text;
    for (const auto &[source, pattern] : m_Formats)
      if (pattern.match(text).hasMatch())
        return source;
    return QString();
  }

private:
  void Add(const QString &source) {
    // Format's placeholders and Qt's (%1).
    static const QRegularExpression placeholder(
        QStringLiteral("%(\\d+:)?-?\\d*(\\.\\d+)?[sdfunxgemp]|%\\d+"));
    if (!source.contains(placeholder)) {
      m_Texts.insert(WithoutAccelerators(source));
      return;
    }
    QString pattern;
    qsizetype letters = 0;
    qsizetype at = 0;
    for (auto match = placeholder.globalMatch(source); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      const QString literal = WithoutAccelerators(source.mid(at, found.capturedStart() - at));
      letters += std::count_if(literal.begin(), literal.end(), [](QChar c) { return c.isLetter(); });
      pattern += QRegularExpression::escape(source.mid(at, found.capturedStart() - at).remove('&')) +
                 QStringLiteral(".*");
      at = found.capturedEnd();
    }
    const QString tail = source.mid(at).remove('&');
    letters += std::count_if(tail.begin(), tail.end(), [](QChar c) { return c.isLetter(); });
    pattern += QRegularExpression::escape(tail);
    if (letters >= 6)
      m_Formats.emplace_back(source,
                             QRegularExpression(QLatin1Char('^') + pattern.trimmed() + QLatin1Char('$'),
                                                QRegularExpression::DotMatchesEverythingOption));
  }

  std::set<QString> m_Texts;
  std::vector<std::pair<QString, QRegularExpression>> m_Formats;
};

// The texts of a window that are on screen: captions, labels, buttons,
// group boxes, tabs, menus and actions, tool tips, edits, combo boxes and the
// rows and headers of lists and trees.
class TScreenTexts {
public:
  void Window(QWidget *window) {
    Add(window->windowTitle());
    Visit(window);
    for (QWidget *child : window->findChildren<QWidget *>())
      if (child->isVisibleTo(window))
        Visit(child);
  }
  void Add(const QString &text) {
    if (!text.isEmpty())
      m_Texts << text;
  }
  const QStringList &Texts() const { return m_Texts; }

private:
  void Visit(QWidget *widget) {
    Add(widget->toolTip());
    if (auto *label = qobject_cast<QLabel *>(widget))
      Add(label->text());
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
      Add(button->text());
    if (auto *group = qobject_cast<QGroupBox *>(widget))
      Add(group->title());
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
      Add(edit->text());
      Add(edit->placeholderText());
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
      Add(memo->toPlainText());
    if (auto *combo = qobject_cast<QComboBox *>(widget))
      for (int i = 0; i < combo->count(); ++i)
        Add(combo->itemText(i));
    if (auto *tabs = qobject_cast<QTabWidget *>(widget))
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
          Add(tabs->tabText(i));
    if (auto *bar = qobject_cast<QMenuBar *>(widget))
      Actions(bar->actions());
    if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model())
      Model(*view->model(), {});
    Actions(widget->actions());
  }
  void Actions(const QList<QAction *> &actions) {
    for (QAction *action : actions) {
      if (action->isSeparator() || !action->isVisible())
        continue;
      Add(action->text());
      if (action->toolTip() != WithoutAccelerators(action->text()))
        Add(action->toolTip());
      if (QMenu *menu = action->menu())
        Actions(menu->actions());
    }
  }
  void Model(const QAbstractItemModel &model, const QModelIndex &parent) {
    if (!parent.isValid())
      for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
        for (int section = 0; section < (orientation == Qt::Horizontal ? model.columnCount() : 0); ++section)
          Add(model.headerData(section, orientation).toString());
    for (int row = 0; row < model.rowCount(parent); ++row)
      for (int column = 0; column < model.columnCount(parent); ++column) {
        const QModelIndex index = model.index(row, column, parent);
        Add(index.data().toString());
        Add(index.data(Qt::ToolTipRole).toString());
        if (column == 0)
          Model(model, index);
      }
  }

  QStringList m_Texts;
};

class English : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    QDir(ShotDir).removeRecursively();
    QDir().mkpath(ShotDir);
  }
  void TearDown() override {
    FinalizeQXLocalization();
    MainWindowTest::TearDown();
  }

  // Every German text on the window (and on the message boxes shown so far).
  void Look(QWidget *window, const QString &name) {
    QCoreApplication::processEvents();
    TScreenTexts texts;
    texts.Window(window);
    // A message box is the program's message form, whose texts are translated when it shows.
    for (const TShownBox &box : dialogs->Boxes) {
      texts.Add(QCoreApplication::translate("Forms", box.Text.toUtf8().constData()));
      texts.Add(box.Title);
    }
    dialogs->Boxes.clear();
    for (const QString &text : texts.Texts())
      if (const QString source = german.Match(text); !source.isEmpty())
        found << name + QStringLiteral(": \"") + text + QStringLiteral("\" (") + source + QLatin1Char(')');
    window->grab().save(ShotDir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
  }
  // Looks at every page of the page control, each shown in turn.
  void LookAtPages(QWidget *window, QTabWidget *pages, const QString &name) {
    for (int i = 0; i < pages->count(); ++i)
      if (pages->isTabVisible(i)) {
        pages->setCurrentIndex(i);
        Look(window, name + QLatin1Char('-') + QString::number(i + 1));
      }
  }
  // Opens a modal window of type T with `open`, looks at it (its pages
  // too), lets `then` act on it, and closes it.
  template <class T>
  void LookAtModal(const QString &name, const std::function<void()> &open,
                   const std::function<void(T *)> &then = {}) {
    bool seen = false;
    WhenModalOpens<T>([&](T *window) {
      seen = true;
      if (auto *pages = window->template findChild<QTabWidget *>())
        LookAtPages(window, pages, name);
      else
        Look(window, name);
      if (then)
        then(window);
      if (window->isVisible())
        window->reject();
    });
    open();
    EXPECT_TRUE(seen) << name.toStdString();
  }

  TGermanTexts german;
  QStringList found;
};

TEST_F(English, EveryWindowAndPageShowsNoGermanTextThatHasATranslation) {
  // The main window and the dialogs the program makes at its start, in German still.
  auto dbSettings = std::make_unique<TFDBSettings>(*database);
  auto options = std::make_unique<TFMasterSettings>(*database, *dbSettings, reports.get());
  auto security = std::make_unique<TFSecuritySettings>(*dm, *database);
  auto userLogon = std::make_unique<TFUserLogon>(*dm, *database);
  auto cardLogon = std::make_unique<TFCardLogon>(*dm, *database);

  // As the program: the literal captions of its forms are translated when shown.
  InstallFormTranslator();
  CreateQXLocalizer(QStringLiteral(QX_TRANSLATIONS_DIR), ProgramName);
  ChooseLanguageAtStart(QStringLiteral("ENU"), LocaleFromName(QStringLiteral("de_CH")));
  ASSERT_EQ(Localizer()->CurrentLocale(), LocaleFromName(QStringLiteral("en_US")));
  RunStartUp();
  if (TQXAbout *about = ExistingAboutBox())
    about->Form()->close();

  // The main window before a card was read, then with a value card read and loaded.
  LookAtPages(main.get(), main->PCMain, QStringLiteral("main"));
  main->FCardAdministration->AddValueCard(1234);
  sim->InsertCard(SchulthessValueCardImage(1234, Currency::FromUnits(25)), TSmartCardType::SCT_SLE_4442);
  const auto cardEventsDone = [this] {
    return ProcessEventsUntil([this] { return !dm->TCardEventPush().Active() && !dm->CardEventBusy(); });
  };
  ASSERT_TRUE(cardEventsDone());
  main->FCAValueCard->FSCValue[0]->ASBWriteCard->click();
  ASSERT_TRUE(cardEventsDone());
  main->PCMain->setCurrentWidget(main->TSCardAdministration);
  main->FCardAdministration->TVCards->expandAll();
  LookAtPages(main.get(), main->PCCardAdministration, QStringLiteral("card-administration"));
  LookAtPages(main.get(), main->PCMain, QStringLiteral("main-with-card"));
  for (QMenu *menu : main->menuBar()->findChildren<QMenu *>()) {
    TScreenTexts texts;
    texts.Add(menu->title());
    // The language menu names each language in its own language.
    if (menu != main->MLanguage)
      for (QAction *action : menu->actions())
        texts.Add(action->text());
    for (const QString &text : texts.Texts())
      if (const QString source = german.Match(text); !source.isEmpty())
        found << QStringLiteral("menu: \"") + text + QStringLiteral("\"");
  }

  // The card administration's dialogs and question.
  main->PCMain->setCurrentWidget(main->TSCardAdministration);
  ASSERT_TRUE(main->FCardAdministration->SelectCardByNumber(1234));
  LookAtModal<TFCardProperties>(QStringLiteral("card-properties"),
                                [&] { main->FCardAdministration->AEdit->trigger(); });
  main->FCardAdministration->SelectCardByID(0, {});
  LookAtModal<TFCardProperties>(QStringLiteral("card-group-properties"),
                                [&] { main->FCardAdministration->ANewCardGroup->trigger(); });
  main->FCardAdministration->SelectCardByNumber(1234);
  dialogs->Answers = {mrNo};
  main->FCardAdministration->ADelete->trigger();
  main->FCAValueCard->ASBDeleteCard->click();
  Look(main.get(), QStringLiteral("questions"));

  // The report list's range, a receipt's preview.
  main->PCMain->setCurrentWidget(main->TSReports);
  ASSERT_GT(main->FReports->CLRReports()->count(), 0);
  main->FReports->CLRReports()->item(0)->setCheckState(Qt::Checked);
  LookAtModal<TFReportRangeSelection>(QStringLiteral("range"), [&] { main->FReports->APreviewExecute(); });
  LookAtModal<QPrintPreviewDialog>(QStringLiteral("receipt-preview"), [&] {
    ASSERT_TRUE(reports->LoadReport(reports->Report(), reports->ReceiptFileName()));
    PreviewReport(reports->Report(), main.get());
  });

  // The options with the dialogs they open; their report list names the reports the program carries.
  options->TreeSettings.ReportFolder = reports->ReportFolderName();
  LookAtModal<TFMasterSettings>(
      QStringLiteral("options"), [&] { options->Execute(0); },
      [&](TFMasterSettings *shown) {
        shown->TLBPredefinedCardValues->setCurrentRow(0);
        LookAtModal<TFVorlanValue>(QStringLiteral("amount"), [&] { shown->ACVEdit->click(); });
        LookAtModal<TFOperatorNo>(QStringLiteral("operator-number"),
                                  [&] { shown->BEOperatorNoButton->click(); });
        LookAtModal<TFDBSettings>(QStringLiteral("database"), [&] { shown->ADBSettings->click(); });
      });

  // Security, users and the logins.
  LookAtModal<TFSecuritySettings>(QStringLiteral("security"), [&] { security->exec(); });
  TUserSecurity users = ProgramUserSecurity(database->Data(), TPasswordCost::Minimum());
  LookAtModal<TFUserAdministration>(
      QStringLiteral("users"), [&] { TFUserAdministration(users, *database, main.get()).exec(); },
      [&](TFUserAdministration *shown) {
        LookAtModal<TFUserEdit>(QStringLiteral("user"), [&] { shown->BNew->click(); });
      });
  TLoginRequest request;
  LookAtModal<TFUserLogon>(QStringLiteral("login"), [&] { userLogon->Execute(request); });
  LookAtModal<TFCardLogon>(QStringLiteral("card-login"), [&] { cardLogon->ShowModal(); });

  // The settings editor, the about box, a message box, the crash dialog.
  LookAtModal<TQXSettingsEditorForm>(QStringLiteral("settings-editor"),
                                     [&] { SettingsEditorForm()->Execute(AppSettings(), false); });
  main->AHAboutExecute();
  if (TQXAbout *about = ExistingAboutBox()) {
    Look(about->Form(), QStringLiteral("about"));
    about->Form()->close();
  }
  LookAtModal<TQXMessageForm>(QStringLiteral("message"), [&] {
    TQXDialogService().MessageBox(QStringLiteral("Text"), QString(), mtWarning, {mbOK}, mbOK);
  });
  TQXCrashDialog crash(QStringLiteral("log"), true, QStringLiteral("https://support.example"));
  crash.show();
  Look(&crash, QStringLiteral("crash"));

  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace qxtest
