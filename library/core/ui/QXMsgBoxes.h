#pragma once

// The platform message box with the German caption of its type. Its options
// are bits: each set bit adds its value to the box's style.
#include "library/core/QXDialogService.h"

#include <QtGlobal>

// Option bits (a set: bit n of the options is option n).
inline constexpr quint32 mboOK = 1u << 0;               // adds 0: OK
inline constexpr quint32 mboOKCancel = 1u << 1;         // adds 1: OK, Cancel
inline constexpr quint32 mboAbortRetryIgnore = 1u << 2; // adds 2
inline constexpr quint32 mboYesNoCancel = 1u << 3;      // adds 3
inline constexpr quint32 mboYesNo = 1u << 4;            // adds 4
inline constexpr quint32 mboRetryCancel = 1u << 5;      // adds 5
inline constexpr quint32 mboHelp = 1u << 6;             // adds 0x4000: a help button
inline constexpr quint32 mboDefButton2 = 1u << 8;       // adds 0x100
inline constexpr quint32 mboDefButton3 = 1u << 9;       // adds 0x200
inline constexpr quint32 mboDefButton4 = 1u << 10;      // adds 0x300

inline constexpr quint32 MB_TASKMODAL = 0x2000;
inline constexpr quint32 MB_SETFOREGROUND = 0x10000;

// The icon value of the type (warning 0x30, error 0x10, information 0x40,
// confirmation 0x20, custom 0x80).
quint32 MessageBoxIcon(TMsgDlgType DlgType);
// Icon + the values of the set option bits + MB_TASKMODAL + MB_SETFOREGROUND;
// bits above 10 add nothing.
quint32 MessageBoxStyle(TMsgDlgType DlgType, quint32 Options);
// The buttons of a style in their order; empty for a button code the platform
// does not know.
std::vector<TMsgDlgBtn> MessageBoxButtons(quint32 Style);

// Shows the task-modal message box in the foreground, captioned after the
// type; the modal result of the button pressed, 0 when the style names no
// valid set of buttons (nothing is shown then).
int ShowMessageBoxEx(const QString &Text, TMsgDlgType DlgType, quint32 Options);
