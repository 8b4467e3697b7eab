#pragma once

// Password hashes: Argon2id hash texts with their own salt and cost. A password
// is never stored or read back, only its hash is.
#include <QString>

#include <cstddef>
#include <stdexcept>

// A failure of the user security, with the operator's text.
class EUserSecurityError : public std::runtime_error {
public:
  explicit EUserSecurityError(const QString &message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString &Message() const { return m_message; }

private:
  QString m_message;
};

// How much work and memory one hash costs.
struct TPasswordCost {
  unsigned long long OpsLimit;
  size_t MemLimit;

  // The cost of the program's hashes: quick enough for a login dialog.
  static TPasswordCost Interactive();
  // The least the algorithm allows; for tests only.
  static TPasswordCost Minimum();
};

// A new hash text of the password (UTF-8) with a random salt. Raises
// EUserSecurityError when the memory for it cannot be had.
QString HashPassword(const QString &password, TPasswordCost cost = TPasswordCost::Interactive());

// Whether the password matches the hash text; false for anything that is no
// hash text.
bool VerifyPassword(const QString &hash, const QString &password);
