/*
 * Keeps a registry root as a tree in memory and as a text file that several processes may share.
 * Tree() serves reads and loads the file again when its stamp differs from that of the last load;
 * Modify() refreshes under a lock file, runs the callback on the tree and saves the whole tree.
 * When the parser skips lines, the text is copied aside and the damage handler is told outside the
 * lock. Read-only roots, the lock timeout and the handlers are settings for the whole process.
 */
#include "platform/registry/RegistryRootFile.h"

#include "platform/registry/FileWrites.h"
#include "platform/registry/RegistryText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
constexpr int kDefaultLockTimeoutMs = 10000;

// This and the settings below are function-local statics, so they exist at first use, even when a
// static initialiser elsewhere asks for them.
QSet<HKEY> &ReadOnlyRoots() {
  static QSet<HKEY> roots;
  return roots;
}

int &LockTimeoutMs() {
  static int timeout = kDefaultLockTimeoutMs;
  return timeout;
}

RegistryWarningHandler &WarningHandler() {
  static RegistryWarningHandler handler;
  return handler;
}

RegistryDamageHandler &DamageHandler() {
  static RegistryDamageHandler handler;
  return handler;
}

void Warn(const QString &message) {
  if (WarningHandler())
    WarningHandler()(message);
  else
    qWarning().noquote() << message;
}

} // namespace

void SetRegistryRootReadOnly(HKEY root, bool readOnly) {
  if (readOnly)
    ReadOnlyRoots().insert(root);
  else
    ReadOnlyRoots().remove(root);
}

bool IsRegistryRootReadOnly(HKEY root) {
  return ReadOnlyRoots().contains(root);
}

void SetRegistryLockTimeout(int milliseconds) {
  LockTimeoutMs() = milliseconds;
}

RegistryWarningHandler SetRegistryWarningHandler(RegistryWarningHandler handler) {
  // Returns the handler set before, so that a caller can put it back later.
  return std::exchange(WarningHandler(), std::move(handler));
}

RegistryDamageHandler SetRegistryDamageHandler(RegistryDamageHandler handler) {
  return std::exchange(DamageHandler(), std::move(handler));
}

namespace qxreg {

namespace {

QString KeptRootName(HKEY root) {
  switch (root) {
  case HKEY_CURRENT_USER:
    return QStringLiteral("HKEY_CURRENT_USER");
  case HKEY_USERS:
    return QStringLiteral("HKEY_USERS");
  case HKEY_LOCAL_MACHINE:
    return QStringLiteral("HKEY_LOCAL_MACHINE");
  default:
    return {};
  }
}

} // namespace

// A folder from the environment serves all roots at once; their files differ by the root's name.
QString RegistryFolder(HKEY root) {
  const QString configured = qEnvironmentVariable("QX_REGISTRY_DIR");
  if (!configured.isEmpty())
    return configured;
  if (root == HKEY_CURRENT_USER)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qx-registry");
  return QStringLiteral("/var/lib/qx-registry");
}

// Does not touch the disk: the file is read at the first Tree() or Modify().
std::unique_ptr<RegistryRootFile> RegistryRootFile::ForRoot(HKEY root) {
  const QString name = KeptRootName(root);
  if (name.isEmpty())
    return nullptr;
  return std::make_unique<RegistryRootFile>(
      root, name, QDir(RegistryFolder(root)).filePath(name + QStringLiteral(".reg")));
}

RegistryRootFile::RegistryRootFile(HKEY root, QString rootName, QString filePath)
    : m_root(root), m_rootName(std::move(rootName)), m_path(std::move(filePath)) {}

// Device and inode reveal a file replaced by a rename, as each save does; size and times reveal an
// edit in place. The change time also catches a file whose modification time was set back.
RegistryRootFile::Stamp RegistryRootFile::StampOf(const struct ::stat &st) {
  Stamp stamp;
  stamp.exists = true;
  stamp.device = quint64(st.st_dev);
  stamp.inode = quint64(st.st_ino);
  stamp.size = qint64(st.st_size);
  stamp.modifiedSec = qint64(st.st_mtim.tv_sec);
  stamp.modifiedNsec = qint64(st.st_mtim.tv_nsec);
  stamp.changedSec = qint64(st.st_ctim.tv_sec);
  stamp.changedNsec = qint64(st.st_ctim.tv_nsec);
  return stamp;
}

// A missing file has a stamp of its own, while any other failure gives no stamp, as nothing is
// known about the file then.
std::optional<RegistryRootFile::Stamp> RegistryRootFile::CurrentStamp() const {
  struct ::stat st {};
  if (::stat(QFile::encodeName(m_path).constData(), &st) == 0)
    return StampOf(st);
  if (errno == ENOENT)
    return Stamp{};
  return std::nullopt;
}

// The reference is good only until the next load replaces the tree.
const RegistryKey &RegistryRootFile::Tree() {
  Refresh();
  TellDamage();
  return *m_tree;
}

void RegistryRootFile::Refresh() {
  const auto current = CurrentStamp();
  // An unknown state cannot be compared and loads each time. A stamp reset after a failed change
  // differs from the current one and forces a load too.
  if (!m_tree || !current || m_stamp != current)
    Load(current);
}

QString RegistryRootFile::ReadFile(QByteArray &text) {
  const QString tooLarge = QStringLiteral("Datei zu groß");
  QFile file(m_path);
  struct ::stat st {};
  if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &st) != 0)
    return file.errorString();
  if (st.st_size > kMaxFileSize)
    return tooLarge;
  // A buffer of the size found, one byte more to see a file that grew since;
  // only such a file is read on up to the limit.
  text = file.read(st.st_size + 1);
  // A file found with 100 bytes is asked for 101: getting 100 ends the reading, getting 101 means
  // it grew. The rest is then read to at most one byte over the limit, enough for the size check
  // below to refuse it.
  if (text.size() > st.st_size && file.error() == QFile::NoError)
    text += file.read(kMaxFileSize + 1 - text.size());
  if (file.error() != QFile::NoError)
    return file.errorString();
  if (text.size() > kMaxFileSize)
    return tooLarge;
  m_stamp = StampOf(st); // of the very file read, even when it was replaced since
  return {};
}

