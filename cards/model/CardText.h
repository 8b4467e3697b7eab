#pragma once

// Card texts are single bytes in the Windows-1252 code page on the card and
// Unicode in the program.
#include <QByteArray>
#include <QString>

// One byte per character; a character the code page lacks becomes '?'.
QByteArray CardTextToBytes(const QString &text);
QString CardTextFromBytes(const QByteArray &bytes);
