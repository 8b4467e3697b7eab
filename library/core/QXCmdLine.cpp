/*
 * Parses the program's arguments once, then either shows help or runs the handlers of the
 * registered switches. The manager owns the parameters and finds them by name, ignoring case. The
 * arguments first lose Qt's own options, then become text entries that are checked as a whole: a
 * request for help or an unknown entry stops the processing before a handler runs. Entries that a
 * handler accepts leave the list, the others stay for later queries. Switches must be registered
 * before the first processing, because its result is kept.
 */
#include "library/core/QXCmdLine.h"

#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXService.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>

// The body, %4, follows the syntax line after a single line break, so the help texts begin with a
// line break of their own to get an empty line in between.
QX_RESOURCESTRING(SHelpFrame, "QXCmdLine",
                  "%0:s Version %1:s\n%2:s\n\nSyntax: %3:s [Optionen]\n%4:s\n\n"
                  "Weitere Informationen zu einer Option mit %3:s /?:[Option]");
QX_RESOURCESTRING(SHelpTitle, "QXCmdLine", "Hilfe über Befehlszeilenparameter");
QX_RESOURCESTRING(SHelpTitleOption, "QXCmdLine", "Hilfe über Befehlszeilenparameter \"%0:s\"");
QX_RESOURCESTRING(SLogSwitchCaption, "QXCmdLine", "Protokollierung");
QX_RESOURCESTRING(SLogSwitchDescription, "QXCmdLine", "Aktiviert die Protokollierung");

