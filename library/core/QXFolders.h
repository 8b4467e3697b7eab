#pragma once

// Special folders, the company folders below them and the temporary folder.
// Every folder path ends in "/".
//
// On Linux the special folders are the XDG folders: desktop and documents from
// the user's folder settings, application data in $XDG_DATA_HOME, roaming
// application data in $XDG_CONFIG_HOME. The folder for all users is the
// machine's ($QX_COMMON_DATA_DIR when set, else /var/lib) once an administrator
// made the company folder in it, whether or not the user may write there;
// until then the user's data folder stands in. Windows' own folders (program
// files, system, Windows) have no counterpart; like any folder the system
// cannot give, they are the program's own folder.
#include <QString>
#include <cstdint>

enum TQXSpecialFolder : uint8_t {
  sfDesktop = 0,
  sfDocuments = 1,
  sfLocalAppData = 2,
  sfLocalAppDataLow = 3,
  sfCommonAppData = 4,
  sfProgramFiles = 5,
  sfProgramFilesX64 = 6,
  sfProgramFilesX86 = 7,
  sfProgramFilesCommon = 8,
  sfProgramFilesCommonX86 = 9,
  sfPublicDocuments = 10,
  sfRoamingAppData = 11,
  sfSystem = 12,
  sfSystemX86 = 13,
  sfWindows = 14,
  sfProgram = 15,
};

// Folder flags; of them only "create the folder" has a meaning here.
using TQXSpecialFolderFlags = uint16_t;
inline constexpr TQXSpecialFolderFlags sffCreate = 0x80;

// The folder of the kind; when asked with sffCreate it is created, and the
// program's folder stands in when that fails.
QString GetSpecialFolder(TQXSpecialFolder kind, TQXSpecialFolderFlags flags = 0);
QString GetDocumentsFolder();
QString GetWindowsFolder();

// <special folder>/<company>/<product>/ of the application identity; with
// create the whole path is created.
QString GetCommonAppDataFolder(bool create);
// The company folder for all users in the machine's folder, whether or not it
// exists; GetCommonAppDataFolder is this folder once it exists.
QString GetMachineAppDataFolder();
QString GetRoamingAppDataFolder(bool create);
QString GetLocalAppDataFolder(bool create);

// The temporary folder ($TMPDIR, else /tmp), created when missing; EQXException
// when it cannot be created.
QString GetTempFolder();
