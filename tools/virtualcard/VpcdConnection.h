#pragma once

// Lends an emulated card to the virtual PC/SC reader (vpcd): connecting inserts
// the card, closing removes it. vpcd sends each message as a 2-byte big-endian
// length and a payload; a one-byte payload is a control code (0 power off,
// 1 power on, 2 reset, 4 get ATR), anything longer an APDU. A thread serves
// the connection; the card must not be touched elsewhere until Close().
#include "tools/virtualcard/VirtualCard.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>

namespace virtualcard {

class VpcdConnection {
public:
  // Throws std::runtime_error when vpcd does not accept the connection.
  VpcdConnection(VirtualCard &card, uint16_t port, const QString &host = QStringLiteral("127.0.0.1"));
  ~VpcdConnection() { Close(); }
  VpcdConnection(const VpcdConnection &) = delete;
  VpcdConnection &operator=(const VpcdConnection &) = delete;

  // Removes the card: closes the connection and waits for the serving thread.
  void Close();
  // Waits until vpcd ends the connection.
  void Wait();
  bool IsOpen() const { return m_open; }
  // Pulls the card during a later command: the card carries out the
  // commands-th APDU from now, then leaves without an answer.
  void PullAfter(int commands) { m_pullAt = m_commands + commands; }
  // The APDUs the card carried out.
  int Commands() const { return m_commands; }

private:
  void Serve();
  bool ReadExactly(char *buffer, size_t length);
  bool Send(const QByteArray &payload);

  VirtualCard &m_card;
  int m_socket = -1;
  std::atomic<bool> m_open{false};
  std::atomic<int> m_commands{0};
  std::atomic<int> m_pullAt{-1};
  std::thread m_thread;
};

} // namespace virtualcard
