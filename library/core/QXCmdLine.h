#pragma once

// The command-line switch manager. Units register their switches with the
// Register... functions in their initialisation; the command line is parsed
// once, from the start-up chain, when the application initialises.
//
// A switch starts with "/" or "-"; its value follows the first ":"
// (/Lang:DE). Any other argument is positional and, like a switch nobody
// registered, shows the general help and ends the program. "/?" shows the
// general help, "/?:Name" the help of one switch.
#include "library/core/QXClasses.h"
#include "library/core/QXFileInfo.h"
#include "library/core/QXResourceString.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TQXCmdLineSwitch;

// Handler of a switch; leaving Handled true takes the switch out of the parsed list.
using TQXCmdLineSwitchEvent =
    std::function<void(TQXCmdLineSwitch *Sender, const QString &Name, const QString &Value, bool &Handled)>;

class TCustomQXCmdLineParameter : public TQXObject {
  QX_DECLARE_CLASS(TCustomQXCmdLineParameter, TQXObject)
public:
  TCustomQXCmdLineParameter(QString Name, TResourceString Caption, TResourceString Description);

  virtual QString GetCaption() const;
  virtual QString GetDescription() const;
  // The help line, an empty line and the description.
  virtual QString GetHelpText() const;
  virtual QString GetHelpLine() const = 0;
  // The body of the help message for this parameter.
  virtual QString GetHelpMessage() const;
  virtual QString GetName() const;
  virtual void Execute(const QString &Value, bool &Handled) = 0;

private:
  QString m_Name;
  TResourceString m_Caption;
  TResourceString m_Description;
};

class TQXCmdLineSwitch : public TCustomQXCmdLineParameter {
  QX_DECLARE_CLASS(TQXCmdLineSwitch, TCustomQXCmdLineParameter)
public:
  TQXCmdLineSwitch(QString Name, TQXCmdLineSwitchEvent OnExecute, TResourceString Description,
                   TResourceString Caption);

  const TQXCmdLineSwitchEvent &OnExecute() const { return m_OnExecute; }
  void SetOnExecute(TQXCmdLineSwitchEvent value) { m_OnExecute = std::move(value); }

  // "/Name = Caption"
  QString GetHelpLine() const override;
  // Calls OnExecute; without a handler Handled becomes false.
  void Execute(const QString &Value, bool &Handled) override;

private:
  TQXCmdLineSwitchEvent m_OnExecute;
};

// A switch that takes a value.
class TQXCmdLineSwitchEx : public TQXCmdLineSwitch {
  QX_DECLARE_CLASS(TQXCmdLineSwitchEx, TQXCmdLineSwitch)
public:
  TQXCmdLineSwitchEx(QString Name, TQXCmdLineSwitchEvent OnExecute, TResourceString ValueName,
                     TResourceString Description, TResourceString Caption);

  virtual QString GetValueName() const;
  // "/Name:"ValueName" = Caption"
  QString GetHelpLine() const override;

private:
  TResourceString m_ValueName;
};

// What the processing of the command line decided.
enum class TQXCmdLineResult {
  crContinue,        // the program goes on
  crHelpShown,       // help was asked for and shown; the program ends
  crUnknownArgument, // the general help was shown for an unknown argument; the program ends with an error
};

class TCmdLineSwitches : public TQXObject {
  QX_DECLARE_CLASS(TCmdLineSwitches, TQXObject)
public:
  TCmdLineSwitches();
  ~TCmdLineSwitches() override;

  // The characters that start a switch: "-/".
  static QString SwitchChars();

  // Takes over the parameter unless one of its name (ignoring case) is
  // registered, in which case it is discarded; true when it was taken.
  bool Register(std::unique_ptr<TCustomQXCmdLineParameter> parameter);
  int Count() const { return int(m_Registered.size()); }
  TCustomQXCmdLineParameter *Parameters(int index) const;
  // The parameter of that name (ignoring case), or null.
  TCustomQXCmdLineParameter *Find(const QString &Name) const;

  // The parsed entries ("Name" or "Name:Value"; positional "!Pnn:Text").
  const QStringList &Parsed() const { return m_Parsed; }

  // True when an entry without value equals Name (ignoring case).
  bool HasSwitch(const QString &Name) const;
  // True when an entry Name:Value exists; Value is the text after the first ":" (else empty).
  bool GetSwitchValue(const QString &Name, QString &Value) const;

  // Parses the application's arguments (Qt's own options removed), shows the
  // help when asked or when an argument is unknown, then executes the
  // registered switches. Runs once; later calls answer the first result.
  TQXCmdLineResult ProcessSwitches();
  // The same for the given arguments; the first is the program.
  TQXCmdLineResult ProcessSwitches(const QStringList &arguments);
  bool Processed() const { return m_Processed; }
  TQXCmdLineResult Result() const { return m_Result; }

  // The general help and the help of one option (the general one when Name is unknown).
  QString GeneralHelpMessage();
  QString HelpMessage(const QString &Name);
  void ShowHelp();
  void ShowHelp(const QString &Name);

  // The version resource of the program file; created on first use.
  TQXFileInfo *FileInfo();

private:
  void Parse(const QStringList &arguments);
  QString FrameHelp(const QString &body);
  // The general help; after an unknown argument a console program writes it to standard error.
  void ShowGeneralHelp(bool unknownArgument);
  void ExecuteSwitches();

  std::vector<std::unique_ptr<TCustomQXCmdLineParameter>> m_Registered;
  QStringList m_Parsed;
  std::unique_ptr<TQXFileInfo> m_FileInfo;
  bool m_Processed = false;
  TQXCmdLineResult m_Result = TQXCmdLineResult::crContinue;
};

// The switch manager of the library's services (QXLibraryServices.h), or null.
TCmdLineSwitches *CmdLineSwitches();

// Register a switch with the manager; the new switch, or null when a switch of
// that name was registered before (the earlier one stays).
TQXCmdLineSwitch *RegisterCmdLineSwitch(const QString &Name, TQXCmdLineSwitchEvent OnExecute = {},
                                        TResourceString Description = {}, TResourceString Caption = {});
TQXCmdLineSwitchEx *RegisterCmdLineSwitchEx(const QString &Name, TQXCmdLineSwitchEvent OnExecute = {},
                                            TResourceString ValueName = {}, TResourceString Description = {},
                                            TResourceString Caption = {});

// The argument without its switch character, trimmed, and without enclosing
// double quotes (doubled quotes inside become one).
QString DequoteSwitch(const QString &Argument, const QString &SwitchChars);

// The arguments without the options that Qt takes for itself (-platform xcb, -style=fusion, ...).
QStringList RemoveQtOptions(const QStringList &arguments);

// Asks the event loop to end as soon as it runs, with the exit code of `result`.
void QuitAfterHelp(TQXCmdLineResult result);
// The exit code of the program for a result: 0, or 2 for an unknown argument.
int CmdLineExitCode(TQXCmdLineResult result);

// Registers the switch "L" and processes the command line.
TQXCmdLineResult ProcessCommandLineAtStart();
// The unit's initialisation: puts ProcessCommandLineAtStart on the start-up chain.
void RegisterCmdLineSwitches();
