#pragma once

// One running instance per product and user: a lock file named after the
// product plus a local socket beside it, both in the runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder). The holder of the lock
// listens on the socket; a later instance asks it to come to the front.
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class TQXLocalServer;

class TQXSingleInstance {
public:
  enum class TResult {
    Acquired,      // this is the only instance; it listens for requests now
    HandedOver,    // another instance holds the lock and came to the front
    HandOverFailed // another instance holds the lock but did not answer
  };

  explicit TQXSingleInstance(const QString &Name);
  ~TQXSingleInstance();

  // Takes the lock, or asks its holder to come to the front (a few tries).
  // The holder runs OnActivate for each request, on its event loop.
  TResult Acquire(std::function<void()> OnActivate);
  // Stops listening and gives the lock up.
  void Release();
  bool Held() const;

  const QString &LockFileName() const { return m_LockFileName; }
  const QString &ServerName() const { return m_ServerName; }

  // The runtime folder the lock and the socket live in.
  static QString RuntimeFolder();

private:
  // Logs why it cannot listen.
  void Listen();
  bool AskHolderToActivate() const;

  QString m_LockFileName;
  QString m_ServerName;
  std::unique_ptr<QLockFile> m_Lock;
  std::unique_ptr<TQXLocalServer> m_Server;
  std::function<void()> m_OnActivate;
};
