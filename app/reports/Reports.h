#pragma once

// The report list: the reports of the report folder, of which the operator
// checks or selects some and runs them over a date range, on paper or as a
// preview. The frame named "FCAReports" (the card administration's page)
// reports only the value card selected there.
#include "app/reports/DMReports.h"

#include <QWidget>

#include <functional>

class QAction;
class QListWidget;

class TFReports : public QWidget {
  Q_OBJECT
public:
  TFReports(TDMR &Module, QWidget *parent = nullptr);

  // Asks for the date range; by default the dialog TFReportRangeSelection.
  std::function<int(TReportRangeFilter &)> SelectRange;

  // Lists every report file of the report folder that can be loaded.
  void Refresh();
  void APrintExecute();
  void APreviewExecute();

  QListWidget *CLRReports() const { return m_List; }
  QAction *APrint() const { return m_Print; }
  QAction *APreview() const { return m_Preview; }

private:
  void Run(bool Preview);

  TDMR &m_Module;
  QListWidget *m_List = nullptr;
  QAction *m_Print = nullptr;
  QAction *m_Preview = nullptr;
};