namespace {

const QLatin1Char ValueSeparator(':');
const QLatin1String HelpSwitch("?");
const QLatin1String LineBreak("\n");

// The text before the first colon, or the whole entry when there is none: Lang:DE and Lang both
// give Lang.
QString NamePart(const QString &entry) {
  return entry.section(ValueSeparator, 0, 0);
}

bool HasValue(const QString &entry) {
  return entry.contains(ValueSeparator);
}

// Everything after the first colon, so a value may contain colons itself. The result is empty for
// Lang as well as for Lang:, and only HasValue tells the two apart.
QString ValuePart(const QString &entry) {
  return entry.section(ValueSeparator, 1);
}

bool SameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// --- parameters

TCustomQXCmdLineParameter::TCustomQXCmdLineParameter(QString Name, TResourceString Caption,
                                                     TResourceString Description)
    : m_Name(std::move(Name)), m_Caption(Caption), m_Description(Description) {}

QString TCustomQXCmdLineParameter::GetCaption() const {
  return m_Caption.Load();
}

QString TCustomQXCmdLineParameter::GetDescription() const {
  return m_Description.Load();
}

QString TCustomQXCmdLineParameter::GetHelpText() const {
  return GetHelpLine() + LineBreak + LineBreak + GetDescription();
}

QString TCustomQXCmdLineParameter::GetHelpMessage() const {
  return LineBreak + GetHelpText();
}

QString TCustomQXCmdLineParameter::GetName() const {
  return m_Name;
}

// The base class takes the caption before the description, the reverse of this signature. Both
// have the same type, so the compiler does not notice a swap.
TQXCmdLineSwitch::TQXCmdLineSwitch(QString Name, TQXCmdLineSwitchEvent OnExecute, TResourceString Description,
                                   TResourceString Caption)
    : TCustomQXCmdLineParameter(std::move(Name), Caption, Description), m_OnExecute(std::move(OnExecute)) {}

QString TQXCmdLineSwitch::GetHelpLine() const {
  return Format("/%0:s = %1:s", {GetName(), GetCaption()});
}

void TQXCmdLineSwitch::Execute(const QString &Value, bool &Handled) {
  if (m_OnExecute)
    m_OnExecute(this, GetName(), Value, Handled);
  else
    Handled = false;
}

TQXCmdLineSwitchEx::TQXCmdLineSwitchEx(QString Name, TQXCmdLineSwitchEvent OnExecute,
                                       TResourceString ValueName, TResourceString Description,
                                       TResourceString Caption)
    : TQXCmdLineSwitch(std::move(Name), std::move(OnExecute), Description, Caption), m_ValueName(ValueName) {}

QString TQXCmdLineSwitchEx::GetValueName() const {
  return m_ValueName.Load();
}

QString TQXCmdLineSwitchEx::GetHelpLine() const {
  return Format("/%0:s:\"%1:s\" = %2:s", {GetName(), GetValueName(), GetCaption()});
}

// --- the manager

TCmdLineSwitches::TCmdLineSwitches() = default;

// The values are logged before anything is released, while they still show the final state. The
// default logger must therefore still exist when the manager is destroyed.
TCmdLineSwitches::~TCmdLineSwitches() {
  TQXLogger *log = DefaultLogger();
  log->SendMsgValue(QStringLiteral("FFileInfo"),
                    m_FileInfo ? QStringLiteral("True") : QStringLiteral("False"));
  log->SendMsgValue(QStringLiteral("FCmdLineSwitches.Count"), qint64(m_Registered.size()));
  m_FileInfo.reset();
  m_Parsed.clear();
  // Destroys the parameters in reverse order of registration; clearing the vector would not
  // guarantee an order.
  while (!m_Registered.empty())
    m_Registered.pop_back();
}

QString TCmdLineSwitches::SwitchChars() {
  return QStringLiteral("-/");
}

bool TCmdLineSwitches::Register(std::unique_ptr<TCustomQXCmdLineParameter> parameter) {
  // A rejected parameter is destroyed together with the argument, so a raw pointer to it is
  // invalid after false.
  if (!parameter || Find(parameter->GetName()))
    return false;
  m_Registered.push_back(std::move(parameter));
  return true;
}

TCustomQXCmdLineParameter *TCmdLineSwitches::Parameters(int index) const {
  if (index < 0 || index >= Count())
    QXRaiseListIndexError(index);
  return m_Registered[size_t(index)].get();
}

TCustomQXCmdLineParameter *TCmdLineSwitches::Find(const QString &Name) const {
  for (const auto &parameter : m_Registered)
    if (SameName(parameter->GetName(), Name))
      return parameter.get();
  return nullptr;
}

// Compares the whole entry, so Lang:DE does not answer to Lang; GetSwitchValue covers that case.
bool TCmdLineSwitches::HasSwitch(const QString &Name) const {
  return std::any_of(m_Parsed.begin(), m_Parsed.end(),
                     [&](const QString &entry) { return SameName(entry, Name); });
}

bool TCmdLineSwitches::GetSwitchValue(const QString &Name, QString &Value) const {
  // The first match wins: after /Lang:DE /Lang:EN the value is DE.
  for (const QString &entry : m_Parsed)
    if (HasValue(entry) && SameName(NamePart(entry), Name)) {
      Value = ValuePart(entry);
      return true;
    }
  Value.clear();
  return false;
}

void TCmdLineSwitches::Parse(const QStringList &arguments) {
  m_Parsed.clear();
  int positional = 0;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    const QString entry = DequoteSwitch(argument, SwitchChars());
    // A blank argument is skipped without using up a position number. A lone "/" also gives an
    // empty entry but is kept, and counts as unknown unless a parameter has an empty name.
    if (entry.isEmpty() && argument.trimmed().isEmpty())
      continue; // an empty argument carries nothing
    // Positional text gets a name with a running hexadecimal number, so that Find and NamePart can
    // treat it like a switch with a value: a.txt b.txt becomes !P00:a.txt and !P01:b.txt. The raw
    // first character decides, so an argument with a blank before its "/" is positional.
    if (!argument.isEmpty() && SwitchChars().contains(argument.front()))
      m_Parsed.append(entry);
    else
      m_Parsed.append(Format("!P%.2x:%s", {positional++, entry}));
  }
}

TQXCmdLineResult TCmdLineSwitches::ProcessSwitches() {
  return ProcessSwitches(RemoveQtOptions(QCoreApplication::arguments()));
}

