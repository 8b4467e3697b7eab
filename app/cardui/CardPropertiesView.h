#pragma once

// The description and the notes of the entry selected in the card
// administration.
#include <QWidget>

class ICardAdministration;
class QGroupBox;
class QLabel;
class QPlainTextEdit;

class TFCardPropertiesView : public QWidget {
  Q_OBJECT
public:
  explicit TFCardPropertiesView(ICardAdministration &administration, QWidget *parent = nullptr);

  // Shows the selected group, value card or root group as its row holds it
  // now; the group box is hidden when there is none or its row cannot be read.
  void Refresh();

  QGroupBox *GBCardProperties = nullptr;
  QLabel *PCardDescription = nullptr;
  QPlainTextEdit *MNotes = nullptr;

private:
  ICardAdministration &m_Administration;
};
