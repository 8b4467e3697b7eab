// Application identity, product table and version texts.
#include "library/core/QXAppIdentity.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLibraryServices.h"
#include "library/core/QXVersionInfo.h"

#include "QXVersionResource.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

QX_RESOURCESTRING(STestTitle, nullptr, "Vorlan Kartenbüro");

// With nothing set, the product is named after the program file, so the literal below has to
// follow if the test program is renamed. The title in turn falls back to the product name.
TEST(Identity, DefaultsNameTheProgramFileAndTheDeveloper) {
  EXPECT_EQ(GetProductName(), ProgramBaseName());
  EXPECT_EQ(GetProductName(), QStringLiteral("tests_library_core"));
  EXPECT_EQ(GetApplicationTitle(), GetProductName());
  EXPECT_EQ(GetCompanyName(), QStringLiteral("Nordiv AG"));
  EXPECT_EQ(GetDeveloperName(), QStringLiteral("Nordiv AG"));
}

// Asks for the company before the product, the reverse of the test above: the first question must
// not settle the other name differently.
TEST(Identity, TheDefaultProductDoesNotDependOnWhichNameIsAskedFirst) {
  EXPECT_EQ(GetCompanyName(), QStringLiteral("Nordiv AG"));
  EXPECT_EQ(GetProductName(), ProgramBaseName());
}

TEST(Identity, ExplicitIdentityAsTheApplicationSetsIt) {
  UseExplicitIdentity();
  SetCompanyName(QStringLiteral("MALTOREN AG"));
  // The second argument supplies the application title, which then differs from the product name.
  SetProductName(QStringLiteral("Vorlan"), &STestTitle);
  EXPECT_EQ(GetProductName(), QStringLiteral("Vorlan"));
  EXPECT_EQ(GetApplicationTitle(), QStringLiteral("Vorlan Kartenbüro"));
  EXPECT_EQ(GetCompanyName(), QStringLiteral("MALTOREN AG"));
  EXPECT_EQ(GetDeveloperName(), QStringLiteral("Nordiv AG"));
  EXPECT_EQ(GetProductRow(), 1);
  EXPECT_EQ(GetProductAbbreviation(GetProductRow()), QStringLiteral("VRL"));
}

// After UseExplicitIdentity, names that were never set are taken from the version resource and no
// longer from the program file and the developer.
TEST(Identity, WithoutDefaultsNamesComeFromTheVersionResource) {
  UseExplicitIdentity();
  EXPECT_EQ(GetProductName(), QStringLiteral(QX_VERSION_PRODUCT_NAME));
  EXPECT_EQ(GetCompanyName(), QStringLiteral(QX_VERSION_COMPANY_NAME));
}

TEST(Identity, ProductNameIsCachedOnceAsked) {
  // This first question fixes the name. Without it, the switch on the next line would lead to the
  // name in the version resource, as in the test above.
  const QString first = GetProductName();
  UseExplicitIdentity();
  EXPECT_EQ(GetProductName(), first);
}

TEST(Identity, NamesAreCutTo255Characters) {
  // Two lengths are tried: 300 is well beyond the limit, 256 is the first that no longer fits.
  SetProductName(QString(300, QLatin1Char('p')));
  SetCompanyName(QString(256, QLatin1Char('c')));
  EXPECT_EQ(GetProductName().size(), 255);
  EXPECT_EQ(GetCompanyName().size(), 255);
}

TEST(Identity, EachLibraryServicesHaveTheirOwnAndWithoutThemTheDefaultsAnswer) {
  SetProductName(QStringLiteral("Vorlan"));
  {
    // While this object lives, names are set and read in its own set, which starts from the
    // defaults. At the end of the block the outer set answers again, with "Vorlan" untouched by
    // "Innen".
    const TQXLibraryServices services;
    EXPECT_EQ(GetProductName(), ProgramBaseName());
    SetProductName(QStringLiteral("Innen"));
    EXPECT_EQ(GetProductName(), QStringLiteral("Innen"));
  }
  EXPECT_EQ(GetProductName(), QStringLiteral("Vorlan"));
  qxtest::EndLibraryServices();
  // Without any library services there is nowhere to keep a name, so setting one has no effect and
  // the defaults answer.
  SetProductName(QStringLiteral("Vorlan"));
  EXPECT_EQ(GetProductName(), ProgramBaseName());
  EXPECT_EQ(GetCompanyName(), QStringLiteral("Nordiv AG"));
}