TQXCmdLineResult TCmdLineSwitches::ProcessSwitches(const QStringList &arguments) {
  if (m_Processed)
    return m_Result;
  // Set before the handlers run, so a handler that calls this method again gets crContinue instead
  // of starting a second run.
  m_Processed = true;
  Parse(arguments);

  // Help is looked for before unknown entries, so /? next to an unknown argument still ends with
  // exit code 0. Only the first help entry counts; in /?:Lang its value picks the option.
  const auto help = std::find_if(m_Parsed.begin(), m_Parsed.end(),
                                 [](const QString &entry) { return NamePart(entry) == HelpSwitch; });
  if (help != m_Parsed.end()) {
    const QString option = ValuePart(*help);
    if (option.isEmpty())
      ShowHelp();
    else
      ShowHelp(option);
    m_Result = TQXCmdLineResult::crHelpShown;
  } else if (std::any_of(m_Parsed.begin(), m_Parsed.end(),
                         [this](const QString &entry) { return !Find(NamePart(entry)) && !Find(entry); })) {
    // Reached when an entry matches no parameter, neither by its part before the colon nor as a
    // whole. One such entry is enough to keep the known switches from running.
    ShowGeneralHelp(true);
    m_Result = TQXCmdLineResult::crUnknownArgument;
  }
  if (m_Result != TQXCmdLineResult::crContinue) {
    // This only queues the exit, so control returns to the caller, which has to look at the
    // result.
    QuitAfterHelp(m_Result);
    return m_Result;
  }
  ExecuteSwitches();
  return m_Result;
}

void TCmdLineSwitches::ExecuteSwitches() {
  // Handlers run in the order of the command line, and a switch given twice runs twice. After a
  // removal the index stays, because the next entry has moved into the free place.
  for (qsizetype i = 0; i < m_Parsed.size();) {
    const QString entry = m_Parsed[i];
    TCustomQXCmdLineParameter *parameter = Find(NamePart(entry));
    if (!parameter)
      parameter = Find(entry);
    // Starts as true, so a handler that ignores Handled consumes its entry. A switch without a
    // handler sets it to false, and the entry stays for HasSwitch and GetSwitchValue.
    bool handled = true;
    if (parameter)
      parameter->Execute(ValuePart(entry), handled);
    if (parameter && handled)
      m_Parsed.removeAt(i);
    else
      ++i;
  }
}

TQXFileInfo *TCmdLineSwitches::FileInfo() {
  if (!m_FileInfo)
    m_FileInfo = QXCreate<TQXFileInfo>();
  return m_FileInfo.get();
}

QString TCmdLineSwitches::FrameHelp(const QString &body) {
  TQXFileInfo *info = FileInfo();
  return Format(SHelpFrame.Load(), {info->ProductName(), info->Version(), info->LegalCopyright(),
                                    info->OriginalFilename(), body});
}

QString TCmdLineSwitches::GeneralHelpMessage() {
  // Sorts borrowed pointers and leaves m_Registered alone, since Parameters(index) depends on the
  // order there.
  std::vector<TCustomQXCmdLineParameter *> sorted;
  for (const auto &parameter : m_Registered)
    sorted.push_back(parameter.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) {
    return a->GetName().compare(b->GetName(), Qt::CaseInsensitive) < 0;
  });
  QString body;
  for (const TCustomQXCmdLineParameter *parameter : sorted)
    body += LineBreak + parameter->GetHelpLine();
  return FrameHelp(body);
}

QString TCmdLineSwitches::HelpMessage(const QString &Name) {
  const TCustomQXCmdLineParameter *parameter = Find(Name);
  return parameter ? FrameHelp(parameter->GetHelpMessage()) : GeneralHelpMessage();
}

