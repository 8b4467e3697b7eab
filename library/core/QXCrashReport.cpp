/*
 * Records a crash in a log file and starts the program again as a reporter for it. Installation
 * prepares texts, argument lists and an alternate stack in one shared state, from which the signal
 * and terminate handlers write the log, launch the reporter and let the process die by its signal.
 * An environment variable carries the log's path to the new process. Sending works through mail,
 * HTTP and FTP modes until one succeeds, using libcurl loaded on demand, and stores the outcome in
 * the registry.
 */
#include "library/core/QXCrashReport.h"

#include "library/core/QXFolders.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLazyLibrary.h"
#include "library/core/QXLogging.h"
#include "library/core/QXRegistry.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXVersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr const char *Unit = "QXCrashReport";

// Filled with the program's file name; CrashReportOptions appends the mail domain after the @.
QX_RESOURCESTRING(SMailAddress, Unit, "%s@");
QX_RESOURCESTRING(SMailSubject, Unit, "Fehlerbericht von %s");
QX_RESOURCESTRING(SMailText, Unit, "In der Applikation %s wurde ein Fehler aufgezeichnet (siehe Anhang).");
QX_RESOURCESTRING(SUploadAddress, Unit, "appname=%0:s&subject=%1:s&msg=%2:s");

const QString UploadPath = QStringLiteral("/support/upload/el_upload.php");
const QString FTPUploadPath = QStringLiteral("/support/upload/temp/");
// A non-empty value marks a process as the reporter and is also the path of the log.
constexpr const char *ReporterVariable = "QX_CRASH_REPORT";

// --- send modes

struct TRememberedMode {
  // Empty until the mode is first read, and again after ResetCrashReportModes.
  std::optional<TQXSendMode> Value;
};
TRememberedMode EmailMode;
TRememberedMode WebMode;

// The fallback applies when the value is missing, unreadable or outside 0 to 255, so a stored 256
// is never cast. The outcome is remembered for the comparison in WriteMode.
TQXSendMode ReadMode(TRememberedMode &remembered, int index, TQXSendMode fallback) {
  TQXSendMode mode = fallback;
  try {
    TQXRegIniFile registry(CrashReportRootKey(), KEY_READ, true, false, CrashReportRegKey());
    const QString name = CrashReportValueName(index);
    if (registry.ReadSection(QString()).contains(name, Qt::CaseInsensitive)) {
      const qint32 value = registry.ReadInteger(QString(), name, fallback);
      mode = value >= 0 && value <= 255 ? TQXSendMode(value) : fallback;
    }
  } catch (const EQXRegistry &) {
    // an unreadable value keeps the default
  }
  remembered.Value = mode;
  return mode;
}

void WriteMode(TRememberedMode &remembered, int index, TQXSendMode fallback, TQXSendMode mode) {
  // Compares with the mode last read, reading it first if necessary. When nothing is stored, the
  // default counts as current, so writing the default leaves the registry untouched.
  const TQXSendMode current = remembered.Value ? *remembered.Value : ReadMode(remembered, index, fallback);
  if (mode == current)
    return;
  try {
    TQXRegIniFile registry(CrashReportRootKey(), KEY_ALL_ACCESS, false, true, CrashReportRegKey());
    registry.WriteInteger(QString(), CrashReportValueName(index), mode);
  } catch (const EQXRegistry &error) {
    // A registry error is only logged, so that a report already sent does not end in an exception
    // because its mode could not be stored.
    GeneralLogger()->Send(error.Message(), QStringLiteral("WriteSendMode"));
  }
}

// --- libcurl, loaded when a report is first sent rather than at every start

struct TCurlApi {
  // decltype takes the signatures from the curl header without creating a link-time dependency on
  // the library. The pointers stay null until LoadCurl resolves them.
  decltype(&curl_global_init) GlobalInit = nullptr;
  decltype(&curl_easy_init) EasyInit = nullptr;
  decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
  decltype(&curl_easy_setopt) EasySetopt = nullptr;
  decltype(&curl_easy_perform) EasyPerform = nullptr;
  decltype(&curl_easy_strerror) EasyStrerror = nullptr;
  decltype(&curl_slist_append) SlistAppend = nullptr;
  decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
  decltype(&curl_mime_init) MimeInit = nullptr;
  decltype(&curl_mime_free) MimeFree = nullptr;
  decltype(&curl_mime_addpart) MimeAddpart = nullptr;
  decltype(&curl_mime_name) MimeName = nullptr;
  decltype(&curl_mime_data) MimeData = nullptr;
  decltype(&curl_mime_filedata) MimeFiledata = nullptr;
  decltype(&curl_mime_type) MimeType = nullptr;
};

