#pragma once

// One registry root kept in one text file. Reads re-load the file when it changed on
// disk; every change re-reads the file under a lock, applies the change and saves it
// to a temporary file that is renamed into place, so changes of other processes
// made in between are kept.
#include "platform/registry/RegistryTree.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct stat;

// Test hook: a read-only root refuses every change, as a root without write permission
// does (tests run as root, where file permissions prove nothing).
void SetRegistryRootReadOnly(HKEY root, bool readOnly);
bool IsRegistryRootReadOnly(HKEY root);

// Test hook: how long a change waits for the lock of another writer (10 s by default).
void SetRegistryLockTimeout(int milliseconds);

// Receives the messages about unreadable registry files and lines; by default they
// go to qWarning. Returns the previous handler.
using RegistryWarningHandler = std::function<void(const QString &message)>;
RegistryWarningHandler SetRegistryWarningHandler(RegistryWarningHandler handler);

// Receives, once per damaged content of a root file, the file's path and the path
// of the copy of that content beside it (empty when none could be made). By
// default nobody does. Returns the previous handler.
using RegistryDamageHandler = std::function<void(const QString &file, const QString &copy)>;
RegistryDamageHandler SetRegistryDamageHandler(RegistryDamageHandler handler);

namespace qxreg {

// The folder of the root files: $QX_REGISTRY_DIR when set, else the user's
// configuration folder for HKEY_CURRENT_USER and a machine folder for the others.
QString RegistryFolder(HKEY root);

class RegistryRootFile {
public:
  // Nothing for a root that is not kept (only HKEY_CURRENT_USER, HKEY_USERS and
  // HKEY_LOCAL_MACHINE are).
  static std::unique_ptr<RegistryRootFile> ForRoot(HKEY root);

  RegistryRootFile(HKEY root, QString rootName, QString filePath);

  HKEY Root() const { return m_root; }
  const QString &RootName() const { return m_rootName; }
  const QString &FilePath() const { return m_path; }

  // The current content; an unreadable file reads as empty.
  const RegistryKey &Tree();

  // Applies change to the current content under the file lock and saves when it
  // reports a change. Raises ERegistryError, naming the cause, when the root is
  // read-only or the file cannot be locked, read or written.
  void Modify(const std::function<bool(RegistryKey &root)> &change);

private:
  struct Stamp {
    bool exists = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0, modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
    bool operator==(const Stamp &) const = default;
  };

  static Stamp StampOf(const struct ::stat &st);
  std::optional<Stamp> CurrentStamp() const;
  void Refresh();
  void Load(const std::optional<Stamp> &current);
  // Reads the whole file and takes its stamp; the problem, or "" when it was read.
  QString ReadFile(QByteArray &text);
  void Save();
  void SetTree(std::unique_ptr<RegistryKey> tree);
  void ChangeLocked(const std::function<bool(RegistryKey &root)> &change);
  // Keeps a copy of damaged content beside the file and logs it, once per
  // content; TellDamage passes it to the damage handler, outside the file lock.
  void ReportDamage(const QByteArray &text);
  void TellDamage();

  HKEY m_root;
  QString m_rootName;
  QString m_path;
  std::unique_ptr<RegistryKey> m_tree;
  std::optional<Stamp> m_stamp; // of the file m_tree was read from; nothing forces a reload
  bool m_readable = true;
  QString m_problem;                     // last reported reason the file could not be read
  std::optional<QString> m_untoldDamage; // the copy of damage not yet passed to the handler
};

} // namespace qxreg
