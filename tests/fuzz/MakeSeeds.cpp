// Writes the seed corpus of the fuzz targets: valid inputs, made by the
// program's own writers and by emulated peers (a USLB terminal, storage
// cards), so that they follow the formats as they change.
//   fuzz_seeds <corpus folder>
#include "CardImageCheck.h"
#include "FuzzChecks.h"

#include "library/core/QXBinaryFile.h"
#include "library/core/QXZLib.h"
#include "library/database/QXDBSettings.h"
#include "readers/facade/NoCardReader.h"
#include "readers/omnikey/OKReaders.h"
#include "readers/uslb/USLB.h"
#include "tools/uslbterminal/USLBTerminal.h"
#include "tools/virtualcard/VirtualI2CCard.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

QString Corpus;

// Replaces an older seed of the same name. A file that does not open or takes fewer bytes than
// given ends the program with code 1.
void Write(const char *target, const char *name, const QByteArray &bytes) {
  const QString folder = Corpus + QLatin1Char('/') + QLatin1String(target);
  QDir().mkpath(folder);
  QFile file(folder + QLatin1Char('/') + QLatin1String(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
}

// Cards of a few kinds of each family, their fields at their defaults.
void CardImages() {
  const std::vector<TCardClassRegistration> &all = qxfuzz::CardRegistrations();
  // Spreads the picks over the list: 100 classes give step 12 and the indices 0, 12 up to 96, nine
  // at most. With fewer than eight the division gives 0, and max keeps the loop moving.
  const size_t step = std::max<size_t>(1, all.size() / 8);
  for (size_t index = 0; index < all.size() && index < 256; index += step) {
    const std::vector<TSmartCardType> chips = qxfuzz::CardChips(*all[index].CardClass);
    if (chips.empty())
      continue;
    auto card = all[index].CardClass->Create(chips.front());
    if (card->GetImage().size() > 4096) // the fuzzer keeps its inputs short
      continue;
    {
      const TCardUpdateMode update(*card);
      card->SetDefaults();
    }
    // The index must fit one byte, which is why the loop stops at 256. A zero byte follows, then
    // the image with its defaults.
    const QByteArray seed = char(index) + QByteArray(1, '\0') + card->GetImage();
    Write("card_image", qPrintable(all[index].CardClass->ClassName()), seed);
  }
}

// Card streams, plain and enciphered, of a contact and a Mifare card.
void CardStreams() {
  for (const auto &[name, type, enciphered] : {std::tuple{"sle4442", TSmartCardType::SCT_SLE_4442, false},
                                               {"sle4442-enciphered", TSmartCardType::SCT_SLE_4442, true},
                                               {"mifare-1k", TSmartCardType::SCT_CL_MIFARE_1K, false}}) {
    auto card = QXCreate<TNordivCard>(type);
    QByteArray image(card->MemorySize(), '\0');
    // Neighbouring bytes differ: 5, 12, 19 and so on, wrapping at index 36, where 257 becomes 1.
    for (int i = 0; i < image.size(); ++i)
      image[i] = char(i * 7 + 5);
    card->SetImage(image);
    card->SetChipID(QStringLiteral("04112233445566"));
    Write("card_stream", name, qxfuzz::Written([&, enciphered = enciphered](QIODevice &out) {
            card->SaveToStream(out, enciphered);
          }));
  }
}

// Lets the check talk to an emulated terminal and keeps the terminal's side as the seed. The parts
// stand in the order the check asked for them, so a check that asks in another order needs new
// seeds.
void USLBAnswers() {
  for (const auto &[name, code, sle] :
       {std::tuple{"sle4442", quint8(102), true}, {"i2c", quint8(42), false}}) {
    TUSLBTerminal terminal;
    terminal.Config = USLB_CONFIG_EVENT_ON_CARD;
    const QByteArray event = terminal.PutBlankCard(code);
    bool first = true;
    qxfuzz::SetResponder([&](const QByteArray &request) {
      // An empty request fetches what the terminal sends unasked: first the event of the card put
      // in, later what PullCard returns.
      if (request.isEmpty()) {
        const QByteArray unasked = first ? event : terminal.PullCard();
        first = false;
        return unasked;
      }
      return terminal.Answer(request);
    });
    // Only the mode byte goes in, since the answers come from the responder; the run serves to
    // fill the recording.
    CheckUSLBAnswers(QByteArray(1, sle ? '\x01' : '\x00'));
    // The same mode byte goes in front, so that a replay starts alike. The recording must be read
    // before the next SetResponder clears it.
    Write("uslb_answers", name, QByteArray(1, sle ? '\x01' : '\x00') + qxfuzz::Recorded());
  }
}

// Takes three cards through both paths of CheckPCSCAnswers, six seeds in all. CheckOperations does
// not look at the kind of card, so the Mifare card is put through the 2-wire calls too.
void PCSCAnswers() {
  virtualcard::VirtualSle4442Card sle;
  // CheckOperations passes the same code 17 to SCardI2CInit, so card and check agree on 2 KB.
  virtualcard::VirtualI2CCard i2c(17);
  virtualcard::VirtualMifareCard mifare(virtualcard::VirtualMifareCard::Model::Classic1K);
  for (const auto &[name, card] : {std::pair<const char *, virtualcard::VirtualCard *>{"sle4442", &sle},
                                   {"i2c", &i2c},
                                   {"mifare", &mifare}}) {
    for (const char mode : {'\0', '\x01'}) {
      // Both modes use the same card object, so it is reset before each run.
      card->Reset();
      // Only CheckReader sends an empty request, once at its start. The ATR thus becomes the first
      // part, where a replay looks for it.
      qxfuzz::SetResponder([card = card](const QByteArray &command) {
        return command.isEmpty() ? card->Atr() : card->Transmit(command);
      });
      CheckPCSCAnswers(QByteArray(1, mode));
      Write("pcsc_answers", qPrintable(QLatin1String(name) + (mode ? "-reader" : "-operations")),
            QByteArray(1, mode) + qxfuzz::Recorded());
    }
  }
  // The responder points to the cards of this function, so it has to go before they do.
  qxfuzz::SetResponder(nullptr);
}

void ReaderSettings() {
  auto serial = TCardReaderSettings::CreateOfClass(TUSLBSettings::ClassInfo(), nullptr);
  auto &uslb = dynamic_cast<TUSLBSettings &>(*serial);
  uslb.Interface = 0;
  uslb.Port = 3;
  uslb.Baudrate = 19200;
  Write("reader_settings", "uslb-serial", qxfuzz::Written([&](QIODevice &out) { uslb.SaveToStream(out); }));
  // The same object goes on, so port 3 and baud rate 19200 are still set in it.
  uslb.Interface = 1;
  uslb.OpenMethod = TFTOpenMethod::omDeviceSerial;
  uslb.DeviceSerial = "FT12AB34";
  uslb.DeviceDescription = "USLB Terminal";
  Write("reader_settings", "uslb-d2xx", qxfuzz::Written([&](QIODevice &out) { uslb.SaveToStream(out); }));
  auto omnikey = TCardReaderSettings::CreateOfClass(TOKSettings::ClassInfo(), nullptr);
  dynamic_cast<TOKSettings &>(*omnikey).SetReaderNumber(2);
  Write("reader_settings", "omnikey", qxfuzz::Written([&](QIODevice &out) { omnikey->SaveToStream(out); }));
  auto none = TCardReaderSettings::CreateOfClass(TNoCardReaderSettings::ClassInfo(), nullptr);
  Write("reader_settings", "none", qxfuzz::Written([&](QIODevice &out) { none->SaveToStream(out); }));
}

// The deflate streams start with a 0 byte, the binary files with a 1.
void ZLib() {
  const QByteArray text = "[Einstellungen]\r\nWert=1\r\nName=Waschküche Süd\r\n";
  Write("zlib", "deflated-text", '\0' + qxfuzz::Written([&](QIODevice &out) {
                                   TZCompressionStream stream(&out, TZCompressionLevel::zcMax);
                                   stream.write(text.repeated(4));
                                   // Finish belongs inside the lambda, as Written returns what the
                                   // buffer holds once the lambda ends.
                                   stream.Finish();
                                 }));
  Write("zlib", "stored-block", '\0' + qxfuzz::Written([&](QIODevice &out) {
                                  TZCompressionStream stream(&out, TZCompressionLevel::zcNone);
                                  // The length is given because the data starts with a zero byte,
                                  // which would otherwise end it.
                                  stream.write(QByteArray("\x00\x01\x02\xFF", 4));
                                  stream.Finish();
                                }));
  for (const bool compress : {true, false}) {
    TCustomBinaryFile file;
    file.SetCompress(compress);
    QByteArray bytes = text;
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    file.LoadFromStream(source);
    file.SetFileVersion(9500);
    Write("zlib", compress ? "binary-file-deflated" : "binary-file-plain",
          '\x01' + qxfuzz::Written([&](QIODevice &out) { file.WriteForm(out); }));
  }
}

// The reverse of qxfuzz::Parts: "ab" and an empty part become 02 61 62 00.
QByteArray Parts(std::initializer_list<QByteArray> parts) {
  QByteArray bytes;
  for (const QByteArray &part : parts)
    bytes += qxfuzz::Part(part);
  return bytes;
}

void DatabaseTexts() {
  // The path is quoted because it holds a semicolon, which otherwise ends a value.
  Write("database_texts", "connection-file",
        '\0' + Parts({"Driver=QSQLITE;Data Source=\"C:\\Daten\\Karten;alt.db\";Persist Security Info=False",
                      "\x00", "/var/lib/karten.db", "admin", "", "", ""}));
  // Inside the quotes a doubled quote stands for one, so this string's password is ge"heim.
  Write("database_texts", "connection-server",
        '\0' + Parts({"Driver=QPSQL;Data Source=db.example:5433;Initial Catalog=karten;User ID=kasse;"
                      "Password=\"ge\"\"heim\";Persist Security Info=True",
                      "\x01", "db.example:5433", "kasse", " ge\"heim; ", "karten", "Karten Büro"}));
  Write("database_texts", "password",
        '\x01' + Parts({EncipherDBPassword(QStringLiteral("geheim")), "Passwort 1"}));
  // Column 0 (a text), 1 (a number text) and 3 (a double's bytes) of the default rows.
  Write("database_texts", "settings-row",
        '\x02' + Parts({"\x00", "\x00CHF", "\x02",
                        "\x01"
                        "2",
                        "\x03", "\x02" + QByteArray("\x00\x00\x00\x00\x00\x00\x14\x40", 8), "\x20",
                        "\x00Wäscherei Muster AG"}));
}

void Texts() {
  // The keys lie under HKEY_CURRENT_USER, the root name CheckRegistryText parses with; under
  // another root the seed would not match it.
  Write("registry_text", "root",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Firma]\r\n@=\"Standard\"\r\n"
        "\"Name\"=\"Text mit \\\"Anführung\\\", \\\\ und \\n\"\r\n\"Anzahl\"=dword:0000001f\r\n"
        "\"Daten\"=hex:01,02,ff\r\n\"Liste\"=hex(7):41,00,00,00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Firma\\Leser]\r\n\"SmartCardReader\"=hex:04,00,00,00,54,4f,4b,53\r\n");
  // Starts with a UTF-8 byte order mark and has [Allgemein] twice, a case in which the check keeps
  // the first value of a name.
  Write("ini_file", "settings",
        "\xEF\xBB\xBF[Allgemein]\r\nSprache=de\r\nPfad = \"C:\\Programme\\Karten\" \r\n; Kommentar\r\n\r\n"
        "[Settings\\Reports]\r\nKopf=1\r\nLeer=\r\n\r\n[Allgemein]\r\nDoppelt=ja\r\n");
  // The second section header lacks its closing bracket.
  Write("ini_file", "damaged", "[Erste]\nA=1\n[Kaputt\nB=2\n[Zweite]\nC='3'\n");
  // clang-format off
  const std::pair<const char *, const char *> values[] = {
      {"hex-prefixed", "0x0A1BFF"}, {"hex", "01FF7E"}, {"integer", "-12345"}, {"hex-integer", "0x7FFFFFFF"},
      {"float", "3,75"},             {"date", "24.12.2026"}, {"time", "12:30:05"},
      {"date-time", "24.12.2026 12:30:05"}, {"text", "Wäsche"},
  };
  // clang-format on
  for (const auto &[name, text] : values)
    Write("settings_texts", name, text);
}

} // namespace

// Returns 2 for wrong arguments, while a failed Write exits with 1.
int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  Corpus = QString::fromLocal8Bit(argv[1]);
  CardImages();
  CardStreams();
  USLBAnswers();
  PCSCAnswers();
  ReaderSettings();
  ZLib();
  DatabaseTexts();
  Texts();
  return 0;
}
