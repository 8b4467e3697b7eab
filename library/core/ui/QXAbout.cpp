/*
 * Shows and manages the program's about box. A TQXAbout owns the window and its close timer, while
 * ProcessAbout points to the process-wide box without owning it. Showing the window calls back
 * into FormShown, which fills the labels, lays out the window and raises OnShow. A click or the
 * timer closes it through closeEvent, where OnCloseQuery can refuse. Status and progress setters
 * write straight to the window's widgets, so the window exists for the whole life of the box.
 */
#include "library/core/ui/QXAbout.h"

#include "library/core/QXFileInfo.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXDialogsEx.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

QX_RESOURCESTRING(SAboutCaption, "QXAbout", "Info über %s");

constexpr int DesignWidth = 382;
constexpr int DesignHeight = 139;
constexpr int HeightWithStatus = 166;
constexpr int HeightWithoutStatus = 133;
// The side panels take 64 + 8 = 72 of these pixels, which leaves 18 spare beside the widest label.
constexpr int LabelMargin = 90;

TQXAbout *ProcessAbout = nullptr;
// Set by Show and not reset when a box is freed.
bool AboutShown = false;

bool Terminating() {
  return QXApplication()->IsTerminating();
}

QLabel *NewLabel(QWidget *parent, const char *name, const QString &family, int pixelSize, bool bold) {
  auto *label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont font(family);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

QWidget *NewPanel(QWidget *parent, const char *name) {
  auto *panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

void Raise(const TQXAboutEvent &event, TQXAbout *sender) {
  // Calling an empty std::function would throw, so unset events are skipped.
  if (event)
    event(sender);
}

} // namespace

// --- TQXAboutForm

TQXAboutForm::TQXAboutForm(TQXAbout *about) : m_About(about) {
  setObjectName(QStringLiteral("QXAboutForm"));
  // CustomizeWindowHint with only the title hint leaves out the default close button; a click on
  // the box or the timer does the closing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);

  QWidget *left = NewPanel(this, "PLeft");
  left->setFixedWidth(64);
  IPrgIcon = new QLabel(left);
  IPrgIcon->setObjectName(QStringLiteral("IPrgIcon"));
  IPrgIcon->setFixedSize(33, 33);
  IPrgIcon->setScaledContents(true);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->addWidget(IPrgIcon, 0, Qt::AlignHCenter | Qt::AlignTop);

  QWidget *center = NewPanel(this, "PCenter");
  LProgramName = NewLabel(center, "LProgramName", QStringLiteral("Arial"), 27, true);
  LVersion = NewLabel(center, "LVersion", QStringLiteral("Arial"), 19, true);
  LCopyright = NewLabel(center, "LCopyright", QStringLiteral("Sans Serif"), 11, false);
  PStatus = NewPanel(center, "PStatus");
  PStatus->setFixedHeight(29);
  // Keeps clicks on the status panel from reaching the form, whose mousePressEvent would close it.
  PStatus->setAttribute(Qt::WA_NoMousePropagation);
  PStatus->hide();
  PBStatus = new QProgressBar(PStatus);
  PBStatus->setObjectName(QStringLiteral("PBStatus"));
  PBStatus->setFixedHeight(8);
  PBStatus->setTextVisible(false);
  // A maximum of 0 stands for "no total"; LayoutForm hides the panel on that value.
  PBStatus->setRange(0, 0);
  LStatus = NewLabel(PStatus, "LStatus", QStringLiteral("Sans Serif"), 11, false);
  auto *statusLayout = new QVBoxLayout(PStatus);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->addWidget(PBStatus);
  statusLayout->addWidget(LStatus);
  auto *centerLayout = new QVBoxLayout(center);
  centerLayout->setContentsMargins(0, 4, 0, 4);
  for (QWidget *widget : {static_cast<QWidget *>(LProgramName), static_cast<QWidget *>(LVersion),
                          static_cast<QWidget *>(LCopyright)})
    centerLayout->addWidget(widget);
  centerLayout->addStretch();
  centerLayout->addWidget(PStatus);

  QWidget *right = NewPanel(this, "PRight");
  right->setFixedWidth(8);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(left);
  layout->addWidget(center, 1);
  layout->addWidget(right);

  for (QWidget *clickable : {static_cast<QWidget *>(IPrgIcon), static_cast<QWidget *>(LProgramName),
                             static_cast<QWidget *>(LVersion), static_cast<QWidget *>(LCopyright)})
    clickable->installEventFilter(this);
  resize(DesignWidth, DesignHeight);
}

void TQXAboutForm::LayoutForm() {
  const int heightBefore = height();
  PStatus->setVisible(PBStatus->maximum() != 0);
  int widest = 0;
  for (const QLabel *label : {LProgramName, LVersion, LCopyright, LStatus})
    widest = std::max(widest, label->sizeHint().width());
  // The current width takes part, so the window grows but does not shrink. From 382 by 139, a
  // widest label of 350 gives max(382, 440, 278) = 440.
  const int newWidth = std::max({width(), widest + LabelMargin, 2 * heightBefore});
  // isVisibleTo also answers correctly while the form itself is still hidden, when isVisible would
  // be false.
  setFixedSize(newWidth, PStatus->isVisibleTo(this) ? HeightWithStatus : HeightWithoutStatus);
  CenterOnScreen(this);
}

bool TQXAboutForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) {
    close();
    // Consuming the press stops it from travelling on to mousePressEvent, which would close the
    // form a second time.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TQXAboutForm::mousePressEvent(QMouseEvent *) {
  close();
}

void TQXAboutForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  m_About->FormShown();
}

void TQXAboutForm::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  Raise(m_About->OnHide, m_About);
}

void TQXAboutForm::closeEvent(QCloseEvent *event) {
  // Counting starts at 1 and each SetStatus adds one, so three updates leave a total of 4 and
  // report 3. The message comes before OnCloseQuery, even if that refuses.
  if (m_About->CountUpdateStatus())
    ServiceMessageBox(Format("UpdateStatus was called %d times!", {qint64(m_About->TotalParts()) - 1}),
                      QString(), mtInformation);
  bool canClose = true;
  if (m_About->OnCloseQuery)
    m_About->OnCloseQuery(m_About, canClose);
  if (!canClose) {
    // Ignoring the event keeps the window open, and neither OnClose nor OnHide is raised.
    event->ignore();
    return;
  }
  Raise(m_About->OnClose, m_About);
  event->accept();
}

void TQXAboutForm::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange)
    return;
  if (isActiveWindow()) {
    Raise(m_About->OnActivate, m_About);
    return;
  }
  // Back to the front; the focus only when no modal dialog has it.
  if (QGuiApplication::applicationState() == Qt::ApplicationActive && isVisible()) {
    raise();
    if (!QApplication::activeModalWidget())
      activateWindow();
  }
  Raise(m_About->OnDeactivate, m_About);
}

// --- TQXAbout

TQXAbout::TQXAbout(QWidget *owner) : QObject(owner) {
  // A box held by a form blocks every further one, with or without an owner.
  if (ProcessAbout && ProcessAbout->OwnerForm())
    throw EQXAboutException(
        Format("TQXAbout existiert bereits auf Formular \"%s\"", {ProcessAbout->OwnerForm()->objectName()}));
  QXApplication()->ProcessMessages();
  // The deleted box's destructor clears ProcessAbout, so the next test registers this one. A
  // second ownerless box deletes nothing and stays unregistered.
  if (owner && ProcessAbout && !ProcessAbout->OwnerForm())
    delete ProcessAbout;
  if (!ProcessAbout)
    ProcessAbout = this;

  m_Form = std::make_unique<TQXAboutForm>(this);
  m_Timer = std::make_unique<TQXTimer>();
  m_Timer->SetEnabled(false);
  m_Timer->SetInterval(m_AutoClose);
  m_Timer->SetOnTimer([this](TObject *) {
    // Stopped first, so the timer acts once per start. If OnCloseQuery refuses, the box stays
    // until a click or a new start of the timer.
    m_Timer->Stop();
    m_Form->close();
  });

  m_HelpAction = new QAction(QStringLiteral("Info..."), this);
  m_HelpAction->setObjectName(QStringLiteral("HelpQXAboutForm"));
  m_HelpAction->setStatusTip(QStringLiteral("Zeigt Informationen über die Applikation an."));
  m_HelpAction->setToolTip(m_HelpAction->statusTip());
  connect(m_HelpAction, &QAction::triggered, this, [] {
    // Goes through AboutBox rather than this object, because the registered box may be another
    // one.
    if (TQXAbout *about = AboutBox())
      about->ShowFor(5000);
  });
}

TQXAbout::~TQXAbout() {
  // Closing comes first because the form's handlers call back into this object and need its
  // members alive. A refusal by OnCloseQuery does not stop the destruction.
  if (m_Form && m_Form->isVisible())
    m_Form->close();
  m_Form.reset();
  m_FileInfo.reset();
  m_Timer.reset();
  if (ProcessAbout == this)
    ProcessAbout = nullptr;
}

QWidget *TQXAbout::OwnerForm() const {
  auto *owner = qobject_cast<QWidget *>(parent());
  // The owner may be any widget; its top-level window counts as the form.
  return owner ? owner->window() : nullptr;
}

void TQXAbout::SetAutoClose(quint32 value) {
  m_AutoClose = value;
  m_Timer->SetInterval(value);
  if (value != 0)
    m_Timer->Restart();
}

