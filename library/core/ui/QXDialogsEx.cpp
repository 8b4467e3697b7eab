/*
 * Builds message windows with translated captions and runs them modally or as the single modeless
 * message. CreateMessageDialogEx makes the form and picks a first Default button; the modal
 * functions may replace that choice and then hand the form to RunModal, which frees it. The
 * modeless path keeps the form and its callback in one shared record, and the form pointer there
 * decides whether a message counts as shown. The form's finished signal leads to ModelessFinished,
 * which empties the record before it runs the callback.
 */
#include "library/core/ui/QXDialogsEx.h"

#include "library/core/QXResourceString.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The ampersand marks the Alt shortcut. The "to all" texts use E and L, so they do not collide
// with N and J when the plain buttons stand in the same row.
QX_RESOURCESTRING(SWarning, "QXDialogs", "Warnung");
QX_RESOURCESTRING(SError, "QXDialogs", "Fehler");
QX_RESOURCESTRING(SConfirmation, "QXDialogs", "Bestätigung");
QX_RESOURCESTRING(SInformation, "QXDialogs", "Informationen");
QX_RESOURCESTRING(SYes, "QXDialogs", "&Ja");
QX_RESOURCESTRING(SNo, "QXDialogs", "&Nein");
QX_RESOURCESTRING(SOK, "QXDialogs", "OK");
QX_RESOURCESTRING(SCancel, "QXDialogs", "Abbrechen");
QX_RESOURCESTRING(SAbort, "QXDialogs", "&Abbrechen");
QX_RESOURCESTRING(SRetry, "QXDialogs", "&Wiederholen");
QX_RESOURCESTRING(SIgnore, "QXDialogs", "&Ignorieren");
QX_RESOURCESTRING(SAll, "QXDialogs", "&Alle");
QX_RESOURCESTRING(SNoToAll, "QXDialogs", "N&ein für alle");
QX_RESOURCESTRING(SYesToAll, "QXDialogs", "Ja für a&lle");
QX_RESOURCESTRING(SHelp, "QXDialogs", "&Hilfe");

constexpr TMsgDlgBtn AllButtons[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                     mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

// The enumeration value is the index, so the names must keep the order of TMsgDlgBtn. They become
// the object names of the buttons.
const char *ButtonName(TMsgDlgBtn button) {
  static const char *const names[] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                      "Ignore", "All", "NoToAll", "YesToAll", "Help"};
  return names[button];
}

QIcon TypeIcon(const QStyle *style, TMsgDlgType type) {
  switch (type) {
  case mtWarning:
    return style->standardIcon(QStyle::SP_MessageBoxWarning);
  case mtError:
    return style->standardIcon(QStyle::SP_MessageBoxCritical);
  case mtInformation:
    return style->standardIcon(QStyle::SP_MessageBoxInformation);
  case mtConfirmation:
    return style->standardIcon(QStyle::SP_MessageBoxQuestion);
  // No icon: the form sees a null icon and leaves out the image.
  case mtCustom:
    break;
  }
  return {};
}

// Walks AllButtons instead of the set, which fixes the order: a set given as Cancel, Yes comes out
// as Yes, Cancel.
std::vector<TMsgDlgBtn> InOrder(TMsgDlgButtons buttons) {
  std::vector<TMsgDlgBtn> list;
  for (TMsgDlgBtn button : AllButtons)
    if (buttons.Contains(button))
      list.push_back(button);
  return list;
}

// Takes over the form. It is sized before it is centred because the position follows from the
// size, and the result is copied before the form is deleted.
TModalResult RunModal(TQXMessageForm *form) {
  form->setWindowModality(Qt::ApplicationModal);
  form->adjustSize();
  CenterOnScreen(form);
  const TModalResult result = form->exec();
  delete form;
  return result;
}

// The one modeless message and its callback (the original's companion object).
struct TModelessMessage {
  // Becomes null by itself when the form is destroyed some other way, so a new message can then be
  // shown.
  QPointer<TQXMessageForm> Form;
  TModelessResultEvent OnResult;
};