// The row is looked up from the current product name, so it changes with each SetProductName. Row
// 0 stands for an unknown product; it has an empty abbreviation, as do rows outside the table such
// as -1 and 1000.
TEST(Identity, ProductRowIgnoresCaseAndFollowsARenamedProduct) {
  SetProductName(QStringLiteral("Unbekannt"));
  EXPECT_EQ(GetProductRow(), 0);
  EXPECT_EQ(GetProductAbbreviation(GetProductRow()), QString());
  SetProductName(QStringLiteral("VORLAN"));
  EXPECT_EQ(GetProductRow(), 1);
  EXPECT_EQ(GetProductAbbreviation(-1), QString());
  EXPECT_EQ(GetProductAbbreviation(1000), QString());
}

struct TVersionTextCase {
  const char *FileVersion;
  quint32 FileFlags;
  const char *Expected;
};

class VersionText : public testing::TestWithParam<TVersionTextCase> {};

// Builds a version resource by hand. The string has to be stored under a translation that is also
// in the list; the number holds the code page in its high word and the language in its low word.
TEST_P(VersionText, FromFileVersionAndFlags) {
  const TVersionTextCase &c = GetParam();
  TQXVersionInfo info;
  info.Translations.append(0x04E40407);
  info.SetString(0x04E40407, QStringLiteral("FileVersion"), QString::fromLatin1(c.FileVersion));
  info.Fixed.FileFlags = c.FileFlags;
  EXPECT_EQ(GetVersionText(&info), QString::fromUtf8(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionText,
    testing::Values(
        TVersionTextCase{"2.1.0.7", 0, "2.1.0"}, TVersionTextCase{"2.1.0.7", VS_FF_PRERELEASE, "2.1.0 - RC7"},
        TVersionTextCase{"2.1.0.7", VS_FF_SPECIALBUILD | VS_FF_DEBUG | VS_FF_PRERELEASE,
                         "2.1.0 - Debug, RC7, Special"},
        TVersionTextCase{"1.2.3.4", 0x3F, "1.2.3 - Debug, InfoInferred, Patched, RC4, Private, Special"},
        TVersionTextCase{"1.2.3.4", 0x40, "1.2.3"}, TVersionTextCase{"5", VS_FF_PRERELEASE, "5.. - RC"}));

TEST(ProgramVersionText, OfTheRunningProgramComesFromTheGeneratedHeader) {
  QString expected = Format("%d.%d.%d", {QX_VERSION_MAJOR, QX_VERSION_MINOR, QX_VERSION_PATCH});
  // Only the debug flag is reckoned with here; a header generated with further flags would need
  // them added to the expected text.
  if (QX_VERSION_FILE_FLAGS & VS_FF_DEBUG)
    expected += QStringLiteral(" - Debug");
  EXPECT_EQ(GetVersionText(), expected);
  EXPECT_EQ(GetVersionText(ProgramVersionInfo()), expected);
}

TEST(VersionInfo, StringsAreAddressedPerTranslation) {
  // The path puts the language before the code page, so the two words of 0x04E40407 change places
  // and give 040704E4.
  EXPECT_EQ(TQXVersionInfo::StringSubBlock(0x04E40407, QStringLiteral("ProductName")),
            QStringLiteral("\\StringFileInfo\\040704E4\\ProductName"));
  const TQXVersionInfo *info = ProgramVersionInfo();
  EXPECT_EQ(info->QueryString(QStringLiteral("\\StringFileInfo\\040704E4\\OriginalFilename")),
            QStringLiteral(QX_VERSION_ORIGINAL_FILENAME));
  // A string asked for under an absent translation comes back as no value, while StringValue on an
  // empty resource gives an empty string.
  EXPECT_FALSE(info->QueryString(QStringLiteral("\\StringFileInfo\\040904B0\\ProductName")).has_value());
  EXPECT_EQ(TQXVersionInfo().StringValue(QStringLiteral("ProductName")), QString());
}

} // namespace
