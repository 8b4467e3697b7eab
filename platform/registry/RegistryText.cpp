/*
 * Converts a tree of registry keys to text and back. Writing goes depth first: WriteKey puts out a
 * key line, the key's values, then its sub-keys, with names and data formatted by Quoted and
 * ValueData. Reading goes line by line: a key line selects the current key, and a value line is
 * split by ValueName, decoded by ValueOf and stored in that key. The two halves must change
 * together, because Unquoted and ValueOf refuse escapes and value forms they do not know.
 */
#include "platform/registry/RegistryText.h"

#include <QStringDecoder>
#include <optional>
#include <utility>

namespace qxreg {

namespace {

const QString kHeader = QStringLiteral("REGEDIT4");

// ---- writing ---------------------------------------------------------------

QString HexCodeUnit(char16_t unit) {
  return QStringLiteral("\\u%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
}

QString Quoted(const QString &text) {
  QString out = QStringLiteral("\"");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    switch (unit) {
    case u'\\':
      out += QStringLiteral("\\\\");
      continue;
    case u'"':
      out += QStringLiteral("\\\"");
      continue;
    // A raw line feed would end the line for ParseRegistry, which splits the text before it looks
    // at quotes.
    case u'\n':
      out += QStringLiteral("\\n");
      continue;
    case u'\r':
      out += QStringLiteral("\\r");
      continue;
    case u'\t':
      out += QStringLiteral("\\t");
      continue;
    default:
      break;
    }
    if (unit < 0x20 || unit == 0x7F) {
      out += HexCodeUnit(unit);
    } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // A well-formed pair is copied in one step, so that its low half is not met alone in the
      // next round and escaped.
      out += text[i];
      out += text[++i];
    } else if (QChar::isSurrogate(unit)) {
      out += HexCodeUnit(unit);
    } else {
      out += text[i];
    }
  }
  return out + QLatin1Char('"');
}

QString HexBytes(const QByteArray &bytes) {
  QStringList parts;
  // The cast to quint8 stops sign extension where char is signed: 0xFF must give ff, not ffffffff.
  // An empty array gives an empty text, which HexByteList reads back as no bytes.
  for (const char byte : bytes)
    parts << QStringLiteral("%1").arg(uint(quint8(byte)), 2, 16, QLatin1Char('0'));
  return parts.join(QLatin1Char(','));
}

QString ValueData(const RegistryValue &value) {
  switch (value.type) {
  case REG_SZ:
    return Quoted(value.text);
  case REG_DWORD:
    // Padded to eight digits, the only length ValueOf takes back: 500 gives dword:000001f4.
    return QStringLiteral("dword:%1").arg(value.number, 8, 16, QLatin1Char('0'));
  case REG_BINARY:
    return QStringLiteral("hex:") + HexBytes(value.bytes);
  default:
    return QStringLiteral("hex(%1):").arg(value.type, 0, 16) + HexBytes(value.bytes);
  }
}

void WriteKey(QString &out, const RegistryKey &key, const QString &path) {
  // Key names go out unescaped, so they must satisfy IsValidKeyName: a backslash inside one would
  // read back as two levels, and an empty one would be dropped, giving its values to the parent.
  out += QStringLiteral("\n[") + path + QStringLiteral("]\n");
  for (const RegistryValue &value : key.Values()) {
    out += value.name.isEmpty() ? QStringLiteral("@") : Quoted(value.name);
    out += QLatin1Char('=') + ValueData(value) + QLatin1Char('\n');
  }
  for (const RegistryKey *child : key.Children())
    WriteKey(out, *child, path + QLatin1Char('\\') + child->Name());
}

// ---- reading ---------------------------------------------------------------

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  return -1;
}

// 1 to maxDigits hexadecimal digits and nothing else.
std::optional<quint32> HexNumber(QStringView text, int maxDigits) {
  // maxDigits must not exceed 8, or number could overflow; the callers pass 2, 4 or 8. "1f" gives
  // 1 * 16 + 15 = 31.
  if (text.isEmpty() || text.size() > maxDigits)
    return std::nullopt;
  quint32 number = 0;
  for (const QChar c : text) {
    const int digit = HexDigit(c);
    if (digit < 0)
      return std::nullopt;
    number = number * 16 + quint32(digit);
  }
  return number;
}

