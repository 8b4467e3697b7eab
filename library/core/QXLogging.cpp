/*
 * Carries trace entries from loggers to sinks. The sending methods of a logger end in Deliver,
 * which drops the entry unless the logger is enabled and a sink is installed, and otherwise writes
 * it to the sinks on the calling thread. The sinks and the command line that was set live in one
 * process-wide state. SetLogArguments has to run before the loggers are created, because they read
 * the switch at creation. GeneralLogger, ComponentLogger and DummyLogger can return null, so
 * callers check the result.
 */
#include "library/core/QXLogging.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXFormat.h"
#include "library/core/QXService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>
#include <optional>
#include <thread>

namespace {

// State of the kit. Allocated once and never freed, so that objects destroyed
// during process exit can still trace.
struct TLogState {
  std::mutex SinkMutex;
  std::vector<std::shared_ptr<TQXLogSink>> Sinks;
  // Follows whether Sinks holds anything, so that the check before an entry needs no lock. Changed
  // only under SinkMutex.
  std::atomic<bool> Active{false};

  std::mutex ArgumentsMutex;
  // Without a value the application's own arguments count; a list that was set, even an empty one,
  // replaces them.
  std::optional<QStringList> Arguments;
};

TLogState &State() {
  static TLogState *state = new TLogState;
  return *state;
}

// Copying the shared pointers lets the sinks write without SinkMutex held. A sink removed
// meanwhile stays alive until the copy goes, and can still receive the entry under way.
std::vector<std::shared_ptr<TQXLogSink>> SinksSnapshot() {
  TLogState &state = State();
  std::lock_guard lock(state.SinkMutex);
  return state.Sinks;
}

quint64 CurrentThreadId() {
  // A hash to tell threads apart; FormatLogEntry prints only its low 32 bits.
  return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

QString KindMarker(TQXLogKind kind) {
  switch (kind) {
  case TQXLogKind::Message:
  case TQXLogKind::Value:
    return {};
  case TQXLogKind::Error:
    return QStringLiteral("!!");
  case TQXLogKind::EnterMethod:
    return QStringLiteral("->");
  case TQXLogKind::ExitMethod:
    return QStringLiteral("<-");
  case TQXLogKind::Separator:
    return QStringLiteral("---");
  }
  return {};
}

// A Value entry with category "Net", text "Port" and value "80" becomes "[Net] Port = 80"; an
// error with the same category and text becomes "!! [Net] Port". A plain message has no marker, so
// its body starts with the joining space, which trimmed() removes together with blanks at the ends
// of the text itself.
QString EntryBody(const TQXLogEntry &entry) {
  QString body = KindMarker(entry.Kind) + QLatin1Char(' ');
  if (!entry.Category.isEmpty())
    body += QLatin1Char('[') + entry.Category + QStringLiteral("] ");
  if (entry.Kind != TQXLogKind::Separator)
    body += entry.Text;
  if (entry.Kind == TQXLogKind::Value)
    body += QStringLiteral(" = ") + entry.Value;
  return body.trimmed();
}

} // namespace

QString FormatLogEntry(const TQXLogEntry &entry) {
  return Format("%s %.8x %s: %s", {entry.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                   quint32(entry.ThreadId), entry.Logger, EntryBody(entry)});
}

// --- sinks

struct TQXFileLogSink::Impl {
  std::mutex Mutex;
  QFile File;
};

// A file that cannot be opened raises nothing: the sink stays closed, IsOpen tells so and Write
// drops its entries. Append mode keeps the lines of earlier runs.
TQXFileLogSink::TQXFileLogSink(const QString &fileName)
    : m_FileName(fileName), m_Impl(std::make_unique<Impl>()) {
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  m_Impl->File.setFileName(fileName);
  m_Impl->File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

// Defined here because Impl must be complete when its pointer is destroyed; destroying the QFile
// closes the file.
TQXFileLogSink::~TQXFileLogSink() = default;

bool TQXFileLogSink::IsOpen() const {
  return m_Impl->File.isOpen();
}

void TQXFileLogSink::Write(const TQXLogEntry &entry) {
  // Built before the lock, so that threads wait for each other only during the file access.
  const QByteArray line = (FormatLogEntry(entry) + QLatin1Char('\n')).toUtf8();
  std::lock_guard lock(m_Impl->Mutex);
  if (!m_Impl->File.isOpen())
    return;
  m_Impl->File.write(line);
  m_Impl->File.flush();
}

void TQXMemoryLogSink::Write(const TQXLogEntry &entry) {
  std::lock_guard lock(m_Mutex);
  m_Entries.push_back(entry);
}

std::vector<TQXLogEntry> TQXMemoryLogSink::Entries() const {
  std::lock_guard lock(m_Mutex);
  return m_Entries;
}

QStringList TQXMemoryLogSink::Lines() const {
  QStringList lines;
  for (const TQXLogEntry &entry : Entries())
    lines << entry.Logger + QStringLiteral(": ") + EntryBody(entry);
  return lines;
}

void TQXMemoryLogSink::Clear() {
  std::lock_guard lock(m_Mutex);
  m_Entries.clear();
}

// Null is ignored. A sink added twice receives each entry twice, and one RemoveLogSink takes out
// both.
void AddLogSink(std::shared_ptr<TQXLogSink> sink) {
  if (!sink)
    return;
  TLogState &state = State();
  std::lock_guard lock(state.SinkMutex);
  state.Sinks.push_back(std::move(sink));
  state.Active.store(true);
}

void RemoveLogSink(const std::shared_ptr<TQXLogSink> &sink) {
  TLogState &state = State();
  std::lock_guard lock(state.SinkMutex);
  std::erase(state.Sinks, sink);
  state.Active.store(!state.Sinks.empty());
}

bool LogKitActive() {
  // Relaxed order is enough: a thread that sees an old value drops an entry or loops over an empty
  // snapshot.
  return State().Active.load(std::memory_order_relaxed);
}

// --- loggers

TQXLogger::TQXLogger(QString name, bool enabled) : m_Name(std::move(name)), m_Enabled(enabled) {}

QString TQXLogger::Category() const {
  std::lock_guard lock(m_Mutex);
  return m_Category;
}

void TQXLogger::SetCategory(const QString &value) {
  std::lock_guard lock(m_Mutex);
  m_Category = value;
}

void TQXLogger::Deliver(TQXLogKind kind, const QString &text, const QString &value,
                        const QString &category) const {
  // Checked first, so that a silent logger costs neither a time stamp nor a lock.
  if (!IsLogging())
    return;
  // One entry, and so one time stamp, serves all sinks.
  const TQXLogEntry entry{QDateTime::currentDateTime(),
                          kind,
                          m_Name,
                          category.isEmpty() ? Category() : category,
                          text,
                          value,
                          CurrentThreadId()};
  for (const auto &sink : SinksSnapshot())
    sink->Write(entry);
}

void TQXLogger::Send(const QString &message, const QString &category) const {
  Deliver(TQXLogKind::Message, message, {}, category);
}

void TQXLogger::SendMsgValue(const QString &message, const QString &value, const QString &category) const {
  Deliver(TQXLogKind::Value, message, value, category);
}

void TQXLogger::SendMsgValue(const QString &message, qint64 value, const QString &category) const {
  Deliver(TQXLogKind::Value, message, QString::number(value), category);
}

void TQXLogger::SendError(const QString &message, const QString &category) const {
  Deliver(TQXLogKind::Error, message, {}, category);
}

void TQXLogger::EnterMethod(const QString &methodName, const QString &category) const {
  Deliver(TQXLogKind::EnterMethod, methodName, {}, category);
}

void TQXLogger::ExitMethod(const QString &methodName, const QString &category) const {
  Deliver(TQXLogKind::ExitMethod, methodName, {}, category);
}

void TQXLogger::AddSeparator(const QString &category) const {
  Deliver(TQXLogKind::Separator, {}, {}, category);
}

void TQXLogger::SendNotAssigned(const QString &name, const QString &category) const {
  SendError(Format("%0:s ist nicht zugewiesen", {name}), category);
}

// --- the debug-log handle

void TQXDebugLog::Send(const QString &message) const {
  // The handle's category goes with the call; when it is empty, Deliver puts in the logger's own.
  if (m_Logger)
    m_Logger->Send(message, m_Category);
}

void TQXDebugLog::SendMsgValue(const QString &message, const QString &value) const {
  if (m_Logger)
    m_Logger->SendMsgValue(message, value, m_Category);
}

void TQXDebugLog::SendMsgValue(const QString &message, qint64 value) const {
  if (m_Logger)
    m_Logger->SendMsgValue(message, value, m_Category);
}

void TQXDebugLog::SendError(const QString &message) const {
  if (m_Logger)
    m_Logger->SendError(message, m_Category);
}

void TQXDebugLog::EnterMethod(const QString &methodName) const {
  if (m_Logger)
    m_Logger->EnterMethod(methodName, m_Category);
}

void TQXDebugLog::ExitMethod(const QString &methodName) const {
  if (m_Logger)
    m_Logger->ExitMethod(methodName, m_Category);
}

void TQXDebugLog::AddSeparator() const {
  if (m_Logger)
    m_Logger->AddSeparator(m_Category);
}

// --- the command-line switch

bool HasLogSwitch(const QStringList &arguments) {
  // Starts at 1 to pass over the program's name. The length test lets "-l" and "/L" match, but not
  // "-Log" or "--L".
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    if (argument.size() == 2 && (argument[0] == QLatin1Char('-') || argument[0] == QLatin1Char('/')) &&
        argument[1].toUpper() == QLatin1Char('L'))
      return true;
  }
  return false;
}

// Affects later readings of the switch only; existing loggers keep their state until SetEnabled is
// called.
void SetLogArguments(const QStringList &arguments) {
  TLogState &state = State();
  std::lock_guard lock(state.ArgumentsMutex);
  state.Arguments = arguments;
}

bool LogSwitchOn() {
  TLogState &state = State();
  std::lock_guard lock(state.ArgumentsMutex);
  if (state.Arguments)
    return HasLogSwitch(*state.Arguments);
  // Without an application object there are no arguments to ask for, and the switch counts as off.
  return QCoreApplication::instance() && HasLogSwitch(QCoreApplication::arguments());
}

// --- the loggers

TQXLogger *DefaultLogger() {
  // The switch is read at the first call only. TQXLoggers sets the state anew, in case that call
  // came before the command line was known.
  static TQXLogger *logger = new TQXLogger(QStringLiteral("CodeSite"), LogSwitchOn());
  return logger;
}

namespace {

std::unique_ptr<TQXLogger> CreateLogger(const char *Name, bool Enabled) {
  DefaultLogger()->Send(Format("Create %0:s", {Name}));
  return std::make_unique<TQXLogger>(QString::fromLatin1(Name), Enabled);
}

// The installed logger, or null with the kit's not-assigned notice.
TQXLogger *Fetch(TQXLogger *(TQXLoggers::*Logger)() const, const char *Name) {
  // The getter comes as a member pointer, so that the missing service is handled in one place. The
  // notice goes to the kit's logger, which does not depend on the services.
  if (const TQXLoggers *loggers = QXService<TQXLoggers>())
    return (loggers->*Logger)();
  DefaultLogger()->SendNotAssigned(QString::fromLatin1(Name));
  return nullptr;
}

} // namespace

TQXLoggers::TQXLoggers(const QString &LogFileName) {
  const bool on = LogSwitchOn();
  DefaultLogger()->SetEnabled(on);
  m_General = CreateLogger("QX_CodeSite", on);
  m_Component = CreateLogger("QXC_CodeSite", on);
  // The category and colour that the original sets on every fetch are always
  // the same values, so they are set once, at creation.
  m_Component->SetCategory(QStringLiteral("Nordiv Components"));
  m_Component->SetCategoryColor(0x0000FFFF);
  m_Dummy = CreateLogger("DummyCodeSite", false);
  // A sink installed earlier, such as a memory sink in a test, keeps the trace file from being
  // opened.
  if (on && !LogKitActive()) {
    m_TraceFile =
        std::make_shared<TQXFileLogSink>(LogFileName.isEmpty() ? DefaultLogFileName() : LogFileName);
    AddLogSink(m_TraceFile);
  }
  // Sent once the sink is in place, so that both entries reach the trace file.
  DefaultLogger()->AddSeparator();
  DefaultLogger()->EnterMethod(QStringLiteral("QXLogging"));
}

TQXLoggers::~TQXLoggers() {
  // Pointers handed out by the getters become invalid here; the closing entries come from the
  // kit's logger, which lives on.
  m_Dummy.reset();
  m_Component.reset();
  m_General.reset();
  DefaultLogger()->ExitMethod(QStringLiteral("QXLogging"));
  DefaultLogger()->AddSeparator();
  // Comes last, so that the closing entries still reach the file.
  if (m_TraceFile)
    RemoveLogSink(m_TraceFile);
}

TQXLogger *TQXLoggers::Dummy() const {
  // The logger is shared, so a caller may have enabled it since the last fetch.
  m_Dummy->SetEnabled(false);
  return m_Dummy.get();
}

TQXLogger *GeneralLogger() {
  return Fetch(&TQXLoggers::General, "QX_CodeSite");
}

TQXLogger *ComponentLogger() {
  return Fetch(&TQXLoggers::Component, "QXC_CodeSite");
}

TQXLogger *DummyLogger() {
  return Fetch(&TQXLoggers::Dummy, "DummyCodeSite");
}

QString DefaultLogFileName() {
  const QString product = GetProductName();
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(folder).filePath(product + QLatin1Char('/') + product + QStringLiteral(".log"));
}

// --- channels and steps

QString LogChannelName(quint8 code) {
  switch (code) {
  case LOG_SERIAL3:
    return QStringLiteral("LOG_SERIAL3");
  case LOG_USLB:
    return QStringLiteral("LOG_USLB");
  case LOG_ZRD:
    return QStringLiteral("LOG_ZRD");
  case LOG_WSI:
    return QStringLiteral("LOG_WSI");
  case LOG_D2XX:
    return QStringLiteral("LOG_D2XX");
  case LOG_DEBUG:
    return QStringLiteral("LOG_DEBUG");
  default:
    // Another code is shown as two hex digits: 105 gives "69".
    return Format("%.2x", {code});
  }
}

QString LogStepText(qint32 code, const QString &phase, const QString &step, const QString &where,
                    quint8 channel) {
  // Where "Drv", phase "Open", step "Reset", code 5 and channel 100 give: Drv - Open: "Reset" (5)
  // for LOG_SERIAL3. With code 0 the bracketed number is left out.
  if (code != 0)
    return Format("%s - %s: \"%s\" (%d) for %s", {where, phase, step, code, LogChannelName(channel)});
  return Format("%s - %s: \"%s\" for %s", {where, phase, step, LogChannelName(channel)});
}

void LogStep(qint32 code, const QString &phase, const QString &step, const QString &where, quint8 channel) {
  // IsLogging is asked here as well as in Deliver, to save building the text of a line that would
  // be dropped.
  if (TQXLogger *logger = GeneralLogger(); logger && logger->IsLogging())
    logger->Send(LogStepText(code, phase, step, where, channel));
}

// --- unit trace

namespace {

QString UnitMethod(const QString &unitName, bool initialization) {
  // Enter and exit both take their text from here, so that the pair matches in the trace, as in
  // "Foo.initialization".
  return unitName + (initialization ? QStringLiteral(".initialization") : QStringLiteral(".finalization"));
}

void TraceUnitEnter(TQXLogger *logger, const QString &unitName, bool initialization) {
  if (!logger)
    return;
  logger->AddSeparator();
  logger->EnterMethod(UnitMethod(unitName, initialization));
}

void TraceUnitExit(TQXLogger *logger, const QString &unitName, bool initialization) {
  if (logger)
    logger->ExitMethod(UnitMethod(unitName, initialization));
}

} // namespace

void TraceUnitInitializationEnter(TQXLogger *logger, const QString &unitName) {
  TraceUnitEnter(logger, unitName, true);
}
void TraceUnitInitializationExit(TQXLogger *logger, const QString &unitName) {
  TraceUnitExit(logger, unitName, true);
}
void TraceUnitFinalizationEnter(TQXLogger *logger, const QString &unitName) {
  TraceUnitEnter(logger, unitName, false);
}
void TraceUnitFinalizationExit(TQXLogger *logger, const QString &unitName) {
  TraceUnitExit(logger, unitName, false);
}
