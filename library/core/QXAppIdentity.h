#pragma once

// The application identity: product name, title, company name and developer
// name, and the maker's product table. Process-wide; names are cut to 255
// characters.
//
// Until the product or company is set (or UseExplicitIdentity is called) the
// identity uses defaults: the product is named after the program file and the
// company is the developer. After that, names not set are taken from the
// program's version resource.
#include "library/core/QXResourceString.h"

#include <QString>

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
