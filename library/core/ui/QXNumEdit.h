#pragma once

// A numeric edit: an amount with an optional range, whole numbers only or with
// decimals, shown in a display format while the edit has no focus and as the
// plain number while it is edited. Input that is no number, or a number above
// the maximum, is refused as it is typed; an edit that keeps refused input
// shows it as typed, marked as refused, and has no value then. Whole numbers
// only is a rule for typing: a value the program sets keeps its decimals. An
// empty edit has no value.
#include "library/core/QXCurrency.h"
#include "library/core/QXFormat.h"

#include <QLineEdit>

// The value in a display format of sections "positive;negative;zero": in a
// section '0' is a digit always shown, '#' a digit shown when needed, '.' the
// decimal mark, a ',' in the whole part groups thousands; every other
// character is shown as it stands. A negative value in a format of one section
// gets a leading '-'. Rounds half away from zero to the decimals shown.
QString FormatDisplayValue(const QString &format, Currency value,
                           const TFormatSettings &settings = TFormatSettings::German());

// The rule that the text of a numeric edit breaks.
enum class TNumEditRefusal {
  nrNone,       // accepted, or empty
  nrNoNumber,   // not a number in the edit's format
  nrWholeUnits, // decimals where only whole numbers are allowed
  nrBelowMin,
  nrAboveMax
};

class TQXNumEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TQXNumEdit(QWidget *parent = nullptr);

  bool IntegersOnly() const { return m_IntegersOnly; }
  void SetIntegersOnly(bool value);
  // An empty format shows the plain number.
  const QString &DisplayFormat() const { return m_DisplayFormat; }
  void SetDisplayFormat(const QString &value);
  // A minimum and maximum both 0 mean no range.
  Currency MinValue() const { return m_MinValue; }
  void SetMinValue(Currency value);
  Currency MaxValue() const { return m_MaxValue; }
  void SetMaxValue(Currency value);
  // The decimal mark of the texts.
  const TFormatSettings &FormatSettings() const { return m_FormatSettings; }
  void SetFormatSettings(const TFormatSettings &value);

  // The value; 0 for an empty edit.
  Currency Value() const { return m_HasValue ? m_Value : Currency(); }
  void SetValue(Currency value);
  bool HasValue() const { return m_HasValue; }
  // Empties the edit.
  void ClearValue();

  // Whether the text is a number the edit accepts; an empty text counts as one.
  bool Accepts(const QString &text) const;

  // Whether typed input that breaks a rule stays in the edit, marked as
  // refused, in place of refusing the keystroke.
  bool KeepRefusedInput() const { return m_KeepRefusedInput; }
  void SetKeepRefusedInput(bool value);
  // The rule the text breaks (only an edit that keeps refused input has one).
  TNumEditRefusal Refusal() const { return m_Refusal; }

signals:
  // The edit received the focus.
  void entered();

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  bool HasRange() const { return m_MinValue != Currency() || m_MaxValue != Currency(); }
  bool Parse(const QString &text, Currency &value) const;
  // A number of the format, whatever its decimals and range.
  bool ParseNumber(const QString &text, Currency &value) const;
  TNumEditRefusal RefusalOf(const QString &text) const;
  void SetRefusal(TNumEditRefusal refusal);
  void TakeText();
  QString EditText() const;
  void ShowValue();

  bool m_IntegersOnly = false;
  QString m_DisplayFormat;
  Currency m_MinValue, m_MaxValue;
  TFormatSettings m_FormatSettings;
  Currency m_Value;
  bool m_HasValue = false;
  bool m_KeepRefusedInput = false;
  TNumEditRefusal m_Refusal = TNumEditRefusal::nrNone;
  // The text ShowValue last set.
  QString m_ShownText;
};
