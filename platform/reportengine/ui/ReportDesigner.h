#pragma once

// The report designer: the template's text in an editor beside a live
// preview with the report's current data, and a list of the data sets with
// their fields and of the functions with their help. The preview follows the
// text shortly after each change; a text that is no valid template keeps the
// last preview and shows the fault below the editor. Saving hands the text to
// the caller, who writes the file.
#include "platform/reportengine/ReportEngine.h"

#include <QDialog>
#include <QPrinter>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QTimer;
class QTreeWidget;

// Writes the template text to the file; raises EReportError when it cannot.
using TReportSaveFunction = std::function<void(const QString &fileName, const QByteArray &text)>;

class TReportDesigner : public QDialog {
  Q_OBJECT
public:
  // Edits the engine's loaded template. Closing without saving restores the
  // template the engine had.
  TReportDesigner(TReportEngine &engine, TReportSaveFunction save, QWidget *parent = nullptr);
  ~TReportDesigner() override;

  QString Text() const;
  void SetText(const QString &text);
  // The page count or the fault of the text as it stands.
  QString Status() const;
  bool Modified() const { return m_Modified; }
  // Reads the text into the engine and renews the preview now.
  void UpdatePreview();
  // Writes the text; false (with the fault in the status line) when it is no
  // valid template or cannot be written.
  bool Save();

  QPlainTextEdit *Editor() const { return m_Editor; }
  QPrintPreviewWidget *Preview() const { return m_Preview; }

protected:
  void closeEvent(QCloseEvent *event) override;
  void reject() override;

private:
  void FillHelp();
  bool ConfirmClose();
  void ShowStatus(const QString &text, bool fault);

  TReportEngine &m_Engine;
  TReportSaveFunction m_Save;
  QByteArray m_OriginalText;
  QString m_OriginalFile;
  bool m_Modified = false;
  QPrinter m_Printer;
  QPlainTextEdit *m_Editor = nullptr;
  QPrintPreviewWidget *m_Preview = nullptr;
  QLabel *m_Status = nullptr;
  QTreeWidget *m_Help = nullptr;
  QTimer *m_Timer = nullptr;
};
