#pragma once

// The date range of the reports: everything, or the days from .. to (the end
// day included).
#include "app/reports/DMReports.h"

#include <QDialog>

class QDateEdit;
class QRadioButton;

class TFReportRangeSelection : public QDialog {
  Q_OBJECT
public:
  explicit TFReportRangeSelection(QWidget *parent = nullptr);

  // Starts on "Alles" with the filter's dates; on closing the filter takes the
  // choice and the dates. The modal result.
  int Execute(TReportRangeFilter &Filter);

  // The steps of Execute, for tests: show the filter, then take the choice.
  void Load(const TReportRangeFilter &Filter);
  void Store(TReportRangeFilter &Filter) const;

  QRadioButton *AllButton() const { return m_All; }
  QRadioButton *RestrictedButton() const { return m_Restricted; }
  QDateEdit *FromEdit() const { return m_From; }
  QDateEdit *ToEdit() const { return m_To; }

private:
  // The date edits follow the choice.
  void RGRangeChanging();

  QRadioButton *m_All = nullptr;
  QRadioButton *m_Restricted = nullptr;
  QDateEdit *m_From = nullptr;
  QDateEdit *m_To = nullptr;
};