namespace {

// With a dialog service the text goes into a message box and toErrorOutput has no effect; it only
// selects the stream of a console program.
void DisplayHelp(const QString &text, const QString &title, bool toErrorOutput) {
  if (const auto service = DialogService()) {
    service->MessageBox(text, title, mtInformation, {mbOK}, mbOK);
    return;
  }
  FILE *stream = toErrorOutput ? stderr : stdout;
  std::fputs((text + LineBreak).toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

} // namespace

void TCmdLineSwitches::ShowGeneralHelp(bool unknownArgument) {
  DisplayHelp(GeneralHelpMessage(), SHelpTitle.Load(), unknownArgument);
}

void TCmdLineSwitches::ShowHelp() {
  ShowGeneralHelp(false);
}

void TCmdLineSwitches::ShowHelp(const QString &Name) {
  // HelpMessage would fall back to the general help by itself, but the title has to match: an
  // unknown name must not appear in it.
  if (!Find(Name)) {
    ShowHelp();
    return;
  }
  DisplayHelp(HelpMessage(Name), Format(SHelpTitleOption.Load(), {Name}), false);
}

// --- the installed manager and helpers

TCmdLineSwitches *CmdLineSwitches() {
  return QXService<TCmdLineSwitches>();
}

// Gives null both without a manager and for a name already taken. The raw pointer is fetched
// before ownership moves and is returned only if Register kept the object; otherwise it would
// point to a destroyed one.
template <class T, class... Args> static T *RegisterParameter(Args &&...args) {
  TCmdLineSwitches *manager = CmdLineSwitches();
  if (!manager)
    return nullptr;
  auto parameter = QXCreate<T>(std::forward<Args>(args)...);
  T *result = parameter.get();
  return manager->Register(std::move(parameter)) ? result : nullptr;
}

TQXCmdLineSwitch *RegisterCmdLineSwitch(const QString &Name, TQXCmdLineSwitchEvent OnExecute,
                                        TResourceString Description, TResourceString Caption) {
  return RegisterParameter<TQXCmdLineSwitch>(Name, std::move(OnExecute), Description, Caption);
}

TQXCmdLineSwitchEx *RegisterCmdLineSwitchEx(const QString &Name, TQXCmdLineSwitchEvent OnExecute,
                                            TResourceString ValueName, TResourceString Description,
                                            TResourceString Caption) {
  return RegisterParameter<TQXCmdLineSwitchEx>(Name, std::move(OnExecute), ValueName, Description, Caption);
}

QString DequoteSwitch(const QString &Argument, const QString &SwitchChars) {
  QString result =
      (!Argument.isEmpty() && SwitchChars.contains(Argument.front())) ? Argument.mid(1) : Argument;
  result = result.trimmed();
  const QLatin1Char quote('"');
  // The length test matters because a single quote mark both starts and ends the text. Quotes
  // around the value alone, as in Lang:"DE", stay, since the text does not begin with one.
  if (result.size() >= 2 && result.startsWith(quote) && result.endsWith(quote))
    result = result.mid(1, result.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return result;
}

QStringList RemoveQtOptions(const QStringList &arguments) {
  static const QStringList withValue = {
      QStringLiteral("platform"),
      QStringLiteral("platformpluginpath"),
      QStringLiteral("platformtheme"),
      QStringLiteral("plugin"),
      QStringLiteral("qwindowgeometry"),
      QStringLiteral("geometry"),
      QStringLiteral("qwindowicon"),
      QStringLiteral("icon"),
      QStringLiteral("qwindowtitle"),
      QStringLiteral("title"),
      QStringLiteral("session"),
      QStringLiteral("display"),
      QStringLiteral("name"),
      QStringLiteral("style"),
      QStringLiteral("stylesheet"),
  };
  static const QStringList flags = {
      QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
      QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
  };
  QStringList result;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    // Only arguments with a dash can be Qt options, so /style reaches the switch manager while
    // -style is removed.
    if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
      result.append(argument);
      continue;
    }
    QString option = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    const bool inlineValue = option.contains(QLatin1Char('='));
    option = option.section(QLatin1Char('='), 0, 0);
    if (option == QStringLiteral("qmljsdebugger") || flags.contains(option))
      continue;
    // -platform xcb drops two arguments, -platform=xcb one. If the option comes last, the extra
    // step just ends the loop. -title:x is kept, because the comparison includes the colon and the
    // text after it.
    if (withValue.contains(option)) {
      if (!inlineValue)
        ++i; // the option's value
      continue;
    }
    result.append(argument);
  }
  return result;
}

void QuitAfterHelp(TQXCmdLineResult result) {
  if (QCoreApplication *app = QCoreApplication::instance()) {
    const int exitCode = CmdLineExitCode(result);
    // Queued because exit() has no effect before the event loop runs; the call waits and ends the
    // loop once it starts.
    QMetaObject::invokeMethod(
        app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
  }
}

int CmdLineExitCode(TQXCmdLineResult result) {
  return result == TQXCmdLineResult::crUnknownArgument ? 2 : 0;
}

TQXCmdLineResult ProcessCommandLineAtStart() {
  TCmdLineSwitches *manager = CmdLineSwitches();
  if (!manager)
    return TQXCmdLineResult::crContinue;
  // Must come before the processing, or /L would count as unknown. Without a handler its entry
  // stays in the parsed list, where HasSwitch("L") finds it.
  RegisterCmdLineSwitch(QStringLiteral("L"), {}, SLogSwitchDescription, SLogSwitchCaption);
  return manager->ProcessSwitches();
}

// The result can be dropped, as ProcessSwitches has already queued the end of the program where
// one is due.
void RegisterCmdLineSwitches() {
  AddStartupProc([] { ProcessCommandLineAtStart(); });
}
