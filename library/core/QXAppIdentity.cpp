#include "library/core/QXAppIdentity.h"

#include "library/core/QXVersionInfo.h"

#include <mutex>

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

struct TIdentity {
  std::recursive_mutex Mutex;
  QString ProductName;
  const TResourceString *TitleResource = nullptr;
  QString CompanyName;
  bool ForceDefaults = true;
  QString RowProductName; // the product name ProductRow was found for
  int ProductRow = -1;
};

TIdentity &Identity() {
  static TIdentity identity;
  return identity;
}

QString Cut(const QString &name) {
  return name.left(MaxNameLength);
}

} // namespace

QString GetProductName() {
  TIdentity &id = Identity();
  std::lock_guard lock(id.Mutex);
  if (id.ProductName.isEmpty()) {
    id.ProductName = Cut(id.ForceDefaults ? ProgramBaseName()
                                          : ProgramVersionInfo()->StringValue(QStringLiteral("ProductName")));
  }
  return id.ProductName;
}

void SetProductName(const QString &Name, const TResourceString *TitleResource) {
  TIdentity &id = Identity();
  std::lock_guard lock(id.Mutex);
  id.ProductName = Cut(Name);
  id.TitleResource = TitleResource;
  id.ForceDefaults = false;
}

QString GetApplicationTitle() {
  TIdentity &id = Identity();
  std::lock_guard lock(id.Mutex);
  if (id.TitleResource)
    return Cut(id.TitleResource->Load());
  return GetProductName();
}

QString GetCompanyName() {
  TIdentity &id = Identity();
  std::lock_guard lock(id.Mutex);
  if (id.CompanyName.isEmpty()) {
    // Filling in the default keeps ForceDefaults, so that the product name
    // does not depend on which name was asked for first. The program always
    // has a version resource (the generated one).
    id.CompanyName = Cut(id.ForceDefaults ? GetDeveloperName()
                                          : ProgramVersionInfo()->StringValue(QStringLiteral("CompanyName")));
  }
  return id.CompanyName;
}

void SetCompanyName(const QString &Name) {
  TIdentity &id = Identity();
  std::lock_guard lock(id.Mutex);
  id.CompanyName = Cut(Name);
  id.ForceDefaults = false;
}

QString GetDeveloperName() {
  return QStringLiteral("Nordiv AG");
}

void UseExplicitIdentity() {
  TIdentity &id = Identity();
  std::lock_guard lock(id.Mutex);
  id.ForceDefaults = false;
}

int GetProductRow() {
  TIdentity &id = Identity();
  std::lock_guard lock(id.Mutex);
  const QString name = GetProductName();
  if (id.ProductRow < 0 || name != id.RowProductName) {
    id.RowProductName = name;
    id.ProductRow = 0;
    for (int row = 1; row < int(std::size(ProductTable)); ++row)
      if (name.compare(QString::fromLatin1(ProductTable[row].Name), Qt::CaseInsensitive) == 0) {
        id.ProductRow = row;
        break;
      }
  }
  return id.ProductRow;
}

QString GetProductAbbreviation(int Row) {
  if (Row < 0 || Row >= int(std::size(ProductTable)))
    return QString();
  return QString::fromLatin1(ProductTable[Row].Abbreviation);
}
