/*
 * Answers the program's product, title and company names and finds the product's row in a fixed
 * table. Names are worked out on first request and kept in the identity object, under its mutex.
 * The free functions forward to the installed identity; without one, readers use a temporary
 * object with defaults and setters do nothing. The row lookup builds on the product name, and the
 * abbreviation is then read by row.
 */
#include "library/core/QXAppIdentity.h"

#include "library/core/QXService.h"
#include "library/core/QXVersionInfo.h"

namespace {

constexpr int MaxNameLength = 255;

struct TProductRow {
  const char *Name;
  const char *Abbreviation;
};

// The maker's products; row 0 stands for an unknown product.
constexpr TProductRow ProductTable[] = {
    {"", ""},
    {"Vorlan", "VRL"},
};

QString Cut(const QString &name) {
  return name.left(MaxNameLength);
}

} // namespace

// --- TQXAppIdentity

QString TQXAppIdentity::ProductName() {
  std::lock_guard lock(m_Mutex);
  // Empty means not yet known, so a lookup that yields an empty name is repeated on the next call.
  if (m_ProductName.isEmpty()) {
    m_ProductName = Cut(m_ForceDefaults ? ProgramBaseName()
                                        : ProgramVersionInfo()->StringValue(QStringLiteral("ProductName")));
  }
  return m_ProductName;
}

void TQXAppIdentity::SetProductName(const QString &Name, const TResourceString *TitleResource) {
  std::lock_guard lock(m_Mutex);
  m_ProductName = Cut(Name);
  m_TitleResource = TitleResource;
  // Setting one name ends the defaults for both: a company name not yet filled in now comes from
  // the version resource.
  m_ForceDefaults = false;
}

QString TQXAppIdentity::ApplicationTitle() {
  std::lock_guard lock(m_Mutex);
  // The resource is loaded on each call and its text is not kept, unlike the names.
  if (m_TitleResource)
    return Cut(m_TitleResource->Load());
  // ProductName locks m_Mutex again on the same thread, which is why the mutex is recursive; a
  // plain one would deadlock here and in ProductRow.
  return ProductName();
}

QString TQXAppIdentity::CompanyName() {
  std::lock_guard lock(m_Mutex);
  if (m_CompanyName.isEmpty()) {
    // Filling in the default keeps ForceDefaults, so that the product name
    // does not depend on which name was asked for first. The program always
    // has a version resource (the generated one).
    m_CompanyName = Cut(m_ForceDefaults ? GetDeveloperName()
                                        : ProgramVersionInfo()->StringValue(QStringLiteral("CompanyName")));
  }
  return m_CompanyName;
}

void TQXAppIdentity::SetCompanyName(const QString &Name) {
  std::lock_guard lock(m_Mutex);
  m_CompanyName = Cut(Name);
  m_ForceDefaults = false;
}

void TQXAppIdentity::UseExplicitIdentity() {
  std::lock_guard lock(m_Mutex);
  m_ForceDefaults = false;
}

int TQXAppIdentity::ProductRow() {
  std::lock_guard lock(m_Mutex);
  const QString name = ProductName();
  // The row is cached together with the name it was found for, so a changed product name triggers
  // a new search.
  if (m_ProductRow < 0 || name != m_RowProductName) {
    m_RowProductName = name;
    m_ProductRow = 0;
    // Row 0 is the result when nothing matches, so the search starts at 1. Case is ignored:
    // "VORLAN" gives row 1, an unlisted name gives 0.
    for (int row = 1; row < int(std::size(ProductTable)); ++row)
      if (name.compare(QString::fromLatin1(ProductTable[row].Name), Qt::CaseInsensitive) == 0) {
        m_ProductRow = row;
        break;
      }
  }
  return m_ProductRow;
}

// --- the installed identity

namespace {

// Calls Read on the installed identity, or on one with the defaults.
template <class F> auto WithIdentity(F &&Read) {
  if (TQXAppIdentity *identity = QXService<TQXAppIdentity>())
    return Read(*identity);
  // Lives for this call only, so nothing it works out is kept.
  TQXAppIdentity defaults;
  return Read(defaults);
}

} // namespace

QString GetProductName() {
  return WithIdentity([](TQXAppIdentity &id) { return id.ProductName(); });
}

void SetProductName(const QString &Name, const TResourceString *TitleResource) {
  if (TQXAppIdentity *identity = QXService<TQXAppIdentity>())
    identity->SetProductName(Name, TitleResource);
}

QString GetApplicationTitle() {
  return WithIdentity([](TQXAppIdentity &id) { return id.ApplicationTitle(); });
}

QString GetCompanyName() {
  return WithIdentity([](TQXAppIdentity &id) { return id.CompanyName(); });
}

void SetCompanyName(const QString &Name) {
  if (TQXAppIdentity *identity = QXService<TQXAppIdentity>())
    identity->SetCompanyName(Name);
}

QString GetDeveloperName() {
  return QStringLiteral("Nordiv AG");
}

void UseExplicitIdentity() {
  if (TQXAppIdentity *identity = QXService<TQXAppIdentity>())
    identity->UseExplicitIdentity();
}

int GetProductRow() {
  return WithIdentity([](TQXAppIdentity &id) { return id.ProductRow(); });
}

QString GetProductAbbreviation(int Row) {
  // With two rows in the table, 1 gives "VRL", while -1 and 2 give an empty string.
  if (Row < 0 || Row >= int(std::size(ProductTable)))
    return QString();
  return QString::fromLatin1(ProductTable[Row].Abbreviation);
}