std::optional<TCurlApi> LoadCurl() {
  static TQXLazyLibrary library{"libcurl.so.4"};
  TCurlApi api;
  TQXLibraryFunctions resolve(library);
  resolve(api.GlobalInit, "curl_global_init");
  resolve(api.EasyInit, "curl_easy_init");
  resolve(api.EasyCleanup, "curl_easy_cleanup");
  resolve(api.EasySetopt, "curl_easy_setopt");
  resolve(api.EasyPerform, "curl_easy_perform");
  resolve(api.EasyStrerror, "curl_easy_strerror");
  resolve(api.SlistAppend, "curl_slist_append");
  resolve(api.SlistFreeAll, "curl_slist_free_all");
  resolve(api.MimeInit, "curl_mime_init");
  resolve(api.MimeFree, "curl_mime_free");
  resolve(api.MimeAddpart, "curl_mime_addpart");
  resolve(api.MimeName, "curl_mime_name");
  resolve(api.MimeData, "curl_mime_data");
  resolve(api.MimeFiledata, "curl_mime_filedata");
  resolve(api.MimeType, "curl_mime_type");
  // The library stays loaded: its global state lives until the process ends.
  if (!resolve.Complete() || api.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    return std::nullopt;
  return api;
}

// The functions of libcurl, loaded and initialised once; null when it cannot be loaded.
const TCurlApi *Curl() {
  // A failed load is remembered as well: it is not repeated in this process, and later sends fail
  // at once.
  static const std::optional<TCurlApi> api = LoadCurl();
  return api ? &*api : nullptr;
}

// Owns an easy handle together with the form and lists built for it. curl does not copy the lists,
// so they have to live until the transfer is over and are freed only in the destructor. Handle may
// be null and must be checked before options are set. Copying is forbidden because both copies
// would free the same objects.
struct TCurl {
  explicit TCurl(const TCurlApi &api) : Api(api), Handle(api.EasyInit()) {}
  ~TCurl() {
    if (Mime)
      Api.MimeFree(Mime);
    Api.SlistFreeAll(Headers);
    Api.SlistFreeAll(Recipients);
    if (Handle)
      Api.EasyCleanup(Handle);
  }
  TCurl(const TCurl &) = delete;
  TCurl &operator=(const TCurl &) = delete;

  // curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
  // expects: long for numbers (1L, not 1), curl_off_t for large sizes, and a function pointer, not
  // a lambda.
  template <class T> void Set(CURLoption option, T value) { Api.EasySetopt(Handle, option, value); }
  void AddHeader(curl_slist *&list, const QByteArray &text) {
    list = Api.SlistAppend(list, text.constData());
  }
  void StartParts() { Mime = Api.MimeInit(Handle); }
  // curl copies the name, data and type, so callers may pass temporaries. The mail parts use an
  // empty name and stay unnamed.
  void AddPart(const QByteArray &name, const QByteArray &data, const char *type) {
    curl_mimepart *part = Api.MimeAddpart(Mime);
    if (!name.isEmpty())
      Api.MimeName(part, name.constData());
    Api.MimeData(part, data.constData(), size_t(data.size()));
    Api.MimeType(part, type);
  }
  void AddFile(const QByteArray &name, const QString &file) {
    curl_mimepart *part = Api.MimeAddpart(Mime);
    if (!name.isEmpty())
      Api.MimeName(part, name.constData());
    // curl reads the file during the transfer, so it must still exist then. The part also takes
    // the base name of the path as its file name.
    Api.MimeFiledata(part, QFile::encodeName(file).constData());
    Api.MimeType(part, "application/octet-stream");
  }
  QString Perform() {
    char error[CURL_ERROR_SIZE] = {};
    Set(CURLOPT_ERRORBUFFER, error);
    const CURLcode code = Api.EasyPerform(Handle);
    if (code == CURLE_OK)
      return QString();
    // An empty result means success, so a failure must produce text: the detailed message if curl
    // wrote one, otherwise the general text for the code.
    return QString::fromUtf8(*error ? error : Api.EasyStrerror(code));
  }

  const TCurlApi &Api;
  CURL *Handle;
  curl_mime *Mime = nullptr;
  curl_slist *Headers = nullptr;
  curl_slist *Recipients = nullptr;
};

QByteArray MailHeaderText(const QString &text) {
  // ASCII text passes unchanged. A single character above 127 turns the whole text into a Base64
  // encoded word: ü becomes =?UTF-8?B?w7w=?=.
  for (QChar c : text)
    if (c.unicode() > 127)
      return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
  return text.toUtf8();
}

QString SendMail(TCurl &curl, const TQXCrashReportOptions &options, const QString &logFile) {
  const TQXCrashEndpoints &endpoints = options.Endpoints;
  const QByteArray url =
      QStringLiteral("smtp://%1:%2").arg(endpoints.SMTPServer).arg(endpoints.SMTPPort).toUtf8();
  // The same address serves as sender and recipient, both in the envelope and in the headers.
  const QByteArray address = '<' + options.MailAddress.toUtf8() + '>';
  curl.Set(CURLOPT_URL, url.constData());
  curl.Set(CURLOPT_MAIL_FROM, address.constData());
  curl.AddHeader(curl.Recipients, address);
  curl.Set(CURLOPT_MAIL_RCPT, curl.Recipients);
  // Mode 1 insists on TLS, mode 2 uses it if the server offers it, and the others send without it.
  // CrashReportSendFailed relies on this mapping when it goes from 2 to 3.
  const long ssl = options.EmailSendMode == 1   ? long(CURLUSESSL_ALL)
                   : options.EmailSendMode == 2 ? long(CURLUSESSL_TRY)
                                                : long(CURLUSESSL_NONE);
  curl.Set(CURLOPT_USE_SSL, ssl);
  for (const QByteArray &header :
       {"From: " + address, "To: " + address, "Subject: " + MailHeaderText(options.MailSubject)})
    curl.AddHeader(curl.Headers, header);
  curl.Set(CURLOPT_HTTPHEADER, curl.Headers);
  curl.StartParts();
  curl.AddPart(QByteArray(), options.MailText.toUtf8(), "text/plain; charset=UTF-8");
  curl.AddFile(QByteArray(), logFile);
  curl.Set(CURLOPT_MIMEPOST, curl.Mime);
  curl.Set(CURLOPT_TIMEOUT, long(options.TimeoutSeconds));
  return curl.Perform();
}

QString UploadHttp(TCurl &curl, const TQXCrashReportOptions &options, const QString &logFile) {
  const QByteArray url = options.UploadAddress.toUtf8();
  curl.Set(CURLOPT_URL, url.constData());
  // Without this option curl reports success even for an HTTP status of 400 or above, and the
  // upload would be recorded as sent.
  curl.Set(CURLOPT_FAILONERROR, 1L);
  curl.StartParts();
  curl.AddFile("file", logFile);
  curl.Set(CURLOPT_MIMEPOST, curl.Mime);
  curl.Set(CURLOPT_TIMEOUT, long(options.TimeoutSeconds));
  return curl.Perform();
}

QString UploadFtp(TCurl &curl, const TQXCrashReportOptions &options, const QString &logFile) {
  QFile file(logFile);
  if (!file.open(QIODevice::ReadOnly))
    return file.errorString();
  const QByteArray url = (options.UploadAddress + QFileInfo(logFile).fileName()).toUtf8();
  curl.Set(CURLOPT_URL, url.constData());
  curl.Set(CURLOPT_UPLOAD, 1L);
  // The unary plus turns the lambda into the plain function pointer that a variadic call needs.
  // The callback returns the number of bytes read, 0 at the end of the file. A read error, -1,
  // must become the abort code, since the cast would make it a huge count.
  curl.Set(
      CURLOPT_READFUNCTION, +[](char *buffer, size_t size, size_t count, void *data) {
        const qint64 read = static_cast<QFile *>(data)->read(buffer, qint64(size * count));
        return read < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(read);
      });
  // curl keeps this pointer, so the file has to stay open until Perform returns.
  curl.Set(CURLOPT_READDATA, &file);
  curl.Set(CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
  curl.Set(CURLOPT_TIMEOUT, long(options.TimeoutSeconds));
  return curl.Perform();
}

// --- the handler: everything it touches is prepared when it is installed

struct TCrashState {
  bool Installed = false;
  std::string LogFile;
  std::string TempFile;
  std::vector<std::string> Folders; // created from the outermost in
  std::string Program;
  std::string ProgramName;
  std::string Version;
  // Arguments and Environment point into the strings of the two text lists. Changing a text list
  // therefore requires building its pointer list again.
  std::vector<std::string> ArgumentTexts;
  std::vector<char *> Arguments;
  std::vector<std::string> EnvironmentTexts;
  std::vector<char *> Environment;
  // The memory of the handlers' stack; it must not be reallocated while sigaltstack refers to it.
  std::vector<char> AltStack;
  std::terminate_handler PreviousTerminate = nullptr;
};
TCrashState Crash;
// Set by the first crash, whether signal or terminate. While it is set, a further one ends the
// process without another log. The type is one that a signal handler may write.
volatile sig_atomic_t Handling = 0;

constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

const char *SignalName(int signal) {
  switch (signal) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGABRT:
    return "SIGABRT";
  case SIGBUS:
    return "SIGBUS";
  case SIGFPE:
    return "SIGFPE";
  case SIGILL:
    return "SIGILL";
  default:
    return "?";
  }
}

// Writes with write(2) only.
class TSafeWriter {
public:
  explicit TSafeWriter(int fd) : m_Fd(fd) {}
  TSafeWriter &Text(const char *text) {
    size_t length = 0;
    while (text[length])
      ++length;
    return Bytes(text, length);
  }
  TSafeWriter &Bytes(const char *data, size_t length) {
    // write may accept only part of the data, so the remainder is offered again. An error ends the
    // loop silently, and the log just lacks that text.
    while (length > 0) {
      const ssize_t written = write(m_Fd, data, length);
      if (written <= 0)
        return *this;
      data += written;
      length -= size_t(written);
    }
    return *this;
  }
  TSafeWriter &Number(uint64_t value, unsigned base = 10, int width = 1) {
    // The digits come out last first and are reversed below. 24 places are enough for 64 bits in
    // base 10 (20 digits) and base 16 (16 digits). The width pads with zeros, so 7 with width 2
    // gives 07.
    char digits[24];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value % base];
      value /= base;
    } while (value != 0 && count < 24);
    while (count < width && count < 24)
      digits[count++] = '0';
    char text[24];
    for (int i = 0; i < count; ++i)
      text[i] = digits[count - 1 - i];
    return Bytes(text, size_t(count));
  }

