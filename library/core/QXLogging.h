#pragma once

// Diagnostic trace of the whole system.
//
// The logging kit delivers log entries to the installed sinks (a file, or a
// memory sink in tests); it is active while at least one sink is installed.
// Loggers (`TQXLogger`) drop their entries unless they are enabled. The kit has
// a default logger of its own; this unit adds the three process-wide loggers
// (general, component, disabled), which the command-line switch "L" enables.
//
// Every message may carry its category; an empty category stands for the
// logger's own Category. Loggers, sinks and the kit may be used from any thread.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

enum class TQXLogKind { Message, Value, Error, EnterMethod, ExitMethod, Separator };

struct TQXLogEntry {
  QDateTime Time;
  TQXLogKind Kind = TQXLogKind::Message;
  QString Logger;   // name of the logger that sent the entry
  QString Category; // the call's category, else the logger's
  QString Text;     // message or method name
  QString Value;    // the value of a message with a value
  quint64 ThreadId = 0;
};

// One line of a log file for an entry.
QString FormatLogEntry(const TQXLogEntry &entry);

class TQXLogSink {
public:
  virtual ~TQXLogSink() = default;
  virtual void Write(const TQXLogEntry &entry) = 0;
};

// Appends one line per entry to a text file (UTF-8), flushed after every line.
class TQXFileLogSink : public TQXLogSink {
public:
  explicit TQXFileLogSink(const QString &fileName);
  ~TQXFileLogSink() override;

  bool IsOpen() const;
  const QString &FileName() const { return m_FileName; }
  void Write(const TQXLogEntry &entry) override;

private:
  struct Impl;
  QString m_FileName;
  std::unique_ptr<Impl> m_Impl;
};

// Keeps every entry in memory (for tests and for a viewer).
class TQXMemoryLogSink : public TQXLogSink {
public:
  void Write(const TQXLogEntry &entry) override;
  std::vector<TQXLogEntry> Entries() const;
  // The entries as FormatLogEntry lines without time and thread.
  QStringList Lines() const;
  void Clear();

private:
  mutable std::mutex m_Mutex;
  std::vector<TQXLogEntry> m_Entries;
};

void AddLogSink(std::shared_ptr<TQXLogSink> sink);
void RemoveLogSink(const std::shared_ptr<TQXLogSink> &sink);
// True while at least one sink is installed.
bool LogKitActive();

class TQXLogger {
public:
  explicit TQXLogger(QString name, bool enabled = true);

  const QString &Name() const { return m_Name; }
  bool Enabled() const { return m_Enabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool value) { m_Enabled.store(value, std::memory_order_relaxed); }
  QString Category() const;
  void SetCategory(const QString &value);
  quint32 CategoryColor() const { return m_CategoryColor.load(std::memory_order_relaxed); }
  void SetCategoryColor(quint32 value) { m_CategoryColor.store(value, std::memory_order_relaxed); }

  // True when an entry of this logger would reach a sink.
  bool IsLogging() const { return Enabled() && LogKitActive(); }

  void Send(const QString &message, const QString &category = {}) const;
  void SendMsgValue(const QString &message, const QString &value, const QString &category = {}) const;
  void SendMsgValue(const QString &message, qint64 value, const QString &category = {}) const;
  void SendError(const QString &message, const QString &category = {}) const;
  void EnterMethod(const QString &methodName, const QString &category = {}) const;
  void ExitMethod(const QString &methodName, const QString &category = {}) const;
  void AddSeparator(const QString &category = {}) const;
  // The error entry that a required object (named `name`) is not assigned.
  void SendNotAssigned(const QString &name, const QString &category = {}) const;

private:
  void Deliver(TQXLogKind kind, const QString &text, const QString &value, const QString &category) const;

  QString m_Name;
  std::atomic<bool> m_Enabled;
  std::atomic<quint32> m_CategoryColor{0};
  mutable std::mutex m_Mutex;
  QString m_Category;
};