void RegistryRootFile::Load(const std::optional<Stamp> &current) {
  // Set before reading, so that an unreadable file with a known stamp is not tried again until it
  // changes; a change of permissions counts, as it moves the change time.
  m_stamp = current;
  m_readable = true;
  // A missing file is an empty registry and may be written, unlike one that cannot be read.
  if (current && !current->exists) {
    m_problem.clear();
    SetTree(std::make_unique<RegistryKey>());
    return;
  }
  QByteArray text;
  const QString problem = ReadFile(text);
  if (!problem.isEmpty()) {
    // Readers get an empty tree, but ChangeLocked() refuses to go on, so that tree cannot be saved
    // over the real content.
    m_readable = false;
    // The same problem on repeated loads is warned of once; a successful load clears it.
    if (problem != std::exchange(m_problem, problem))
      Warn(QStringLiteral("Registrierungsdatei %1 kann nicht gelesen werden: %2").arg(m_path, problem));
    SetTree(std::make_unique<RegistryKey>());
    return;
  }
  m_problem.clear();
  bool damaged = false;
  SetTree(ParseRegistry(text, m_rootName, [this, &damaged](int line, const QString &reason) {
    damaged = true;
    Warn(QStringLiteral("Registrierungsdatei %1, Zeile %2 übersprungen: %3")
             .arg(m_path)
             .arg(line)
             .arg(reason));
  }));
  // The copy is made now because the next save writes the tree, which lacks the skipped lines.
  if (damaged)
    ReportDamage(text);
}

// Every registry object reads the file itself: the damage is reported once per
// file as it lies on disk (its stamp) in this process.
void RegistryRootFile::ReportDamage(const QByteArray &text) {
  static QMutex mutex;
  static QHash<QString, Stamp> reported;
  {
    // The stamp is entered before the copy is made, so another thread loading the same file makes
    // no second one. The mutex is free again while copying.
    const QMutexLocker locker(&mutex);
    const auto known = reported.constFind(m_path);
    if (m_stamp && known != reported.cend() && *known == *m_stamp)
      return;
    if (m_stamp)
      reported.insert(m_path, *m_stamp);
  }
  QString problem;
  const QString copy = qxfile::KeepDamagedCopy(m_path, text, problem);
  if (copy.isEmpty())
    Warn(QStringLiteral("Registrierungsdatei %1 ist beschädigt; eine Kopie kann nicht angelegt werden: %2")
             .arg(m_path, problem));
  else
    Warn(QStringLiteral("Registrierungsdatei %1 ist beschädigt; die beschädigte Fassung liegt in %2")
             .arg(m_path, copy));
  // Kept even when empty, so that the handler hears of the damage when no copy could be made.
  m_untoldDamage = copy;
}

