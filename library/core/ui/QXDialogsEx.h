#pragma once

// Message dialogs: the message form with German button texts, modal dialogs
// with a chosen default button, the one modeless message that reports its
// result through a callback, and the Qt implementation of the dialog service.
#include "library/core/QXDialogService.h"

#include <QDialog>

#include <map>
#include <vector>

class QPushButton;

// The caption of a dialog type: "Warnung", "Fehler", "Informationen", "Bestätigung".
QString MessageCaption(TMsgDlgType DlgType);
// The German text of a button, e.g. "&Ja", "Abbrechen".
QString ButtonCaption(TMsgDlgBtn Button);

// A message window: icon of the type, the text, and the buttons in the given
// order. A button closes it with the button's modal result (the help button
// has none and does nothing); Escape presses the cancel button (Cancel, else
// No, else OK) and closing the window gives mrCancel.
class TQXMessageForm : public QDialog {
  Q_OBJECT
public:
  TQXMessageForm(const QString &Msg, TMsgDlgType DlgType, const std::vector<TMsgDlgBtn> &Buttons,
                 QWidget *parent = nullptr);

  // The button, or null when the form has none of that kind.
  QPushButton *Button(TMsgDlgBtn kind) const;
  // The buttons in their order.
  const std::vector<QPushButton *> &Buttons() const { return m_ButtonList; }
  // Makes this button the Default button and no other (null: none).
  void SetDefaultButton(QPushButton *button);
  // Closes the form with the result as if a button gave it.
  void CloseWithResult(TModalResult result) { done(result); }

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  std::map<TMsgDlgBtn, QPushButton *> m_Buttons;
  std::vector<QPushButton *> m_ButtonList;
  QPushButton *m_EscapeButton = nullptr;
};

// Moves the window, at its present size, to the centre of the primary screen.
void CenterOnScreen(QWidget *window);

// The message form for these buttons (in the order of TMsgDlgBtn), not shown;
// its Default button is OK, else Yes, else Retry.
TQXMessageForm *CreateMessageDialogEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// Modal; the modal result.
TModalResult MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// Modal, centred on the screen, with the button of DefaultButton as the only
// Default button; the modal result.
TModalResult MessageDlgDefault(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                               TMsgDlgBtn DefaultButton);

// Shows the modeless message, centred on the screen, and returns at once.
// Nothing happens while one is shown (its callback never runs).
void MessageDlgModeless(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        TModelessResultEvent OnResult, int HelpCtx);
// The same; Left >= 0 sets the window's left edge and Top >= 0 its top edge
// (the other stays centred). A button closes the message and then passes its
// modal result to OnResult; the operator closing the window passes mrCancel.
void MessageDlgModelessPosHelp(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                               TModelessResultEvent OnResult, int HelpCtx, const QString &HelpFile, int Left,
                               int Top);
// Closes the modeless message, if one is shown, without calling its callback.
void CloseMessageDlgModeless();
// The modeless message's window, or null.
TQXMessageForm *ModelessMessageForm();

// The dialog service over these dialogs.
class TQXDialogService : public IQXDialogService {
public:
  TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override;
  bool ShowModeless(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                    TModelessResultEvent onResult) override;
  void CloseModeless() override { CloseMessageDlgModeless(); }
  bool ModelessShown() const override { return ModelessMessageForm() != nullptr; }
};

// A message box through the installed dialog service, else through the Qt one.
TModalResult ServiceMessageBox(const QString &text, const QString &title, TMsgDlgType type,
                               TMsgDlgButtons buttons = {mbOK}, TMsgDlgBtn defaultButton = mbOK);
