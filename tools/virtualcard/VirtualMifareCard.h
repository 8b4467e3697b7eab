#pragma once

// Mifare Classic 1K or 4K behind a contactless reader: keys A and B and access
// bits per sector, a read-only manufacturer block, value blocks.
#include "tools/virtualcard/VirtualCard.h"

#include <map>

namespace virtualcard {

class VirtualMifareCard : public VirtualCard {
public:
  enum class Model { Classic1K, Classic4K };

  // A fresh card: four-byte UID, every sector with key A = key B = FF..FF and
  // the transport access bits FF 07 80, data blocks zero.
  explicit VirtualMifareCard(
      Model model, const QByteArray &uid = QByteArray::fromHex("A1B2C3D4"),
      const syncapi::StorageCommandTable &commands = syncapi::DefaultStorageCommands());

  QByteArray Atr() const override;
  void Reset() override;

  int BlockCount() const { return static_cast<int>(m_memory.size() / BlockSize); }
  static int SectorOfBlock(int block);
  static int TrailerOfSector(int sector);
  // Raw memory, trailers with their keys, without access checks (set-up and inspection).
  QByteArray Block(int block) const { return m_memory.mid(block * BlockSize, BlockSize); }
  void SetBlock(int block, const QByteArray &data);

  // A block in value format: value, inverted value, value, address byte four times (alternately inverted).
  static QByteArray ValueBlock(int32_t value, uint8_t address);

  static constexpr int BlockSize = 16;

protected:
  ResponseApdu Process(const CommandApdu &apdu) override;

private:
  enum Key : uint8_t { None = 0, KeyA = 1, KeyB = 2 };

  ResponseApdu LoadKey(const CommandApdu &apdu);
  ResponseApdu Authenticate(const CommandApdu &apdu);
  ResponseApdu Read(int block) const;
  ResponseApdu Write(int block, const QByteArray &data);
  ResponseApdu WriteTrailer(int block, const QByteArray &data);
  ResponseApdu ValueOperation(int block, const QByteArray &data);

  // Which keys may do an operation on a block, after the sector's access bits.
  uint8_t AccessCondition(int block) const;
  // The key of the running authentication when it covers the block, else None.
  Key ActiveKey(int block) const;
  bool KeyBReadable(int sector) const;

  QByteArray m_uid;
  Model m_model;
  QByteArray m_memory;
  std::map<uint8_t, QByteArray> m_keyStore;
  int m_authenticatedSector = -1;
  Key m_authenticatedKey = None;
};

} // namespace virtualcard
