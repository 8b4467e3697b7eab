/*
 * Answers who owns a file, what its mode allows and which groups the process or its user belongs
 * to, using POSIX calls. Access and identity checks go by the effective user and group ids. Failed
 * name lookups fall back to the number as text, and failed group lookups answer false.
 */
#include "library/core/QXFileAccess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Room for one entry of the user or group database.
constexpr size_t EntryBufferSize = 16384;

bool Contains(const std::vector<gid_t> &groups, gid_t group) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

} // namespace

TQXFileStatus FileStatusOf(const QString &path) {
  struct stat status {};
  TQXFileStatus result;
  // stat follows symbolic links, so the result describes the target. On failure errno is saved at
  // once, before another call can change it.
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
    result.Error = errno;
    return result;
  }
  result.Owner = status.st_uid;
  result.Group = status.st_gid;
  result.Mode = status.st_mode;
  return result;
}

bool MayAccess(const QString &path, int access) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), access, AT_EACCESS) == 0;
}

QString UserName(uid_t user) {
  std::vector<char> buffer(EntryBufferSize);
  struct passwd entry {};
  struct passwd *found = nullptr;
  // A missing entry is reported as success with a null pointer, so both are tested. The name lies
  // in the local buffer and is copied out before returning.
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(user);
}

QString GroupName(gid_t group) {
  std::vector<char> buffer(EntryBufferSize);
  struct group entry {};
  struct group *found = nullptr;
  if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return QString::fromLocal8Bit(found->gr_name);
  return QString::number(group);
}

QString ProcessUserName() {
  return UserName(::geteuid());
}

QString ModeText(mode_t mode) {
  QString text = QStringLiteral("----------");
  if (S_ISDIR(mode))
    text[0] = QLatin1Char('d');
  else if (S_ISLNK(mode))
    text[0] = QLatin1Char('l');
  const struct {
    mode_t Read, Write, Execute, Special;
    char Set, SetWithoutExecute;
  } classes[] = {{S_IRUSR, S_IWUSR, S_IXUSR, S_ISUID, 's', 'S'},
                 {S_IRGRP, S_IWGRP, S_IXGRP, S_ISGID, 's', 'S'},
                 {S_IROTH, S_IWOTH, S_IXOTH, S_ISVTX, 't', 'T'}};
  int at = 1;
  for (const auto &c : classes) {
    if (mode & c.Read)
      text[at] = QLatin1Char('r');
    if (mode & c.Write)
      text[at + 1] = QLatin1Char('w');
    // The special bit shares the execute column: 04755 gives "rwsr-xr-x", and 04644 gives
    // "rwSr--r--" because the owner's execute bit is missing.
    if (mode & c.Special)
      text[at + 2] = QLatin1Char((mode & c.Execute) ? c.Set : c.SetWithoutExecute);
    else if (mode & c.Execute)
      text[at + 2] = QLatin1Char('x');
    at += 3;
  }
  return text;
}

bool ProcessInGroup(gid_t group) {
  // Tested separately because getgroups need not include the effective group.
  if (group == ::getegid())
    return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(size_t(std::max(count, 0)));
  if (count <= 0 || ::getgroups(count, groups.data()) != count)
    return false;
  return Contains(groups, group);
}

// Asks the user and group databases rather than the running process, so it can see a membership
// added after the process started, which ProcessInGroup does not.
bool UserListedInGroup(gid_t group) {
  std::vector<char> buffer(EntryBufferSize);
  struct passwd entry {};
  struct passwd *user = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &user) != 0 || !user)
    return false;
  int count = 32;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
    groups.resize(size_t(count)); // the number it needs
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0)
      return false;
  }
  // Cuts off the unused zero entries, which would otherwise match group 0.
  groups.resize(size_t(count));
  return Contains(groups, group);
}
