#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qxtest {

namespace {

QString Run(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString PdfText(const QString &pdfFile) {
  return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
}

int PdfPageCount(const QString &pdfFile) {
  const QString info = Run(QStringLiteral("pdfinfo"), {pdfFile});
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QStringList PdfLines(const QString &pdfFile) {
  QStringList lines;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (QString line : PdfText(pdfFile).split(QLatin1Char('\n'))) {
    line = line.replace(blanks, QStringLiteral(" ")).trimmed();
    if (!line.isEmpty())
      lines << line;
  }
  return lines;
}

} // namespace qxtest
