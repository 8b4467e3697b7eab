#pragma once

// The application identity: product name, title, company name and developer
// name, and the maker's product table. Names are cut to 255 characters.
//
// Until the product or company is set (or UseExplicitIdentity is called) the
// identity uses defaults: the product is named after the program file and the
// company is the developer. After that, names not set are taken from the
// program's version resource.
//
// The identity belongs to the library's services (QXLibraryServices.h); the
// functions below read and set the installed one. Without them they answer the
// defaults and setting a name has no effect.
#include "library/core/QXResourceString.h"

#include <QString>

#include <mutex>

class TQXAppIdentity {
public:
  QString ProductName();
  void SetProductName(const QString &Name, const TResourceString *TitleResource);
  QString ApplicationTitle();
  QString CompanyName();
  void SetCompanyName(const QString &Name);
  void UseExplicitIdentity();
  int ProductRow();

private:
  std::recursive_mutex m_Mutex;
  QString m_ProductName;
  const TResourceString *m_TitleResource = nullptr;
  QString m_CompanyName;
  bool m_ForceDefaults = true;
  QString m_RowProductName; // the product name m_ProductRow was found for
  int m_ProductRow = -1;
};

QString GetProductName();
// Sets the product name and the resource string of the displayed title (null: the product name).
void SetProductName(const QString &Name, const TResourceString *TitleResource = nullptr);
// The title's text when a title resource is set, else the product name.
QString GetApplicationTitle();

QString GetCompanyName();
void SetCompanyName(const QString &Name);
// The developer company, "Nordiv AG", whatever the company is.
QString GetDeveloperName();

// Takes the names from the version resource from now on instead of the defaults.
void UseExplicitIdentity();

// Row of the product in the product table (0 when the table lacks it).
int GetProductRow();
// The product's abbreviation, e.g. "VRL"; empty for row 0 and unknown rows.
QString GetProductAbbreviation(int Row);
