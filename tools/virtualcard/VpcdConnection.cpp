/*
 * Connects a card to vpcd over TCP and answers its messages on a thread of its own. The
 * constructor connects and starts that thread, which reads a message, passes it to the card and
 * sends any answer until the connection ends or a send fails. The thread only shuts the socket
 * down; Wait() closes it after joining. The card is held by reference and must outlive the
 * connection.
 */
#include "tools/virtualcard/VpcdConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace virtualcard {

namespace {

enum ControlCode : uint8_t { PowerOff = 0, PowerOn = 1, Reset = 2, GetAtr = 4 };

} // namespace

VpcdConnection::VpcdConnection(VirtualCard &card, uint16_t port, const QString &host) : m_card(card) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
    throw std::runtime_error("invalid vpcd host address");
  m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_socket < 0)
    throw std::runtime_error("no socket for vpcd");
  // The destructor does not run when a constructor throws, so the socket has to be closed here.
  if (connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
    ::close(m_socket);
    m_socket = -1;
    throw std::runtime_error("vpcd does not accept a connection on port " + std::to_string(port));
  }
  const int on = 1;
  setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Set before the thread starts, otherwise it could overwrite the false that Serve() stores on
  // leaving.
  m_open = true;
  m_thread = std::thread([this] { Serve(); });
}

void VpcdConnection::Close() {
  // Shutting down wakes a thread blocked in recv; closing waits for the join, so the thread never
  // uses a descriptor that has been reused.
  if (m_socket >= 0)
    shutdown(m_socket, SHUT_RDWR);
  Wait();
}

void VpcdConnection::Wait() {
  if (m_thread.joinable())
    m_thread.join();
  if (m_socket >= 0) {
    ::close(m_socket);
    m_socket = -1;
  }
}

bool VpcdConnection::ReadExactly(char *buffer, size_t length) {
  while (length > 0) {
    const ssize_t n = recv(m_socket, buffer, length, 0);
    if (n <= 0)
      return false;
    // vpcd writes a message's length and payload separately without
    // TCP_NODELAY: a delayed acknowledgement here would hold the payload back
    // for tens of milliseconds. The flag does not stick, so it is set each time.
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    buffer += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool VpcdConnection::Send(const QByteArray &payload) {
  QByteArray message;
  message.append(static_cast<char>(payload.size() >> 8)).append(static_cast<char>(payload.size() & 0xFF));
  message.append(payload);
  for (qsizetype sent = 0; sent < message.size();) {
    // A send may take only part of the message, and MSG_NOSIGNAL turns a closed peer into an error
    // instead of a SIGPIPE.
    const ssize_t n =
        send(m_socket, message.constData() + sent, static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    sent += n;
  }
  return true;
}

void VpcdConnection::Serve() {
  for (;;) {
    unsigned char header[2];
    if (!ReadExactly(reinterpret_cast<char *>(header), sizeof header))
      break;
    // The header bytes 01 02 give a payload of 258 bytes.
    QByteArray payload(header[0] << 8 | header[1], '\0');
    if (!ReadExactly(payload.data(), static_cast<size_t>(payload.size())))
      break;
    bool sent = true;
    if (payload.size() == 1) {
      switch (static_cast<uint8_t>(payload.at(0))) {
      case PowerOff:
      case PowerOn:
      case Reset:
        m_card.Reset();
        break;
      case GetAtr:
        sent = Send(m_card.Atr());
        break;
      default:
        break;
      }
    } else if (!payload.isEmpty()) {
      const QByteArray answer = m_card.Transmit(payload);
      // The count rises after the card has acted, so its changes remain although no answer goes
      // out. After 5 commands, PullAfter(2) answers the 6th and pulls at the 7th; the initial -1
      // is never reached.
      if (++m_commands == m_pullAt) {
        shutdown(m_socket, SHUT_RDWR);
        break;
      }
      sent = Send(answer);
    }
    if (!sent)
      break;
  }
  m_open = false;
}

} // namespace virtualcard
