#pragma once

// The small dialog "Ladebetrag" that asks for one load amount.
#include "library/core/QXCurrency.h"

#include <QDialog>

class QPushButton;
class TQXNumEdit;

class TFVorlanValue : public QDialog {
  Q_OBJECT
public:
  explicit TFVorlanValue(QWidget *parent = nullptr);

  // Shows `value` for editing; OK (result 1) writes the amount back. Answers
  // the modal result.
  int Execute(Currency &value, bool IntegersOnly, int Decimals);

  TQXNumEdit *NEValue = nullptr;
  QPushButton *BBOK = nullptr;
  QPushButton *BBCancel = nullptr;
};
