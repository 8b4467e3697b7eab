#pragma once

// Readable failure messages for Qt texts and values.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out) {
  *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out) {
  *out << bytes.toHex(' ').toStdString();
}

// A value with its type, e.g. QVariant(int, "12"); a database row is a list of them.
inline void PrintTo(const QVariant &value, std::ostream *out) {
  if (!value.isValid()) {
    *out << "QVariant()";
    return;
  }
  *out << "QVariant(" << value.typeName() << ", \"" << value.toString().toStdString() << "\")";
}
