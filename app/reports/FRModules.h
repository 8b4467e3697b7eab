#pragma once

// What the program adds to the report engine: the function library
// TQXFunctionLibrary and the report user names TQXFRUserVariables (resources,
// written in templates with a leading "S", and variables "Prefix.Name"), with
// their listing for template authors.
#include "library/core/QXClasses.h"
#include "library/core/QXResourceString.h"
#include "platform/reportengine/ReportEngine.h"

#include <functional>
#include <memory>
#include <vector>

// TIMETOHM, TIMETOHIM, WEEKOF, DOWOF, CHR, GETTEXT, CRLF, TRIMLINES, NEWLINE,
// in this order (the numbers the engine passes are their indices).
class TQXFunctionLibrary : public TReportFunctionLibrary {
public:
  TQXFunctionLibrary();

  const std::vector<TReportFunctionInfo> &Functions() const override { return m_Functions; }
  // "0" for a number outside the list. Raises EReportError when the
  // argument cannot be converted.
  QVariant EvaluateFunction(int Number, const TReportArguments &Arguments) override;

private:
  std::vector<TReportFunctionInfo> m_Functions;
};

class TQXFRUserVariableCategory : public TQXObject {
  QX_DECLARE_CLASS(TQXFRUserVariableCategory, TQXObject)
public:
  // Both cut to 255 characters.
  TQXFRUserVariableCategory(const QString &Caption, const QString &Prefix);
  const QString &Caption() const { return m_Caption; }
  const QString &Prefix() const { return m_Prefix; }

private:
  QString m_Caption;
  QString m_Prefix;
};

// Delivers a variable's current value.
using TQXFRUserVariableGetter = std::function<void(QVariant &Value)>;

class TQXFRUserVariable : public TQXObject {
  QX_DECLARE_CLASS(TQXFRUserVariable, TQXObject)
public:
  TQXFRUserVariable(TQXFRUserVariableCategory *Category, const QString &Name, TQXFRUserVariableGetter Getter);
  TQXFRUserVariableCategory *Category() const { return m_Category; }
  const QString &Name() const { return m_Name; }
  // Category prefix + "." + Name, cut to 255 characters.
  const QString &FullName() const { return m_FullName; }
  QVariant Value() const;

private:
  TQXFRUserVariableCategory *m_Category;
  QString m_Name;
  QString m_FullName;
  TQXFRUserVariableGetter m_Getter;
};

class TQXFRUserResource : public TQXObject {
  QX_DECLARE_CLASS(TQXFRUserResource, TQXObject)
public:
  TQXFRUserResource(const QString &Name, TResourceString Text);
  const QString &Name() const { return m_Name; }
  // "S" + Name, cut to 255 characters.
  const QString &FullName() const { return m_FullName; }
  // The resource string, loaded each time.
  QString Text() const { return m_Text.Load(); }

private:
  QString m_Name;
  QString m_FullName;
  TResourceString m_Text;
};

class TQXFRUserVariables : public TQXPersistent {
  QX_DECLARE_CLASS(TQXFRUserVariables, TQXPersistent)
public:
  int CategoryCount() const { return int(m_Categories.size()); }
  TQXFRUserVariableCategory *Categories(int Index) const { return m_Categories.at(size_t(Index)).get(); }
  int VariableCount() const { return int(m_Variables.size()); }
  TQXFRUserVariable *Variables(int Index) const { return m_Variables.at(size_t(Index)).get(); }
  int ResourceCount() const { return int(m_Resources.size()); }
  TQXFRUserResource *Resources(int Index) const { return m_Resources.at(size_t(Index)).get(); }

  TQXFRUserVariableCategory *AddCategory(const QString &Caption, const QString &Prefix);
  TQXFRUserVariable *AddVariable(TQXFRUserVariableCategory *Category, const QString &Name,
                                 TQXFRUserVariableGetter Getter);
  // Appends the resource unless one of that full name is there already.
  void AddResource(const QString &Name, TResourceString Text);
  // The first resource of that full name (ignoring case); -1 when none.
  int IndexOfResource(const QString &FullName) const;

  // The value of a user name (ignoring case): a resource's text, else a
  // variable's value as text. A text holding an apostrophe is an expression
  // and is evaluated, or kept as it is when that fails. False (Value
  // unchanged) for a name that is neither.
  bool GetValue(const QString &Name, QVariant &Value, TReportEvaluator &Evaluator) const;

  // "Resources", one line " <full name>" per resource, then each category's
  // caption with one line per variable of it; lines end with CR LF.
  QString Listing() const;
  // Puts the listing on the clipboard as plain text.
  void CopyToClipboard() const;

private:
  std::vector<std::unique_ptr<TQXFRUserVariableCategory>> m_Categories;
  std::vector<std::unique_ptr<TQXFRUserVariable>> m_Variables;
  std::vector<std::unique_ptr<TQXFRUserResource>> m_Resources;
};

// The process-wide user names, created on first use.
TQXFRUserVariables &FRUserVariables();