// A logger together with the category of its entries: what `GetDebugLog`
// gives. Every call is skipped when no logger is held.
class TQXDebugLog {
public:
  TQXDebugLog() = default;
  TQXDebugLog(TQXLogger *logger, QString category) : m_Logger(logger), m_Category(std::move(category)) {}

  explicit operator bool() const { return m_Logger != nullptr; }
  TQXLogger *Logger() const { return m_Logger; }
  const QString &Category() const { return m_Category; }

  void Send(const QString &message) const;
  void SendMsgValue(const QString &message, const QString &value) const;
  void SendMsgValue(const QString &message, qint64 value) const;
  void SendError(const QString &message) const;
  void EnterMethod(const QString &methodName) const;
  void ExitMethod(const QString &methodName) const;
  void AddSeparator() const;

private:
  TQXLogger *m_Logger = nullptr;
  QString m_Category;
};

// The logging kit's own logger; always exists. Enabled when the command line
// holds the switch "L".
TQXLogger *DefaultLogger();

// The three loggers of the system (general, component, disabled); the
// library's services own them (QXLibraryServices.h). Construction is the start
// of the logging unit, once the command line is known: the kit's logger and
// the general and component loggers follow the switch "L", and with the switch
// and no sink installed the trace file `LogFileName` (DefaultLogFileName()
// when empty) is opened. Destruction is the unit's end: the loggers are freed
// (disabled, component, general) and the trace file is closed.
class TQXLoggers {
public:
  explicit TQXLoggers(const QString &LogFileName = {});
  ~TQXLoggers();
  TQXLoggers(const TQXLoggers &) = delete;
  TQXLoggers &operator=(const TQXLoggers &) = delete;

  TQXLogger *General() const { return m_General.get(); }
  TQXLogger *Component() const { return m_Component.get(); }
  // Switched off again on every fetch.
  TQXLogger *Dummy() const;

private:
  std::unique_ptr<TQXLogger> m_General;
  std::unique_ptr<TQXLogger> m_Component;
  std::unique_ptr<TQXLogger> m_Dummy;
  std::shared_ptr<TQXLogSink> m_TraceFile;
};

// The installed loggers; null without the library's services (the kit's
// not-assigned notice names the logger then).
TQXLogger *GeneralLogger();
TQXLogger *ComponentLogger();
TQXLogger *DummyLogger();

// Whether one of the arguments (the first is the program) is "-L" or "/L", in either case.
bool HasLogSwitch(const QStringList &arguments);
// The command line the loggers consult; QCoreApplication::arguments() until set.
void SetLogArguments(const QStringList &arguments);
bool LogSwitchOn();

// Default file of the trace: "<product>/<product>.log" in the user's data folder.
QString DefaultLogFileName();

// Device log channels: the origin of a step-trace line.
inline constexpr quint8 LOG_SERIAL3 = 100;
inline constexpr quint8 LOG_USLB = 101;
inline constexpr quint8 LOG_ZRD = 102;
inline constexpr quint8 LOG_WSI = 103;
inline constexpr quint8 LOG_D2XX = 104;
inline constexpr quint8 LOG_DEBUG = 200;

QString LogChannelName(quint8 code);
// One step-trace line on the general logger.
void LogStep(qint32 code, const QString &phase, const QString &step, const QString &where, quint8 channel);
// The line LogStep sends.
QString LogStepText(qint32 code, const QString &phase, const QString &step, const QString &where,
                    quint8 channel);

// Trace of a unit's initialisation and finalisation; a null logger is skipped.
void TraceUnitInitializationEnter(TQXLogger *logger, const QString &unitName);
void TraceUnitInitializationExit(TQXLogger *logger, const QString &unitName);
void TraceUnitFinalizationEnter(TQXLogger *logger, const QString &unitName);
void TraceUnitFinalizationExit(TQXLogger *logger, const QString &unitName);
