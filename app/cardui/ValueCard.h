#pragma once

// The value card in the reader: its value, and the rows that load a
// predefined or a free amount onto it or clear it.
#include <QWidget>

#include <array>
#include <optional>

class ICardAdministration;
class IValueCardController;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TFSimpleVorlan;

class TFValueCard : public QWidget {
  Q_OBJECT
public:
  static constexpr int PredefinedRows = 10;

  // The limits of a load follow the value card selected in `administration`.
  TFValueCard(IValueCardController &controller, ICardAdministration &administration,
              QWidget *parent = nullptr);

  // Sets the captions, and the rows from the settings and the series of the
  // selected value card's root group. A card in the reader that is no value
  // card is named so; a value card that the frame has not read is named with
  // the way to show it.
  void Refresh();
  // Reads the card in the reader and shows its value, or that it gave none.
  void ReadCard();
  // Clears the card after the operator confirmed it; a click while a
  // clearing runs does nothing.
  void ASBDeleteCardClick();

  QGroupBox *GBCardValue = nullptr;
  QLabel *PCardValue = nullptr;
  QGroupBox *GBWriteCard = nullptr;
  QScrollArea *SBWriteCard = nullptr;
  QWidget *PDeleteValue = nullptr;
  QPushButton *ASBDeleteCard = nullptr;
  TFSimpleVorlan *FSCCustom = nullptr;
  std::array<TFSimpleVorlan *, PredefinedRows> FSCValue{};

private:
  IValueCardController &m_Controller;
  ICardAdministration &m_Administration;
  bool m_Clicked = false;
  // The card (its generation) that the value panel tells of.
  std::optional<quint64> m_ShownCard;
};