private:
  int m_Fd;
};

// UTC date and time of a Unix time, without the C library's time functions.
void WriteTime(TSafeWriter &out, time_t now) {
  const int64_t seconds = int64_t(now);
  int64_t days = seconds / 86400;
  const int64_t rest = seconds % 86400;
  // Moves the start of the count from 1970 to 1 March of year 0, so that a leap day is the last
  // day of its year. The divisions expect a time from 1970 on.
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // An era is 400 years, or 146097 days. The corrections remove the leap days before the division
  // by 365. For 1 January 1970, dayOfEra is 135080 and yearOfEra is (135080 - 92 + 3 - 0) / 365 =
  // 369, which leaves dayOfYear 306.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0; March to July and August to December have 153 days each. Day 306
  // gives mp = 1532 / 153 = 10, day 306 - 306 + 1 = 1 and month 10 - 9 = 1. January and February
  // belong to the next calendar year, hence 369 + 4 * 400 + 1 = 1970.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  out.Number(uint64_t(day), 10, 2).Text(".").Number(uint64_t(month), 10, 2).Text(".").Number(uint64_t(year));
  out.Text(" ").Number(uint64_t(rest / 3600), 10, 2).Text(":").Number(uint64_t(rest / 60 % 60), 10, 2);
  out.Text(":").Number(uint64_t(rest % 60), 10, 2).Text(" UTC");
}