void RegistryRootFile::TellDamage() {
  if (!m_untoldDamage)
    return;
  // Cleared before the call, so that a handler which reads through this object again is not told
  // twice.
  const QString copy = *std::exchange(m_untoldDamage, std::nullopt);
  if (DamageHandler())
    DamageHandler()(m_path, copy);
}

// HKEY_USERS gets its .DEFAULT key even from an empty or missing file. It is added in memory and
// reaches the disk with the next save.
void RegistryRootFile::SetTree(std::unique_ptr<RegistryKey> tree) {
  m_tree = std::move(tree);
  if (m_root == HKEY_USERS)
    m_tree->Create({QStringLiteral(".DEFAULT")});
}

void RegistryRootFile::Modify(const std::function<bool(RegistryKey &root)> &change) {
  ChangeLocked(change);
  TellDamage(); // after the lock: the operator's answer must never hold other writers up
}

void RegistryRootFile::ChangeLocked(const std::function<bool(RegistryKey &root)> &change) {
  if (IsRegistryRootReadOnly(m_root))
    throw ERegistryError(QCoreApplication::translate("Registry", "Die Registrierung %1 ist schreibgeschützt.")
                             .arg(m_rootName));
  const QString folder = QFileInfo(m_path).absolutePath();
  errno = 0;
  if (!QDir().mkpath(folder))
    throw ERegistryError(
        QCoreApplication::translate("Registry", "Der Ordner %1 kann nicht angelegt werden: %2.")
            .arg(folder, qxfile::FileErrorCause(errno)));
  // Released by the destructor on return and on every throw, thus only after Save() has finished.
  QLockFile lock(m_path + QStringLiteral(".lock"));
  if (!lock.tryLock(LockTimeoutMs())) {
    switch (lock.error()) {
    case QLockFile::LockFailedError:
      throw ERegistryError(
          QCoreApplication::translate("Registry",
                                      "Die Registrierungsdatei %1 ist von einem anderen Programm gesperrt.")
              .arg(m_path));
    case QLockFile::PermissionError:
      throw ERegistryError(
          QCoreApplication::translate(
              "Registry",
              "Die Registrierungsdatei %1 kann nicht geändert werden: keine Berechtigung für den Ordner %2.")
              .arg(m_path, folder));
    default: // the lock file cannot be written
      throw ERegistryError(QCoreApplication::translate(
                               "Registry", "Die Registrierungsdatei %1 kann nicht geändert werden: %2.")
                               .arg(m_path, qxfile::LockFileCause(folder)));
    }
  }
  // Loads what other processes wrote before the lock was gained; saving an older tree would undo
  // their changes.
  Refresh();
  if (!m_readable)
    throw ERegistryError(
        QCoreApplication::translate("Registry", "Die Registrierungsdatei %1 kann nicht gelesen werden.")
            .arg(m_path));
  bool changed = false;
  try {
    changed = change(*m_tree);
  } catch (...) {
    m_stamp.reset(); // the content may be half changed: read it again next time
    throw;
  }
  // A callback may return false only if it left the tree alone, as memory and file would otherwise
  // differ under the same stamp.
  if (changed)
    Save();
}

void RegistryRootFile::Save() {
  // If the write fails, the tree holds a change the file lacks; without a stamp the next access
  // loads the file again.
  m_stamp.reset();
  if (const int error = qxfile::SaveFile(m_path, SerializeRegistry(*m_tree, m_rootName)))
    throw ERegistryError(QCoreApplication::translate(
                             "Registry", "Die Registrierungsdatei %1 kann nicht geschrieben werden: %2.")
                             .arg(m_path, qxfile::FileErrorCause(error)));
  m_stamp = CurrentStamp(); // still under the lock: the file is the one just written
}

} // namespace qxreg