QKeySequence TQXAbout::ShortCut() const {
  return m_HelpAction->shortcut();
}

void TQXAbout::SetShortCut(const QKeySequence &value) {
  if (OwnerForm())
    m_HelpAction->setShortcut(value);
  else
    ServiceMessageBox(
        QStringLiteral("Um das Property ShortCut zu nutzen, muss die Komponente in ein Formular "
                       "eingefügt werden!"),
        QStringLiteral("Fehler"), mtError);
}

void TQXAbout::SetStatus(const QString &value) {
  m_Status = value;
  // The total must grow before LayoutForm runs, which shows the panel by the bar's maximum and
  // measures the new text.
  if (m_CountUpdateStatus)
    SetTotalParts(m_TotalParts + 1);
  m_Form->LStatus->setText(value);
  m_Form->LayoutForm();
}

void TQXAbout::SetTotalParts(quint32 value) {
  m_TotalParts = value;
  // The bar counts in int, so 3000000000 is capped at 2147483647. The panel itself appears or
  // disappears only at the next LayoutForm.
  m_Form->PBStatus->setMaximum(int(std::min<quint32>(value, INT32_MAX)));
  // QProgressBar ignores a value above its maximum, so the stored one is applied again: 8 parts
  // complete, refused at a maximum of 5, show up once the total is 10.
  m_Form->PBStatus->setValue(int(std::min<quint32>(m_PartsComplete, INT32_MAX)));
}

void TQXAbout::SetPartsComplete(quint32 value) {
  m_PartsComplete = value;
  m_Form->PBStatus->setValue(int(std::min<quint32>(value, INT32_MAX)));
}

void TQXAbout::Loaded() {
  if (m_CountUpdateStatus)
    SetTotalParts(1);
  if (m_AutoShow)
    Show();
  auto *mainWindow = qobject_cast<QMainWindow *>(OwnerForm());
  if (!m_AddToMainMenu || !mainWindow || !mainWindow->menuBar())
    return;
  // Comparing without "&" lets a title such as "&Hilfe" match.
  for (QAction *item : mainWindow->menuBar()->actions())
    if (item->menu() && QString(item->text()).remove(QLatin1Char('&')) == QStringLiteral("Hilfe"))
      item->menu()->addAction(m_HelpAction);
}

void TQXAbout::Show() {
  if (!m_Enabled)
    return;
  // Gives the count its base of 1 unless Loaded or an earlier update has already set a total.
  if (m_CountUpdateStatus && m_TotalParts == 0)
    SetTotalParts(1);
  AboutShown = true;
  // Runs after show and raise, and also when a handler called from them throws. With a progress
  // total the timer is not started here. The immediate repaint draws the box even if the program
  // does not return to its event loop soon.
  const auto afterShow = qScopeGuard([this] {
    if (m_TotalParts == 0 && m_AutoClose != 0)
      m_Timer->Start();
    m_Form->repaint();
  });
  m_Form->show();
  m_Form->raise();
}

void TQXAbout::ShowFor(quint32 Milliseconds) {
  if (Terminating())
    return;
  // A value other than 0 already restarts the timer here, so a box with a progress total closes
  // after that time too.
  SetAutoClose(Milliseconds);
  Show();
}

bool TQXAbout::IsVisible() const {
  return m_Form && !Terminating() && m_Form->isVisible();
}

bool TQXAbout::WasShown() const {
  return AboutShown || IsVisible();
}

QString TQXAbout::Copyright() {
  // Created on first need and kept for later showings.
  if (!m_FileInfo)
    m_FileInfo = std::make_unique<TQXFileInfo>();
  return m_FileInfo->LegalCopyright();
}

void TQXAbout::FormShown() {
  const QString title = QXApplication()->GetTitle();
  m_Form->IPrgIcon->setPixmap(QApplication::windowIcon().pixmap(33, 33));
  m_Form->LProgramName->setText(title);
  m_Form->LCopyright->setText(Copyright());
  m_Form->LVersion->setText(GetVersionText());
  // Clears only the label; Status() keeps its text. OnShow comes last, so a handler can set a new
  // status that stays visible.
  m_Form->LStatus->clear();
  m_Form->setWindowTitle(Format(SAboutCaption.Load(), {title}));
  // Measures the labels, so their texts have to be set before.
  m_Form->LayoutForm();
  Raise(OnShow, this);
}

// --- process-wide box

TQXAbout *AboutBox() {
  if (!ProcessAbout && !Terminating())
    new TQXAbout(nullptr);
  return ProcessAbout;
}

TQXAbout *ExistingAboutBox() {
  return ProcessAbout;
}

bool AboutBoxWasShown() {
  return AboutShown;
}

void FreeAboutBox() {
  // The destructor resets ProcessAbout, so a second call deletes null, which does nothing.
  delete ProcessAbout;
}
