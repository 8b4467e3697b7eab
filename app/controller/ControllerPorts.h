#pragma once

// The windows around the card-event controller, as it sees them. The shell
// wires the implementations at start-up; tests put doubles in their place, so
// the controller's whole road runs without a display.
#include "app/database/CardEntry.h"
#include "app/database/CardProperties.h"

#include <QString>

// The card administration's tree (implemented by TFCardAdministration).
class ICardAdministration {
public:
  virtual ~ICardAdministration() = default;
  // The selected entry when its node type is in `types`; nullptr when none.
  // The object belongs to the tree and lives until its next rebuild.
  virtual TCardProperties *SelectedCard(const TCardNodeTypes &types) = 0;
  // The PK of that entry; 0 when none.
  virtual int SelectedCardID(const TCardNodeTypes &types) = 0;
  // That entry as its row is stored now; nullopt when none is selected or its
  // row is gone or cannot be read. The windows that one change of the
  // selection updates share one read.
  virtual std::optional<TCardEntry> SelectedStoredEntry(const TCardNodeTypes &types) = 0;
  // 0 selects the top; else the first entry with that PK whose node type is in
  // `types`. False when none.
  virtual bool SelectCardByID(int pk, const TCardNodeTypes &types) = 0;
  // 0 selects the top; else the first value card with that number. False when none.
  virtual bool SelectCardByNumber(int cardNumber) = 0;
  // Stores a new value card with that number under the selected group and selects it.
  virtual void AddValueCard(int cardNumber) = 0;
};

// The receipt of a load (implemented by TDMR).
class IReceiptPrinter {
public:
  virtual ~IReceiptPrinter() = default;
  // -1 when the card action could not be recorded.
  virtual void PrintReceipt(int cardActionPK, bool preview) = 0;
};

// The form that has the focus when a card arrives.
enum class TActiveForm {
  afOther,
  afMain,             // the main window or one of its child windows
  afUserLogon,        // TFUserLogon
  afCardLogon,        // TFCardLogon
  afSecuritySettings, // TFSecuritySettings
};

// The main window (implemented by TFMain).
class IMainWindow {
public:
  virtual ~IMainWindow() = default;
  // False while the program is hidden in the tray.
  virtual bool IsVisible() const = 0;
  // Whether the program is the active application.
  virtual bool IsApplicationActive() const = 0;
  // Restores the program and brings it to the front.
  virtual void BringToFront() = 0;
  virtual TActiveForm ActiveForm() const = 0;
  // Reads the value card into the visible value-card frame and shows its page.
  virtual void ShowValueCard() = 0;
  virtual void UpdateControls() = 0;
  // A card action was added, decided or removed: the card-action lists that
  // are shown read their rows again.
  virtual void CardActionsChanged() = 0;
  // The progress bar: PartsComplete of TotalParts.
  virtual void SetProgress(int totalParts, int partsComplete) = 0;
  // Shows the reader's name in the status bar's reader pane.
  virtual void ShowReaderName(const QString &name) = 0;
  // The action AESecuritySettings, once the controller is done with the card
  // and no modal window is in front, while that card is still in the reader.
  virtual void ExecuteSecuritySettings() = 0;
};

// The logon dialogs and the security settings, while one of them is active
// (implemented by TFUserLogon, TFCardLogon and TFSecuritySettings).
class ILogonDialogs {
public:
  virtual ~ILogonDialogs() = default;
  // TFUserLogon.CardInserted: the card logon inside the user logon.
  virtual void UserLogonCardInserted() = 0;
  // TFCardLogon.CardInserted.
  virtual void CardLogonCardInserted() = 0;
  // The security settings' button BBAddIdentity: adds the key card as an identity.
  virtual void AddKeyCardIdentity() = 0;
};
