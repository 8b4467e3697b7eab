#pragma once

// The dialog that edits one entry of the card administration: its name, its
// notes, the group it belongs to and whether it is active.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCardProperties;

class TFCardProperties : public QDialog {
  Q_OBJECT
public:
  explicit TFCardProperties(QWidget *parent = nullptr);

  // Shows the entry modally. OK stores the dialog's values in the entry (it
  // writes nothing) and answers true; Cancel changes nothing.
  bool Execute(TCardProperties &card);

  QGroupBox *GBProperties = nullptr;
  QLineEdit *EName = nullptr;
  QPlainTextEdit *MDescription = nullptr;
  // The groups and root groups an entry may belong to, each with its key.
  QComboBox *CBParent = nullptr;
  QCheckBox *ACBActive = nullptr;
  QPushButton *BBOK = nullptr;
  QPushButton *BBCancel = nullptr;

private:
  void FillParents(const TCardProperties &card);
  void Load(const TCardProperties &card);
  void Store(TCardProperties &card) const;
};
