#pragma once

// Who may use a file or folder: its owner, group and mode as an operator is
// told them, and the user and groups of this process.
#include <QString>

#include <sys/types.h>

struct TQXFileStatus {
  int Error = 0; // errno of the failed status call; 0 when the rest holds
  uid_t Owner = 0;
  gid_t Group = 0;
  mode_t Mode = 0; // file type and permission bits
  bool Known() const { return Error == 0; }
};

TQXFileStatus FileStatusOf(const QString &path);

// Whether this process, by its effective user and groups, may access the path
// (R_OK, W_OK, X_OK or a combination).
bool MayAccess(const QString &path, int access);

// The name of the user or group; its number where the system knows none.
QString UserName(uid_t user);
QString GroupName(gid_t group);
// The name of this process's effective user.
QString ProcessUserName();

// The mode as ls shows it: "-rw-r--r--", "drwxrws---".
QString ModeText(mode_t mode);

// Whether this process is in the group, by its effective or a supplementary group.
bool ProcessInGroup(gid_t group);
// Whether the system's group database makes this process's user a member of
// the group, as the next login does: a member added after this session began
// is one, though the process is not in the group.
bool UserListedInGroup(gid_t group);
