#pragma once

// What the Omnikey reader reads from a PC/SC reader name. Windows names look
// like "OMNIKEY CardMan 5321-CL 0", pcsc-lite names like "HID Global OMNIKEY
// 5422CL Smartcard Reader [OMNIKEY 5422CL Smartcard Reader] 01 00", so the
// tests look for the marks anywhere in the name.
#include "readers/facade/CardReaderItem.h"

#include <QString>

// An Omnikey reader: the name contains "OMNIKEY" in any case.
bool IsOmnikeyReaderName(const QString &name);
// A contactless reader: "-CL", or a model number followed by "CL" ("5422CL").
bool IsContactlessReaderName(const QString &name);
// The name with " (ID: number)" appended and the first "-CL" shown as "-RFID".
QString OKReaderDisplayName(const QString &name, int number);
// Manufacturer: the first word of the name; hardware: the second and third
// words joined; firmware: "200434".
TCardReaderInfo OKReaderInfo(const QString &name);
