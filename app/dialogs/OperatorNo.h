#pragma once

// The installation's operator number: cleared (0), ignored (99) or a number
// from 1000 to 9999. The energy cards know only a number.
#include <QDialog>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFOperatorNo : public QDialog {
  Q_OBJECT
public:
  // The choices of RGMode.
  enum TMode { omDelete = 0, omIgnore = 1, omOverwrite = 2 };
  static constexpr quint16 Deleted = 0;
  static constexpr quint16 Ignored = 99;
  static constexpr int MinNumber = 1000;
  static constexpr int MaxNumber = 9999;

  explicit TFOperatorNo(QWidget *parent = nullptr);

  // Shows the number; mrOk writes the choice back: 0, 99 or the number.
  // Answers the modal result.
  int Execute(quint16 &operatorNo);

  QButtonGroup *RGMode = nullptr;
  QRadioButton *RBMode[3] = {};
  QSpinBox *NEOperatorNo = nullptr;
  QPushButton *BBOK = nullptr;
  QPushButton *BBCancel = nullptr;

private:
  // Enables the edit for "Überschreiben mit" only, and focuses it then.
  void RGModeChanged();

  bool m_EnergyUser = false;
};
