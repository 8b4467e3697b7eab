#pragma once

// Crash reports: a handler for fatal signals (SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE, SIGILL) and std::terminate writes the crash log ("<program>.elf" in
// the local application-data folder) with async-signal-safe calls only, then
// starts the program once more as the crash reporter (the environment
// variable QX_CRASH_REPORT names the log) and ends with the signal. The
// reporter shows the crash dialog (library/core/ui) and sends the log by mail
// (SMTP) or by upload (HTTP, then FTP), each through libcurl, to the endpoints
// configured under the crash-report key; without endpoints nothing is sent.
//
//   int main(int argc, char **argv) {
//     ... identity ...
//     if (IsCrashReporterProcess())
//       return RunCrashReporter(argc, argv);   // library/core/ui
//     InstallCrashHandler(QCoreApplication::arguments());
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Send modes as the registry keeps them. Mail: 0 none; 1 SMTP with TLS
// required, 2 SMTP with TLS when the server offers it, 3 SMTP without TLS.
// Web: 0 none, 1 HTTP upload, 3 FTP upload.
using TQXSendMode = uint8_t;
inline constexpr TQXSendMode DefaultEmailSendMode = 2;
inline constexpr TQXSendMode DefaultWebSendMode = 0;

// The mode read last (the default when the value is missing); read once per
// process and remembered.
TQXSendMode ReadEmailSendMode();
TQXSendMode ReadWebSendMode();
// Writes Mode when it differs from the remembered value (which stays).
void WriteEmailSendMode(TQXSendMode Mode);
void WriteWebSendMode(TQXSendMode Mode);
// Forgets the remembered modes (the next read asks the registry again).
void ResetCrashReportModes();

// The installation's endpoints, values under the crash-report key: "MailDomain",
// "SMTPServer", "SMTPPort" (25), "UploadServer", "WebPort" (80), "FTPServer"
// (the upload server when empty) and "SupportPage".
struct TQXCrashEndpoints {
  QString MailDomain;
  QString SMTPServer;
  int SMTPPort = 25;
  QString UploadServer;
  int WebPort = 80;
  QString FTPServer;
  QString SupportPage;

  bool CanMail() const { return !MailDomain.isEmpty() && !SMTPServer.isEmpty(); }
  bool CanUpload() const { return !UploadServer.isEmpty(); }
};
TQXCrashEndpoints ReadCrashEndpoints();

// One report's settings, filled anew for every report.
struct TQXCrashReportOptions {
  TQXCrashEndpoints Endpoints;
  QString ProgramFileName;
  QString MailAddress;
  QString MailSubject;
  QString MailText;
  TQXSendMode EmailSendMode = DefaultEmailSendMode;
  TQXSendMode WebSendMode = DefaultWebSendMode;
  // The HTTP address with its percent-encoded query, or the FTP folder after a fallback.
  QString UploadAddress;
  int TimeoutSeconds = 120;
};
TQXCrashReportOptions CrashReportOptions(const TQXCrashEndpoints &Endpoints, const QString &ProgramFileName);

enum class TQXSendStep { SentEmail, SentWebMessage };

// The fallback after a failed step; true when the step is to be tried again
// with the changed options.
bool CrashReportSendFailed(TQXSendStep Step, TQXCrashReportOptions &Options);

// Sends one channel; an empty text on success, else the error.
using TQXCrashSender =
    std::function<QString(TQXSendStep Step, const TQXCrashReportOptions &Options, const QString &LogFile)>;
// The libcurl sender.
QString CurlSendCrashReport(TQXSendStep Step, const TQXCrashReportOptions &Options, const QString &LogFile);

enum class TQXCrashSendResult { Off, Sent, Failed };
// Mail first, then upload, with the fallbacks; the mode that worked is stored.
TQXCrashSendResult SendCrashReport(TQXCrashReportOptions Options, const QString &LogFile,
                                   const TQXCrashSender &Sender = CurlSendCrashReport);

// SendCrashReport with the registry's endpoints and modes for this program.
TQXCrashSendResult SendCrashLog(const QString &LogFile);

// The crash log of this program: <local application data>/<program>.elf.
QString CrashReportLogFile();

// Installs the handler; Arguments (the program first) start the reporter.
void InstallCrashHandler(const QStringList &Arguments);
void UninstallCrashHandler();

// The reporter: this process was started by the handler of a crashed one.
bool IsCrashReporterProcess();
// The log the crashed process wrote (QX_CRASH_REPORT).
QString CrashReporterLogFile();