TModelessMessage &Modeless() {
  // Created on first use and never destroyed, so it stays usable while static objects are torn
  // down.
  static TModelessMessage *message = new TModelessMessage;
  return *message;
}

// The form has finished with `result`: forget it, free it, then report the
// result unless the message was closed without a callback.
void ModelessFinished(TModalResult result) {
  TModelessMessage &message = Modeless();
  // The callback is moved out and the record emptied before the call, so the callback may itself
  // open the next modeless message.
  TModelessResultEvent onResult = std::move(message.OnResult);
  message.OnResult = nullptr;
  // This runs inside the form's own finished signal, so deleting it has to wait for the event
  // loop.
  if (TQXMessageForm *form = message.Form.data())
    form->deleteLater();
  message.Form = nullptr;
  if (onResult)
    onResult(result);
}

} // namespace

QString MessageCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
  case mtWarning:
    return SWarning.Load();
  case mtError:
    return SError.Load();
  case mtConfirmation:
    return SConfirmation.Load();
  case mtInformation:
  case mtCustom:
    break;
  }
  return SInformation.Load();
}

QString ButtonCaption(TMsgDlgBtn Button) {
  // Indexed by the enumeration value like the table in ButtonName; a new button kind needs an
  // entry in both at the same position.
  static constexpr TResourceString captions[] = {SYes,    SNo,  SOK,      SCancel,   SAbort, SRetry,
                                                 SIgnore, SAll, SNoToAll, SYesToAll, SHelp};
  return captions[Button].Load();
}

// --- TQXMessageForm

TQXMessageForm::TQXMessageForm(const QString &Msg, TMsgDlgType DlgType,
                               const std::vector<TMsgDlgBtn> &Buttons, QWidget *parent)
    : QDialog(parent) {
  setWindowTitle(MessageCaption(DlgType));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto *text = new QLabel(Msg, this);
  text->setObjectName(QStringLiteral("Message"));
  // Keeps markup characters in a message, such as "<b>", visible as typed.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  auto *row = new QHBoxLayout;
  const QIcon icon = TypeIcon(style(), DlgType);
  if (!icon.isNull()) {
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(icon.pixmap(32, 32));
    row->addWidget(image, 0, Qt::AlignTop);
  }
  row->addWidget(text, 1);

  auto *buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  for (TMsgDlgBtn kind : Buttons) {
    auto *button = new QPushButton(ButtonCaption(kind), this);
    button->setObjectName(QString::fromLatin1(ButtonName(kind)));
    // Otherwise a push button in a dialog becomes the default when it gets the focus, and Enter
    // would no longer go to the one chosen in SetDefaultButton.
    button->setAutoDefault(false);
    const TModalResult result = ModalResultOf(kind);
    if (result != mrNone)
      connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    m_Buttons[kind] = button;
    m_ButtonList.push_back(button);
    buttonRow->addWidget(button);
  }
  buttonRow->addStretch();

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttonRow);

  // The first kind present wins: with Yes and No, Escape clicks No. With Retry and Abort none is
  // found, and Escape ends in reject() instead.
  for (TMsgDlgBtn kind : {mbCancel, mbNo, mbOK})
    if ((m_EscapeButton = Button(kind)))
      break;
}

QPushButton *TQXMessageForm::Button(TMsgDlgBtn kind) const {
  const auto found = m_Buttons.find(kind);
  return found == m_Buttons.end() ? nullptr : found->second;
}

void TQXMessageForm::SetDefaultButton(QPushButton *button) {
  for (QPushButton *each : m_ButtonList)
    each->setDefault(each == button);
  if (button)
    button->setFocus();
}

// QDialog would finish with its own Rejected code here; callers expect a TModalResult. Closing the
// window also comes through this method.
void TQXMessageForm::reject() {
  done(mrCancel);
}

void TQXMessageForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && m_EscapeButton) {
    // Clicking, rather than calling done() directly, gives the result of that button: mrNo instead
    // of mrCancel for a Yes/No question.
    m_EscapeButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// --- functions

void CenterOnScreen(QWidget *window) {
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  // The frame rectangle is used because move() places the frame, not the client area. A 400 x 200
  // frame on an available area of 1920 x 1040 at the origin gets its top left corner at 760, 420.
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

// The form has no parent, so the caller must free it or pass it to RunModal.
TQXMessageForm *CreateMessageDialogEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  auto *form = new TQXMessageForm(Msg, DlgType, InOrder(Buttons));
  QPushButton *defaultButton = form->Button(mbOK);
  if (!defaultButton)
    defaultButton = form->Button(mbYes);
  if (!defaultButton)
    defaultButton = form->Button(mbRetry);
  form->SetDefaultButton(defaultButton);
  return form;
}

TModalResult MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int /*HelpCtx*/) {
  return RunModal(CreateMessageDialogEx(Msg, DlgType, Buttons));
}

TModalResult MessageDlgDefault(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                               int /*HelpCtx*/, TMsgDlgBtn DefaultButton) {
  TQXMessageForm *form = CreateMessageDialogEx(Msg, DlgType, Buttons);
  // Replaces the choice made in CreateMessageDialogEx. If DefaultButton is not among Buttons, the
  // lookup gives null and the window has no Default button.
  form->SetDefaultButton(form->Button(DefaultButton));
  return RunModal(form);
}

void MessageDlgModeless(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        TModelessResultEvent OnResult, int HelpCtx) {
  MessageDlgModelessPosHelp(Msg, DlgType, Buttons, std::move(OnResult), HelpCtx, QString(), -1, -1);
}

void MessageDlgModelessPosHelp(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                               TModelessResultEvent OnResult, int /*HelpCtx*/, const QString & /*HelpFile*/,
                               int Left, int Top) {
  TModelessMessage &message = Modeless();
  if (message.Form)
    return;
  TQXMessageForm *form = CreateMessageDialogEx(Msg, DlgType, Buttons);
  // Set before show(), since changing window flags hides a window that is already visible.
  form->setWindowFlag(Qt::WindowStaysOnTopHint);
  message.Form = form;
  message.OnResult = std::move(OnResult);
  QObject::connect(form, &QDialog::finished, [](int result) { ModelessFinished(result); });

  form->adjustSize();
  CenterOnScreen(form);
  QPoint position = form->pos();
  // A negative value keeps the centred coordinate: Left 100 with Top -1 moves the window sideways
  // only.
  if (Left >= 0)
    position.setX(Left);
  if (Top >= 0)
    position.setY(Top);
  form->move(position);
  form->show();
}

void CloseMessageDlgModeless() {
  TModelessMessage &message = Modeless();
  // Must come first: closing emits finished, and ModelessFinished would otherwise still find the
  // callback and run it.
  message.OnResult = nullptr;
  if (TQXMessageForm *form = message.Form.data())
    form->CloseWithResult(mrCancel);
}

TQXMessageForm *ModelessMessageForm() {
  return Modeless().Form.data();
}

// --- TQXDialogService

TModalResult TQXDialogService::MessageBox(const QString &text, const QString &title, TMsgDlgType type,
                                          TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
  TQXMessageForm *form = CreateMessageDialogEx(text, type, buttons);
  if (!title.isEmpty())
    form->setWindowTitle(title);
  form->SetDefaultButton(form->Button(defaultButton));
  return RunModal(form);
}

bool TQXDialogService::ShowModeless(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                                    TModelessResultEvent onResult) {
  // Checked here because MessageDlgModeless drops a second message without telling the caller. On
  // false, onResult is not kept.
  if (ModelessShown())
    return false;
  MessageDlgModeless(text, type, buttons, std::move(onResult), 0);
  return true;
}

TModalResult ServiceMessageBox(const QString &text, const QString &title, TMsgDlgType type,
                               TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
  // The local shared pointer keeps the service alive while the modal box runs its event loop, even
  // if another one is installed meanwhile.
  std::shared_ptr<IQXDialogService> service = DialogService();
  if (!service)
    service = std::make_shared<TQXDialogService>();
  return service->MessageBox(text, title, type, buttons, defaultButton);
}
