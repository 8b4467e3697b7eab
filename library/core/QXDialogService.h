#pragma once

// The operator dialogs that library, card and reader code may show: a modal
// message box and one modeless message (e.g. a busy message with a cancel
// button). The program installs an implementation (the Qt one in a ui/
// folder, a scripted fake in tests); code below the user interface reaches
// the operator only through DialogService(). Without an installed service the
// program counts as a console program.
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};

// A set of buttons.
class TMsgDlgButtons {
public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn button : buttons)
      m_Bits |= Bit(button);
  }
  constexpr bool Contains(TMsgDlgBtn button) const { return (m_Bits & Bit(button)) != 0; }
  constexpr bool IsEmpty() const { return m_Bits == 0; }
  constexpr TMsgDlgButtons &operator+=(TMsgDlgBtn button) {
    m_Bits |= Bit(button);
    return *this;
  }
  friend constexpr bool operator==(TMsgDlgButtons a, TMsgDlgButtons b) { return a.m_Bits == b.m_Bits; }

private:
  static constexpr unsigned Bit(TMsgDlgBtn button) { return 1u << unsigned(button); }
  unsigned m_Bits = 0;
};

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

// The modal result a button gives (mbHelp: mrNone).
constexpr TModalResult ModalResultOf(TMsgDlgBtn button) {
  constexpr TModalResult results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                      mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
  return results[button];
}

// Receives the modal result of the button that closed a modeless message
// (mrCancel when the operator closed the window).
using TModelessResultEvent = std::function<void(TModalResult)>;

class IQXDialogService {
public:
  virtual ~IQXDialogService() = default;

  // Shows a modal message box and returns the modal result of the button
  // pressed. An empty title takes the caption of the type ("Warnung",
  // "Fehler", "Informationen", "Bestätigung").
  virtual TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type,
                                  TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) = 0;

  // Shows the modeless message and returns at once; false (and the callback
  // never runs) while another modeless message is shown. A click on a button
  // closes the message and passes the button's modal result to `onResult`.
  virtual bool ShowModeless(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                            TModelessResultEvent onResult) = 0;
  // Closes the modeless message, if one is shown, without calling its callback.
  virtual void CloseModeless() = 0;
  virtual bool ModelessShown() const = 0;
};

// The dialog service of the library's services (QXLibraryServices.h), or null
// in a console program.
std::shared_ptr<IQXDialogService> DialogService();
// Installs `service` in the library's services (null uninstalls) and returns
// the one installed before; nothing without them.
std::shared_ptr<IQXDialogService> SetDialogService(std::shared_ptr<IQXDialogService> service);

// A modal message box through the installed service; in a console program the
// text goes to standard error and the default button's result is answered.
TModalResult ShowOperatorMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons = {mbOK},
                                 TMsgDlgBtn defaultButton = mbOK);
