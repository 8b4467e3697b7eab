/*
 * Checks the byte layout of saved smart cards and how loading treats sound and damaged data, in
 * memory and through files. Saved turns a card into bytes, Loaded feeds bytes to a new card, and
 * LoadError runs Loaded but returns the exception's message. The layout pinned in the first two
 * tests gives the offsets at which later ones cut or alter bytes.
 */
#include "TestCards.h"
#include "library/core/QXCipher.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace qxtest;
using S = TSmartCardType;

class CardStreams : public CardTest {
protected:
  static QByteArray Saved(const TCustomSmartCard &card, bool enciphered) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    card.SaveToStream(buffer, enciphered);
    return bytes;
  }

  // Loads the bytes into a fresh SLE 4442 card; its chip type afterwards.
  static S Loaded(const QByteArray &bytes) {
    auto card = NewTestCard(S::SCT_SLE_4442);
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    card->LoadFromStream(buffer);
    return card->GetSmartCardType();
  }

  // Catches E alone, so an exception of an unrelated class escapes and fails the test: the
  // template argument checks the error class along with the text.
  template <class E> static QString LoadError(const QByteArray &bytes) {
    try {
      Loaded(bytes);
    } catch (const E &error) {
      return error.Message();
    }
    return QStringLiteral("kein Fehler");
  }
};

TEST_F(CardStreams, PlainStreamIsTheHeaderAndTheChipType) {
  const QByteArray bytes = Saved(*NewTestCard(S::SCT_I2C_1K), false);
  // The length 6 is needed because the literal holds a zero byte, where a C string would end.
  EXPECT_EQ(bytes, QByteArray("QXCS\0\x01", 6));
  EXPECT_EQ(Loaded(bytes), S::SCT_I2C_1K);
  // Older streams start with the body (at least two bytes).
  EXPECT_EQ(Loaded(QByteArray("\x0F\0", 2)), S::SCT_SLE_4432);
}

TEST_F(CardStreams, EncipheredStreamHoldsLengthCiphertextAndDigest) {
  const QByteArray bytes = Saved(*NewTestCard(S::SCT_CL_MIFARE_4K), true);
  const QByteArray body("\x14", 1);
  // Six tag bytes including the zero, then the body length 1 in four bytes, lowest first. The
  // digest covers the plain body, not the ciphertext.
  QByteArray expected("QXSCS\0\x01\0\0\0", 10);
  expected += RijndaelEncode(CardStreamKey, body) + SHA256Digest(body);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(Loaded(bytes), S::SCT_CL_MIFARE_4K);
}

TEST_F(CardStreams, DamagedStreamsAreRejectedNamingTheFault) {
  const QByteArray enciphered = Saved(*NewTestCard(S::SCT_CL_MIFARE_4K), true);
  QByteArray changed = enciphered;
  // Offset 10 is the first ciphertext byte, after six tag and four length bytes; the length stays
  // intact, so the digest has to reveal the change.
  changed[10] = char(changed[10] ^ 0x01);
  QByteArray huge = enciphered;
  huge.replace(6, 4, QByteArray(4, '\xFF'));
  const auto invalid = [](const char *what) {
    return QStringLiteral("Ungültiger Kartenstream (%1), Operation wird abgebrochen.").arg(what);
  };
  EXPECT_EQ(LoadError<EMemoryCardError>(changed), invalid("Hash"));
  EXPECT_EQ(LoadError<EMemoryCardError>(enciphered.left(10)), invalid("Size"));
  // Ten bytes remain after the length, fewer than the 32 of a SHA-256 digest alone.
  EXPECT_EQ(LoadError<EMemoryCardError>(enciphered.left(20)), invalid("Size"));
  EXPECT_EQ(LoadError<EMemoryCardError>(huge), invalid("Size"));
  EXPECT_EQ(LoadError<ESmartCardError>(QByteArray("QXAB\0\x01", 6)), invalid("QXAB"));
  EXPECT_EQ(LoadError<ESmartCardError>(QByteArray("QXCSXYZ", 7)), invalid("QXCSXY"));
  EXPECT_EQ(LoadError<ESmartCardError>("Q"), invalid("Q"));
  EXPECT_EQ(LoadError<ESmartCardError>(QByteArray()), invalid(""));
  EXPECT_EQ(LoadError<ESmartCardError>(QByteArray("QXCS\0", 5)), "Stream-Lesefehler");
  EXPECT_EQ(LoadError<ESmartCardError>(QByteArray("QXCS\0\x15", 6)), invalid("21")); // no chip type 21
}

TEST_F(CardStreams, AFailedLoadKeepsTheCard) {
  auto card = NewTestCard(S::SCT_SLE_4442);
  // The flag differs from a new card's state only if set here, so it reveals a work space rebuilt
  // before the bad chip type 0x15 was rejected.
  card->GetWorkSpace(3)->SetLoaded(true);
  QByteArray bytes("QXCS\0\x15", 6);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  EXPECT_THROW(card->LoadFromStream(buffer), ESmartCardError);
  EXPECT_EQ(card->GetSmartCardType(), S::SCT_SLE_4442);
  EXPECT_TRUE(card->GetWorkSpace(3)->Loaded());
}

TEST_F(CardStreams, FilesInBothCardStreamFormats) {
  auto card = NewTestCard(S::SCT_I2CX_64K);
  for (int format : {0, 1}) {
    const QString fileName = TempRoot() + QStringLiteral("/karte%1.qxcdf").arg(format);
    card->SaveToFile(fileName, format);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Saved(*card, format == 1));
    // Starts with another chip type, so the expected one can only come from the file. LoadFromFile
    // is not told the format.
    auto loaded = NewTestCard(S::SCT_I2C_1K);
    loaded->LoadFromFile(fileName);
    EXPECT_EQ(loaded->GetSmartCardType(), S::SCT_I2CX_64K);
  }
}

TEST_F(CardStreams, UnknownFileFormatsFailBeforeTheFileIsCreated) {
  const QString fileName = TempRoot() + QStringLiteral("/karte.csv");
  try {
    NewTestCard()->SaveToFile(fileName, 6);
    FAIL() << "kein Fehler";
  } catch (const ESmartCardError &error) {
    EXPECT_EQ(error.Message(), "SaveToFile nicht vollständig implementiert in TTestCard (6)");
  }
  EXPECT_FALSE(QFile::exists(fileName));
  EXPECT_THROW(NewTestCard()->LoadFromFile(fileName), ESmartCardError);
}

} // namespace
