// The card manager recognises the Maltoren kinds from the codes a card
// carries: memory kinds on the chips that hold their layout, Mifare kinds by
// the key set that opens the header block and by the chip.
#include "cards/families/MaltorenCards.h"
#include "tests/cards/families/FamilyDetection.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using S = TSmartCardType;
using T = TQXCardType;

class MaltorenDetection : public FamilyDetection {
protected:
  void SetUp() override {
    StartManager({RegisterMaltorenCards()}, CardReaderCapMifare);
    sim->UID = QByteArray::fromHex("04a1b2c3");
  }

  QString Detected(const QByteArray &image, S chip) {
    sim->InsertCard(image, chip);
    const QString name = manager->CardClass().ClassName();
    sim->RemoveCard();
    return name;
  }

  // A Mifare card of the chip whose header block carries the type code and
  // opens only with the Maltoren key set's key A.
  QString DetectedMifare(T type, S chip) {
    uint8_t user = 0;
    TMifareKey key{};
    MifareKeyRoutine(TQXCardUser::uNordiv_Maltoren)(QString::fromLatin1(sim->UID), 4, MifareKeyTypeA, user,
                                                    uint8_t(T::qxUnknown), 0, key);
    sim->SectorKeys[1] = {QByteArray(reinterpret_cast<const char *>(key.data()), 6), {}};
    QByteArray image(int(ChipMemorySize(chip)), '\0');
    image[64] = char(CardTypeCode(type));
    image[65] = char(CardTypeCode(type) >> 8);
    return Detected(image, chip);
  }
};

TEST_F(MaltorenDetection, MemoryKindsOnTheChipsThatHoldTheirLayout) {
  for (const TCardClassRegistration &registration : RegisterMaltorenCards()) {
    if (!registration.CardClass->DefaultSmartCardTypes().IsEmpty())
      continue; // the Mifare kinds
    const QString className = registration.CardClass->ClassName();
    // The parameter and cash-init layouts reach beyond 128 bytes.
    const bool large = className == "TMaltorenParameterCard" || className == "TMaltorenCashInitCard";
    for (S chip : {S::SCT_I2C_1K, S::SCT_I2C_2K, S::SCT_SLE_4442, S::SCT_MX_1K}) {
      SCOPED_TRACE((className + " on " + ChipTypeName(chip)).toStdString());
      auto card = registration.CardClass->Create(chip);
      auto &nordiv = dynamic_cast<TCustomNordivCard &>(*card);
      {
        TCardUpdateMode update(nordiv);
        nordiv.CardTypeProperty()->SetDefault();
        nordiv.CardUserProperty()->SetDefault();
      }
      const bool holds = !large || ChipMemorySize(chip) > 128;
      EXPECT_EQ(Detected(nordiv.Image(), chip), holds ? className : QStringLiteral("TNordivCard"));
    }
  }
}

TEST_F(MaltorenDetection, MifareKindsByTypeAndChip) {
  struct TCase {
    T Type;
    S Chip;
    const char *ClassName;
  };
  const TCase cases[] = {
      // The first registered value card of the chip wins; the other 1K variants are chosen only when
      // formatting.
      {T::qxValueCard, S::SCT_CL_MIFARE_1K, "TMaltorenMFValueCard"},
      {T::qxValueCard, S::SCT_CL_MIFARE_4K, "TMaltorenMFValueCardCustom11"},
      {T::qxServiceCard2, S::SCT_CL_MIFARE_4K, "TMaltorenMFHardwareTestCard"},
      {T::qxServiceCard2, S::SCT_CL_MIFARE_1K, "TNordivMFCard"},
      {T::qxVorlanCard, S::SCT_CL_MIFARE_1K, "TMaltorenMFVorlanCard"},
      {T::qxParameterCard, S::SCT_CL_MIFARE_4K, "TMaltorenMFParameterCard"},
      {T::qxParameterCard, S::SCT_CL_MIFARE_1K, "TNordivMFCard"},
      {T::qxAdminCard99, S::SCT_CL_MIFARE_1K, "TMaltorenMFGlobalAdminCard"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(DetectedMifare(c.Type, c.Chip), QString::fromUtf8(c.ClassName))
        << CardTypeName(c.Type).toStdString() << " on " << ChipTypeName(c.Chip).toStdString();
}

} // namespace