std::optional<QByteArray> HexByteList(QStringView text) {
  QByteArray bytes;
  // Handled before the split, which would yield one empty part and so refuse a value without
  // bytes. An empty part in a longer list, as after a trailing comma, does make the list invalid.
  if (text.trimmed().isEmpty())
    return bytes;
  for (const QStringView part : text.split(QLatin1Char(','))) {
    // Two digits a byte: a list cut short inside a byte does not count.
    const QStringView digits = part.trimmed();
    const auto byte = digits.size() == 2 ? HexNumber(digits, 2) : std::nullopt;
    if (!byte)
      return std::nullopt;
    bytes.append(char(*byte));
  }
  return bytes;
}

// A quoted string starting at pos; pos ends after the closing quote.
std::optional<QString> Unquoted(QStringView line, qsizetype &pos) {
  // pos may have moved even when nothing is returned, so callers must not use it after a failure.
  if (pos >= line.size() || line[pos] != QLatin1Char('"'))
    return std::nullopt;
  QString out;
  for (++pos; pos < line.size();) {
    const QChar c = line[pos++];
    if (c == QLatin1Char('"'))
      return out;
    if (c != QLatin1Char('\\')) {
      out += c;
      continue;
    }
    if (pos >= line.size())
      return std::nullopt;
    switch (line[pos++].unicode()) {
    case u'\\':
      out += QLatin1Char('\\');
      break;
    case u'"':
      out += QLatin1Char('"');
      break;
    case u'n':
      out += QLatin1Char('\n');
      break;
    case u'r':
      out += QLatin1Char('\r');
      break;
    case u't':
      out += QLatin1Char('\t');
      break;
    case u'u': {
      const QStringView digits = line.mid(pos, 4);
      const auto unit = digits.size() == 4 ? HexNumber(digits, 4) : std::nullopt;
      if (!unit)
        return std::nullopt;
      out += QChar(char16_t(*unit));
      pos += 4;
      break;
    }
    default:
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<RegistryValue> ValueOf(QStringView data) {
  if (data.startsWith(QLatin1Char('"'))) {
    qsizetype pos = 0;
    const auto text = Unquoted(data, pos);
    // Text after the closing quote makes the value invalid rather than being cut off.
    if (!text || pos != data.size())
      return std::nullopt;
    return RegistryValue::String({}, *text);
  }
  if (data.startsWith(QLatin1String("dword:"))) {
    // Eight digits, as written: a number cut short does not count.
    const QStringView digits = data.mid(6);
    const auto number = digits.size() == 8 ? HexNumber(digits, 8) : std::nullopt;
    if (!number)
      return std::nullopt;
    return RegistryValue::Integer({}, *number);
  }
  std::optional<quint32> type;
  QStringView bytes;
  if (data.startsWith(QLatin1String("hex:"))) {
    type = REG_BINARY;
    bytes = data.mid(4);
  } else if (data.startsWith(QLatin1String("hex("))) {
    const qsizetype close = data.indexOf(QLatin1String("):"));
    // In hex(7):41 the closing bracket is at 5, so mid(4, 1) is the type and the bytes start at 7.
    // In hex(): it is at 4, and type stays empty.
    if (close > 4) {
      type = HexNumber(data.mid(4, close - 4), 8);
      bytes = data.mid(close + 2);
    }
    if (type == REG_SZ || type == REG_DWORD)
      type.reset(); // written only in their own forms
  }
  const auto parsed = type ? HexByteList(bytes) : std::nullopt;
  if (!parsed)
    return std::nullopt;
  return RegistryValue::Bytes({}, *type, *parsed);
}

// The name of a value line ("name"= or @=) and the position of its data, or
// nothing when the line does not begin as a value line.
std::optional<std::pair<QString, qsizetype>> ValueName(QStringView line) {
  qsizetype pos = 0;
  QString name;
  if (line.startsWith(QLatin1Char('@'))) {
    pos = 1;
  } else {
    const auto quoted = Unquoted(line, pos);
    if (!quoted)
      return std::nullopt;
    name = *quoted;
  }
  // The name is unquoted first, so an equals sign inside it is not taken for the separator. In
  // "Name"="x" pos is 6 here and the data starts at 7.
  if (pos >= line.size() || line[pos] != QLatin1Char('='))
    return std::nullopt;
  return std::make_pair(name, pos + 1);
}

// The key path of a "[ROOT\a\b]" line, or nothing when it is not one of this root.
std::optional<QStringList> KeyLine(QStringView line, const QString &rootName) {
  const QStringView inner = line.mid(1, line.size() - 2);
  const QStringList parts = inner.toString().split(QLatin1Char('\\'));
  if (parts.first().compare(rootName, Qt::CaseInsensitive) != 0)
    return std::nullopt;
  // The root's own line gives an empty path, for which Find returns the root itself.
  QStringList path;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    if (parts[i].isEmpty())
      continue;
    if (!IsValidKeyName(parts[i]))
      return std::nullopt;
    path << parts[i];
  }
  return path;
}

} // namespace

QByteArray SerializeRegistry(const RegistryKey &root, const QString &rootName) {
  QString out = kHeader + QLatin1Char('\n');
  WriteKey(out, root, rootName);
  return out.toUtf8();
}

std::unique_ptr<RegistryKey> ParseRegistry(const QByteArray &text, const QString &rootName,
                                           const LineWarning &warn) {
  auto root = std::make_unique<RegistryKey>();
  // The key the following values belong to; null after a line that may have
  // been a key line, up to the next well-formed one.
  RegistryKey *current = nullptr;
  bool headerSeen = false;
  // The raw bytes can be split because a line feed byte never occurs inside a multi-byte UTF-8
  // sequence. Decoding line by line then confines a bad byte to its own line.
  const QList<QByteArray> lines = text.split('\n');
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const int number = int(index + 1);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(lines[index]);
    // Also removes the carriage return of CRLF line ends; spaces inside quotes or brackets stay.
    const QString line = decoded.trimmed();
    if (decoder.hasError()) {
      warn(number, QStringLiteral("kein gültiges UTF-8"));
      current = nullptr;
      continue;
    }
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    // Just the first decodable line that is neither blank nor a comment is tested. If it is not
    // the header, one warning is given and the line is still read as content.
    if (!headerSeen) {
      headerSeen = true;
      if (line == kHeader)
        continue;
      warn(number, QStringLiteral("Kopfzeile \"%1\" fehlt").arg(kHeader));
    }
    const bool opens = line.startsWith(QLatin1Char('['));
    const bool closes = line.endsWith(QLatin1Char(']'));
    if (opens && closes) {
      current = nullptr;
      if (const auto path = KeyLine(line, rootName)) {
        // Create returns false for a key that is already there, so Find fetches it either way. A
        // key listed twice is thus continued, and a later value of the same name replaces the
        // earlier one.
        root->Create(*path);
        current = root->Find(*path);
      } else {
        warn(number, QStringLiteral("ungültiger Schlüssel"));
      }
      continue;
    }
    const auto name = ValueName(line);
    if (!name) {
      // Perhaps a damaged key line: its values must not join the key above.
      warn(number, opens || closes ? QStringLiteral("beschädigte Schlüsselzeile")
                                   : QStringLiteral("unlesbare Zeile"));
      current = nullptr;
      continue;
    }
    auto value = ValueOf(QStringView(line).mid(name->second));
    if (!value) {
      // The name was readable, so this was no damaged key line: current stays, and the values that
      // follow are still stored.
      warn(number, QStringLiteral("ungültiger Wert"));
    } else if (!current) {
      warn(number, QStringLiteral("Wert ohne gültigen Schlüssel"));
    } else {
      value->name = name->first;
      current->SetValue(*value);
    }
  }
  return root;
}

} // namespace qxreg
