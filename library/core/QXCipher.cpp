/*
 * Enciphers and deciphers byte arrays of any length with nettle's AES-256 and computes SHA-256
 * digests. Both directions share RunChain: it starts a Feedback from the enciphered filler block,
 * handles the full 16-byte blocks, then the rest byte by byte. BlockCipher holds the key schedules
 * and Feedback the chaining state; both live for one call, so calls do not influence each other.
 */
#include "library/core/QXCipher.h"

#include <nettle/aes.h>
#include <nettle/sha2.h>

#include <algorithm>

// nettle works on raw pointers and cannot see the array sizes, so the constants must agree with
// its own at compile time.
static_assert(RijndaelBlockSize == AES_BLOCK_SIZE);
static_assert(RijndaelKeySize == AES256_KEY_SIZE);
static_assert(SHA256DigestSize == SHA256_DIGEST_SIZE);

namespace {

using Block = std::array<uint8_t, RijndaelBlockSize>;

const uint8_t *Bytes(const QByteArray &data, qsizetype offset) {
  return reinterpret_cast<const uint8_t *>(data.constData()) + offset;
}

// data() detaches a shared array first, so writing through this pointer does not alter other
// copies.
uint8_t *Bytes(QByteArray &data, qsizetype offset) {
  return reinterpret_cast<uint8_t *>(data.data()) + offset;
}

class BlockCipher {
public:
  explicit BlockCipher(const TRijndaelKey &key) {
    // Decoding needs both schedules: Encrypt gives the start state and the tail bytes, Decrypt the
    // full blocks.
    aes256_set_encrypt_key(&m_Encrypt, key.data());
    aes256_set_decrypt_key(&m_Decrypt, key.data());
  }

  Block Encrypt(const Block &in) const {
    Block out;
    aes256_encrypt(&m_Encrypt, out.size(), out.data(), in.data());
    return out;
  }

  Block Decrypt(const Block &in) const {
    Block out;
    aes256_decrypt(&m_Decrypt, out.size(), out.data(), in.data());
    return out;
  }

  Block InitVector() const {
    Block filler;
    filler.fill(RijndaelFiller);
    return Encrypt(filler);
  }

private:
  aes256_ctx m_Encrypt{};
  aes256_ctx m_Decrypt{};
};

// At least 16 bytes must remain at offset; the loop condition in RunChain ensures it.
Block LoadBlock(const QByteArray &data, qsizetype offset) {
  Block block;
  std::copy_n(Bytes(data, offset), block.size(), block.begin());
  return block;
}

Block Xor(Block a, const Block &b) {
  for (size_t i = 0; i < a.size(); ++i)
    a[i] ^= b[i];
  return a;
}

enum class Direction { Encode, Decode };

// The feedback state: the full blocks are XORed into it; each tail byte is
// shifted in, XORed with the state's last byte.
class Feedback {
public:
  explicit Feedback(const Block &start) : m_State(start) {}

  const Block &State() const { return m_State; }
  void AddBlock(const Block &cipher) { m_State = Xor(m_State, cipher); }
  void ShiftIn(uint8_t cipher) {
    const uint8_t last = m_State.back();
    std::copy(m_State.begin() + 1, m_State.end(), m_State.begin());
    m_State.back() = uint8_t(last ^ cipher);
  }

private:
  Block m_State;
};

QByteArray RunChain(const TRijndaelKey &key, const QByteArray &in, Direction direction) {
  const BlockCipher cipher(key);
  const bool encode = direction == Direction::Encode;
  QByteArray out(in.size(), Qt::Uninitialized);
  Feedback feedback(cipher.InitVector());
  qsizetype offset = 0;
  // 35 bytes make two passes here and leave 3 for the tail loop; an input shorter than 16 goes to
  // the tail loop alone.
  for (; offset + RijndaelBlockSize <= in.size(); offset += RijndaelBlockSize) {
    const Block block = LoadBlock(in, offset);
    const Block result =
        encode ? cipher.Encrypt(Xor(block, feedback.State())) : Xor(cipher.Decrypt(block), feedback.State());
    std::copy(result.begin(), result.end(), Bytes(out, offset));
    // The feedback takes the cipher text in both directions, which is the result when encoding and
    // the input when decoding; otherwise the two states would differ after the first block.
    feedback.AddBlock(encode ? result : block);
  }
  for (; offset < in.size(); ++offset) {
    const uint8_t byte = *Bytes(in, offset);
    // Encrypt serves both directions here, since XOR with the same byte undoes itself.
    const uint8_t result = uint8_t(byte ^ cipher.Encrypt(feedback.State()).front());
    *Bytes(out, offset) = result;
    feedback.ShiftIn(encode ? result : byte);
  }
  return out;
}

} // namespace

QByteArray RijndaelInitVector(const TRijndaelKey &key) {
  const Block iv = BlockCipher(key).InitVector();
  return QByteArray(reinterpret_cast<const char *>(iv.data()), qsizetype(iv.size()));
}

QByteArray RijndaelEncode(const TRijndaelKey &key, const QByteArray &plain) {
  return RunChain(key, plain, Direction::Encode);
}

QByteArray RijndaelDecode(const TRijndaelKey &key, const QByteArray &cipher) {
  return RunChain(key, cipher, Direction::Decode);
}

QByteArray SHA256Digest(const QByteArray &data) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, size_t(data.size()), Bytes(data, 0));
  QByteArray digest(SHA256DigestSize, Qt::Uninitialized);
  sha256_digest(&ctx, size_t(digest.size()), Bytes(digest, 0));
  return digest;
}
