#pragma once

// The installation's settings that live in the data database (table Settings)
// and the operator's company record (table OperatorData), held in one
// process-wide object.
#include "app/database/CodeTables.h"
#include "cards/model/QXCardDefs.h"
#include "library/core/QXClasses.h"
#include "library/core/QXCurrency.h"

#include <array>

// The operator's company record.
class TOperatorData {
public:
  // The example record a new database starts with.
  TOperatorData();

  const QString &Company() const { return m_Company; }
  void SetCompany(const QString &value) { m_Company = value; }
  // The contact person.
  const QString &Name() const { return m_Name; }
  void SetName(const QString &value) { m_Name = value; }
  const QString &Street() const { return m_Street; }
  void SetStreet(const QString &value) { m_Street = value; }
  const QString &ZIPCode() const { return m_ZIPCode; }
  void SetZIPCode(const QString &value) { m_ZIPCode = value; }
  const QString &City() const { return m_City; }
  void SetCity(const QString &value) { m_City = value; }
  const QString &Phone() const { return m_Phone; }
  void SetPhone(const QString &value) { m_Phone = value; }
  const QString &Fax() const { return m_Fax; }
  void SetFax(const QString &value) { m_Fax = value; }
  const QString &Mobile() const { return m_Mobile; }
  void SetMobile(const QString &value) { m_Mobile = value; }
  const QString &Email() const { return m_Email; }
  void SetEmail(const QString &value) { m_Email = value; }
  // E.g. a VAT number; CompanyIDDescr is its label ("MWSt-Nr.").
  const QString &CompanyID() const { return m_CompanyID; }
  void SetCompanyID(const QString &value) { m_CompanyID = value; }
  // The VAT rate in percent.
  float VAT() const { return m_VAT; }
  void SetVAT(float value) { m_VAT = value; }
  const QString &CompanyIDDescr() const { return m_CompanyIDDescr; }
  void SetCompanyIDDescr(const QString &value) { m_CompanyIDDescr = value; }

  // The installation's operator number, 0 = none (column OperatorNo).
  quint16 GetOperatorNo() const { return m_OperatorNo; }
  void SetOperatorNo(quint16 value) { m_OperatorNo = value; }

private:
  QString m_Company, m_Name, m_Street, m_ZIPCode, m_City, m_Phone, m_Fax, m_Mobile, m_Email, m_CompanyID,
      m_CompanyIDDescr;
  float m_VAT = 0;
  quint16 m_OperatorNo = 0;
};

// The predefined load amounts: entries 0 to 10, of which 0 to 9 are stored and
// used.
class TPredefinedCardValues {
public:
  static constexpr int Count = 11;

  // The amount; 0 for an index outside the list.
  Currency GetValue(int index) const;
  // Stores the amount; an index outside the list is ignored.
  void SetValue(int index, Currency amount);

private:
  std::array<Currency, Count> m_Values{};
};

struct TReportSettings {
  bool PrintHeader = true;
  int ReceiptCount = 2; // copies of a receipt
};

class TGlobalSettings : public TQXObject {
  QX_DECLARE_CLASS(TGlobalSettings, TQXObject)
public:
  // The defaults of a new database.
  TGlobalSettings();

  // The money unit shown after amounts.
  const QString &CardUnit() const { return m_CardUnit; }
  void SetCardUnit(const QString &value) { m_CardUnit = value; }
  // The word for the card value.
  const QString &CardValueDescription() const { return m_CardValueDescription; }
  void SetCardValueDescription(const QString &value) { m_CardValueDescription = value; }
  // Decimals of amounts in the user interface.
  int CardDecimals() const { return m_CardDecimals; }
  void SetCardDecimals(int value) { m_CardDecimals = value; }
  // Decimals of the number format: the German conventions the program uses
  // whatever the process locale.
  int Decimals() const { return 2; }

  const TPredefinedCardValues &PredefinedCardValues() const { return m_PredefinedCardValues; }
  TPredefinedCardValues &PredefinedCardValues() { return m_PredefinedCardValues; }

  TSecurityMode SecurityMode() const { return m_SecurityMode; }
  void SetSecurityMode(TSecurityMode value) { m_SecurityMode = value; }
  // Milliseconds; 0 = off.
  int AutoLogoffTime() const { return m_AutoLogoffTime; }
  void SetAutoLogoffTime(int value) { m_AutoLogoffTime = value; }
  bool AutoLogoff() const { return m_AutoLogoffTime > 0; }

  const TOperatorData &Operator() const { return m_Operator; }
  TOperatorData &Operator() { return m_Operator; }
  const TReportSettings &ReportSettings() const { return m_ReportSettings; }
  TReportSettings &ReportSettings() { return m_ReportSettings; }

  // The card key-set user of the installation. An installation setting that the
  // tables do not hold: the application's settings fill it.
  TQXCardUser User() const { return m_User; }
  TQXCardUserRaw UserRaw() const { return CardUserCode(m_User); }
  void SetUser(TQXCardUser value) { m_User = value; }

private:
  QString m_CardUnit;
  QString m_CardValueDescription;
  int m_CardDecimals = 2;
  TPredefinedCardValues m_PredefinedCardValues;
  TSecurityMode m_SecurityMode = TSecurityMode::smNone;
  int m_AutoLogoffTime = 0;
  TOperatorData m_Operator;
  TReportSettings m_ReportSettings;
  TQXCardUser m_User = TQXCardUser::uUnknown;
};

// The program's settings, which the application's root holds; installing them
// is the root's (or a test's) work, asking without them is a logic error.
TGlobalSettings &GlobalSettings();

// The words the options offer for the card unit, the card-value word and the
// company-ID label, in the current language. The database keeps a chosen word
// in German; the program shows it in the current language and takes a shown
// translation back as the German word. A word the operator typed stays as it is.
QStringList CardUnitChoices();
QStringList CardValueDescriptionChoices();
QStringList CompanyIDDescrChoices();
QString ShownSettingWord(const QString &stored);
QString StoredSettingWord(const QString &shown);