// Reads until nothing more comes, because files under /proc do not announce their size. If the
// file cannot be opened, its section stays empty.
void CopyFile(TSafeWriter &out, const char *path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return;
  char buffer[4096];
  ssize_t count;
  while ((count = read(fd, buffer, sizeof buffer)) > 0)
    out.Bytes(buffer, size_t(count));
  close(fd);
}

// The log: a general section with the error, the call stack, the modules.
// `signal` is 0 for an exception, whose text is `message`.
void WriteCrashLog(int signal, const void *address, const char *message) {
  // mkdir creates one level at a time, so the outermost folder has to come first. Its error for an
  // existing folder is expected and ignored. Folders and log are accessible to the owner only.
  for (const std::string &folder : Crash.Folders)
    mkdir(folder.c_str(), 0700);
  // The log grows under a temporary name and is renamed at the end. If a second crash interrupts
  // the writing, LogFile still holds the earlier log, not a partial one.
  const int fd = open(Crash.TempFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  TSafeWriter out(fd);
  out.Text("[Generell]\n");
  out.Text("Programm: ").Text(Crash.Program.c_str()).Text("\n");
  out.Text("Version: ").Text(Crash.Version.c_str()).Text("\n");
  out.Text("Zeit: ");
  WriteTime(out, time(nullptr));
  out.Text("\nProzess: ").Number(uint64_t(getpid())).Text("\n");
  if (signal != 0) {
    out.Text("Fehler: Signal ").Number(uint64_t(signal)).Text(" (").Text(SignalName(signal)).Text(")");
    // Padded to 16 digits: address 0x10 appears as 0x0000000000000010.
    out.Text(" an Adresse 0x").Number(uint64_t(uintptr_t(address)), 16, 16).Text("\n");
  } else {
    out.Text("Fehler: ").Text(message).Text("\n");
  }
  out.Text("\n[Call Stack]\n");
  void *frames[64];
  const int count = backtrace(frames, 64);
  // Writes directly to the descriptor without allocating memory, unlike backtrace_symbols.
  // TSafeWriter keeps no buffer, so the lines land after their heading.
  backtrace_symbols_fd(frames, count, fd);
  out.Text("\n[Module]\n");
  CopyFile(out, "/proc/self/maps");
  out.Text("\n[CPU]\n");
  CopyFile(out, "/proc/self/status");
  close(fd);
  rename(Crash.TempFile.c_str(), Crash.LogFile.c_str());
}

// The program once more, as the reporter, in a session of its own and away
// from the crashed process's output; the crashed process does not wait for it.
void StartReporter() {
  // Installation without arguments leaves this list empty: the crash is then logged, but no
  // reporter starts.
  if (Crash.Arguments.empty())
    return;
  // After vfork the child uses the parent's memory, and the parent waits until the child calls
  // execve or _exit. The child must leave through one of these and never return from this
  // function.
  const pid_t pid = vfork();
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2 && null >= 0; ++fd)
      dup2(null, fd);
    // The first entry becomes the reporter's argv[0], so the list given to InstallCrashHandler has
    // to begin with the program name.
    execve(Crash.Program.c_str(), Crash.Arguments.data(), Crash.Environment.data());
    _exit(127);
  }
}

