#pragma once

// One row of the value-card frame: an amount and the button that loads it
// onto the card in the reader.
#include "library/core/QXCurrency.h"
#include "library/core/QXFormat.h"

#include <QFrame>
#include <QPushButton>

#include <optional>

class IValueCardController;
class TQXNumEdit;

// A button whose double click counts as one click.
class TSingleClickButton : public QPushButton {
  Q_OBJECT
public:
  using QPushButton::QPushButton;

protected:
  void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class TFSimpleVorlan : public QFrame {
  Q_OBJECT
public:
  static constexpr int RowHeight = 43;

  explicit TFSimpleVorlan(IValueCardController &controller, QWidget *parent = nullptr);

  // What the rows take from the settings and the language: read once for
  // several rows set up together.
  struct TSettingsTexts {
    QString ValueDescription, WriteToCard;
    TFormatSettings FormatSettings;
    friend bool operator==(const TSettingsTexts &, const TSettingsTexts &) = default;
  };
  static TSettingsTexts SettingsTexts();
  // Shows or hides the row and sets its button and its amount edit; an
  // amount of 0 leaves the edit empty. A read-only row offers a fixed amount.
  void Setup(const TSettingsTexts &texts, bool Visible, const QString &Unit, Currency Max, Currency Min,
             bool ReadOnly, int Decimals, bool IntegersOnly, Currency Value);

  // Loads the amount of the edit; an empty edit or 0 is refused. A click
  // while a load runs, and the second click of a double click, do nothing.
  void ASBWriteCardClick();
  // Selects the edit's whole text.
  void NEVorlanValueEnter();

  QPushButton *ASBWriteCard = nullptr;
  TQXNumEdit *NEVorlanValue = nullptr;

private:
  // What Setup shows but the amount, with the settings and the application
  // palette it depends on: a row is set up again only when one of them changed.
  struct TLook {
    bool Visible;
    QString Unit;
    Currency Max, Min;
    bool ReadOnly;
    int Decimals;
    bool IntegersOnly;
    TSettingsTexts Texts;
    qint64 Palette;
    friend bool operator==(const TLook &, const TLook &) = default;
  };
  void Apply(const TLook &look);

  // The operator's message for an amount typed against a rule; empty when none.
  QString Refusal() const;

  IValueCardController &m_Controller;
  bool m_Clicked = false;
  std::optional<TLook> m_Look;
};