// Restores the default action and raises the signal again, so that the parent process sees a
// genuine death by signal. A signal is blocked while its handler runs; without unblocking, raise
// would only leave it pending. The _exit covers a raise that returns: SIGSEGV, 11, then gives 139.
void EndWithSignal(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void OnFatalSignal(int signal, siginfo_t *info, void *) {
  // A different fatal signal during the recording below arrives here and ends the process instead
  // of starting over.
  if (Handling)
    EndWithSignal(signal);
  Handling = 1;
  WriteCrashLog(signal, info ? info->si_addr : nullptr, nullptr);
  // Comes after the log is written, because the reporter receives the path of that log.
  StartReporter();
  EndWithSignal(signal);
}

std::string CurrentExceptionText() {
  std::exception_ptr current = std::current_exception();
  // Without a current exception, std::terminate was reached some other way, such as a direct call.
  if (!current)
    return "std::terminate";
  std::string type = "?";
  if (const std::type_info *info = abi::__cxa_current_exception_type()) {
    int status = 0;
    // The demangled name is allocated with malloc, so it is copied into type before being freed.
    // If demangling fails, the raw type name is used.
    char *name = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
    type = status == 0 && name ? name : info->name();
    free(name);
  }
  try {
    // Throwing it again is the way to reach its message. Exception is caught first so that its
    // Message() is used. A std::runtime_error with the text x gives "std::runtime_error: x"; a
    // thrown int gives just its type.
    std::rethrow_exception(current);
  } catch (const Exception &error) {
    return type + ": " + error.Message().toStdString();
  } catch (const std::exception &error) {
    return type + ": " + error.what();
  } catch (...) {
  }
  return type;
}

[[noreturn]] void OnTerminate() {
  // If a crash is already being recorded, only the ending remains to be done.
  if (!Handling) {
    Handling = 1;
    const std::string text = CurrentExceptionText();
    WriteCrashLog(0, nullptr, text.c_str());
    StartReporter();
  }
  // The process ends like an abort; the saved PreviousTerminate is not called.
  EndWithSignal(SIGABRT);
  std::abort();
}

std::vector<std::string> FoldersOf(const QString &folder) {
  std::vector<std::string> folders;
  // Climbs from the folder to the root and inserts at the front, so /a/b/c gives /a, /a/b, /a/b/c.
  // The climb stops only at the root, so the path must be absolute.
  for (QDir dir(folder); !dir.isRoot() && !dir.path().isEmpty(); dir.setPath(QFileInfo(dir.path()).path()))
    folders.insert(folders.begin(), QFile::encodeName(dir.path()).toStdString());
  return folders;
}

std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  // The pointers refer to the strings' own memory, so the list must be complete before this call
  // and outlive the result. execve needs the null entry at the end.
  for (std::string &text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace

TQXSendMode ReadEmailSendMode() {
  return ReadMode(EmailMode, 0, DefaultEmailSendMode);
}

TQXSendMode ReadWebSendMode() {
  return ReadMode(WebMode, 1, DefaultWebSendMode);
}

void WriteEmailSendMode(TQXSendMode Mode) {
  WriteMode(EmailMode, 0, DefaultEmailSendMode, Mode);
}

void WriteWebSendMode(TQXSendMode Mode) {
  WriteMode(WebMode, 1, DefaultWebSendMode, Mode);
}

// Makes the next write read the registry again before it compares.
void ResetCrashReportModes() {
  EmailMode.Value.reset();
  WebMode.Value.reset();
}

TQXCrashEndpoints ReadCrashEndpoints() {
  TQXCrashEndpoints endpoints;
  // If a read fails, the values read so far stay and the others keep their initial state; the
  // checks below run in either case.
  try {
    TQXRegIniFile registry(CrashReportRootKey(), KEY_READ, true, false, CrashReportRegKey());
    endpoints.MailDomain = registry.ReadString(QString(), QStringLiteral("MailDomain"), QString());
    endpoints.SMTPServer = registry.ReadString(QString(), QStringLiteral("SMTPServer"), QString());
    endpoints.SMTPPort = registry.ReadInteger(QString(), QStringLiteral("SMTPPort"), 25);
    endpoints.UploadServer = registry.ReadString(QString(), QStringLiteral("UploadServer"), QString());
    endpoints.WebPort = registry.ReadInteger(QString(), QStringLiteral("WebPort"), 80);
    endpoints.FTPServer = registry.ReadString(QString(), QStringLiteral("FTPServer"), QString());
    endpoints.SupportPage = registry.ReadString(QString(), QStringLiteral("SupportPage"), QString());
  } catch (const EQXRegistry &error) {
    GeneralLogger()->Send(error.Message(), QStringLiteral("ReadCrashEndpoints"));
  }
  if (endpoints.SMTPPort <= 0 || endpoints.SMTPPort > 65535)
    endpoints.SMTPPort = 25;
  if (endpoints.WebPort <= 0 || endpoints.WebPort > 65535)
    endpoints.WebPort = 80;
  if (endpoints.FTPServer.isEmpty())
    endpoints.FTPServer = endpoints.UploadServer;
  return endpoints;
}

TQXCrashReportOptions CrashReportOptions(const TQXCrashEndpoints &Endpoints, const QString &ProgramFileName) {
  TQXCrashReportOptions options;
  options.Endpoints = Endpoints;
  options.ProgramFileName = ProgramFileName;
  options.MailAddress = Format(SMailAddress.Load(), {ProgramFileName}) + Endpoints.MailDomain;
  options.MailSubject = Format(SMailSubject.Load(), {ProgramFileName});
  options.MailText = Format(SMailText.Load(), {ProgramFileName});
  options.EmailSendMode = ReadEmailSendMode();
  options.WebSendMode = ReadWebSendMode();
  // Each value is encoded separately, since encoding the finished query would also change the &
  // and = that structure it.
  const auto encode = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
  options.UploadAddress = QStringLiteral("http://%1:%2").arg(Endpoints.UploadServer).arg(Endpoints.WebPort) +
                          UploadPath + QLatin1Char('?') +
                          Format(SUploadAddress.Load(), {encode(ProgramFileName), encode(options.MailSubject),
                                                         encode(options.MailText)});
  return options;
}

// Adjusts Options after a failure and returns true if the same step is to be tried again. Mail
// goes from mode 2 to 3 and then gives up in favour of web mode 1; the web goes from 1, HTTP, to
// 3, FTP, and then gives up.
bool CrashReportSendFailed(TQXSendStep Step, TQXCrashReportOptions &Options) {
  if (Step == TQXSendStep::SentEmail) {
    switch (Options.EmailSendMode) {
    case 1:
      // Mode 1 demands encryption, so mail is not repeated without it. The upload is switched on
      // even if it was off before.
      Options.WebSendMode = 1;
      return false;
    case 2:
      Options.EmailSendMode = 3;
      return true;
    case 3:
      Options.EmailSendMode = 0;
      Options.WebSendMode = 1;
      return false;
    default:
      return false;
    }
  }
  if (Options.WebSendMode == 1) {
    Options.WebSendMode = 3;
    Options.UploadAddress = QStringLiteral("ftp://") + Options.Endpoints.FTPServer + FTPUploadPath;
    return true;
  }
  return false;
}

QString CurlSendCrashReport(TQXSendStep Step, const TQXCrashReportOptions &Options, const QString &LogFile) {
  const TCurlApi *api = Curl();
  // The text only has to be non-empty, because an empty result would count as sent.
  if (!api)
    return QStringLiteral("libcurl");
  TCurl curl(*api);
  if (!curl.Handle)
    return QStringLiteral("libcurl");
  if (Step == TQXSendStep::SentEmail)
    return SendMail(curl, Options, LogFile);
  return Options.WebSendMode == 3 ? UploadFtp(curl, Options, LogFile) : UploadHttp(curl, Options, LogFile);
}

TQXCrashSendResult SendCrashReport(TQXCrashReportOptions Options, const QString &LogFile,
                                   const TQXCrashSender &Sender) {
  // Options is the function's own copy, so the changes made between attempts do not reach the
  // caller.
  const TQXCrashEndpoints &endpoints = Options.Endpoints;
  bool tried = false;
  const auto send = [&](TQXSendStep step) {
    tried = true;
    const QString error = Sender(step, Options, LogFile);
    if (!error.isEmpty())
      GeneralLogger()->Send(error, QStringLiteral("SendCrashReport"));
    return error.isEmpty();
  };
  // With mail mode 2 and both channels available, constant failure leads through mail with
  // optional TLS, mail without TLS, HTTP and FTP to Failed.
  while (Options.EmailSendMode != 0 && endpoints.CanMail()) {
    if (send(TQXSendStep::SentEmail)) {
      // Stores the mail mode that worked and turns the web off, so the next report starts directly
      // with this mode.
      WriteEmailSendMode(Options.EmailSendMode);
      WriteWebSendMode(0);
      return TQXCrashSendResult::Sent;
    }
    if (!CrashReportSendFailed(TQXSendStep::SentEmail, Options))
      break;
  }
  while (Options.WebSendMode != 0 && endpoints.CanUpload()) {
    if (send(TQXSendStep::SentWebMessage)) {
      // Mail is stored as off, so later reports skip the loop above.
      WriteEmailSendMode(0);
      WriteWebSendMode(Options.WebSendMode);
      return TQXCrashSendResult::Sent;
    }
    if (!CrashReportSendFailed(TQXSendStep::SentWebMessage, Options))
      break;
  }
  // Off means that nothing was attempted, because the modes were 0 or the endpoints did not allow
  // it.
  return tried ? TQXCrashSendResult::Failed : TQXCrashSendResult::Off;
}

TQXCrashSendResult SendCrashLog(const QString &LogFile) {
  return SendCrashReport(CrashReportOptions(ReadCrashEndpoints(), QFileInfo(ProgramFileName()).fileName()),
                         LogFile);
}

QString CrashReportLogFile() {
  return GetLocalAppDataFolder(false) + ProgramBaseName() + QStringLiteral(".elf");
}

void InstallCrashHandler(const QStringList &Arguments) {
  // Without this, a second call would save OnTerminate as its own predecessor, and AltStack would
  // be reassigned while still in use as the signal stack.
  UninstallCrashHandler();
  const QString logFile = CrashReportLogFile();
  Crash.LogFile = QFile::encodeName(logFile).toStdString();
  // In the same folder as the log, because rename cannot move a file to another file system.
  Crash.TempFile = Crash.LogFile + ".tmp";
  Crash.Folders = FoldersOf(QFileInfo(logFile).path());
  Crash.Program = QFile::encodeName(ProgramFileName()).toStdString();
  Crash.Version = GetVersionText().toStdString();
  Crash.ArgumentTexts.clear();
  for (const QString &argument : Arguments)
    Crash.ArgumentTexts.push_back(argument.toLocal8Bit().toStdString());
  Crash.Arguments = Crash.ArgumentTexts.empty() ? std::vector<char *>() : Pointers(Crash.ArgumentTexts);
  Crash.EnvironmentTexts.clear();
  // Skips an inherited entry, so that the reporter sees only the value added below. The
  // environment is copied now, and later changes do not reach the reporter.
  for (char **variable = environ; *variable; ++variable)
    if (strncmp(*variable, ReporterVariable, strlen(ReporterVariable)) != 0)
      Crash.EnvironmentTexts.emplace_back(*variable);
  Crash.EnvironmentTexts.push_back(std::string(ReporterVariable) + '=' + Crash.LogFile);
  Crash.Environment = Pointers(Crash.EnvironmentTexts);

  // backtrace() loads its unwinder on first use; that must not happen in the handler.
  void *frame[1];
  backtrace(frame, 1);

  // After a stack overflow the normal stack has no room for a handler, so it runs on this one. 64
  // KB is the minimum, as the log writer keeps its buffers there. The setting applies to the
  // calling thread.
  Crash.AltStack.assign(size_t(std::max<long>(SIGSTKSZ, 64 * 1024)), 0);
  stack_t stack = {};
  stack.ss_sp = Crash.AltStack.data();
  stack.ss_size = Crash.AltStack.size();
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // The handlers are installed only after the texts, lists and stack they depend on are ready.
  for (int signal : FatalSignals)
    sigaction(signal, &action, nullptr);
  Crash.PreviousTerminate = std::set_terminate(OnTerminate);
  Crash.Installed = true;
  Handling = 0;
}

void UninstallCrashHandler() {
  if (!Crash.Installed)
    return;
  // The signals return to their default action, not to handlers set before the installation; only
  // the terminate handler gets its predecessor back.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : FatalSignals)
    sigaction(signal, &action, nullptr);
  std::set_terminate(Crash.PreviousTerminate);
  stack_t stack = {};
  stack.ss_flags = SS_DISABLE;
  sigaltstack(&stack, nullptr);
  Crash.Installed = false;
}

bool IsCrashReporterProcess() {
  return !qEnvironmentVariableIsEmpty(ReporterVariable);
}

// The path that StartReporter passed on, or an empty string in a process without the variable.
QString CrashReporterLogFile() {
  return qEnvironmentVariable(ReporterVariable);
}
