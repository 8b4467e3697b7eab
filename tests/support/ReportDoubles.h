#pragma once

// Test doubles of the report engine: a data set of rows held in memory and a
// canvas that records what a report draws.
#include "platform/reportengine/ReportEngine.h"

#include <QFont>
#include <QVariantMap>

#include <vector>

namespace qxtest {

class TMemoryDataSet : public TReportDataSet {
public:
  TMemoryDataSet(QStringList fields, std::vector<QVariantList> rows)
      : m_Fields(std::move(fields)), m_Rows(std::move(rows)) {}

  int OpenCount = 0;

  void Open() override {
    ++OpenCount;
    m_Row = 0;
  }
  void Close() override { m_Row = m_Rows.size(); }
  bool Eof() const override { return m_Row >= m_Rows.size(); }
  void Next() override {
    if (m_Row < m_Rows.size())
      ++m_Row;
  }
  bool HasField(const QString &field) const override { return m_Fields.contains(field, Qt::CaseInsensitive); }
  QVariant FieldValue(const QString &field) const override;
  QStringList FieldNames() const override { return m_Fields; }

private:
  QStringList m_Fields;
  std::vector<QVariantList> m_Rows;
  size_t m_Row = 0;
};

// One drawn line of text, with its page and its box in millimetres.
struct TDrawnText {
  int Page = 0;
  QRectF Box;
  QString Text;
  QFont Font;
  TReportAlign Align = TReportAlign::Left;
};

struct TDrawnLine {
  int Page = 0;
  QLineF Line;
};

class TRecordingCanvas : public TReportCanvas {
public:
  std::vector<int> Pages;
  std::vector<TDrawnText> Texts;
  std::vector<TDrawnLine> Lines;
  std::vector<QRectF> Rects;

  void BeginPage(int page) override { Pages.push_back(page); }
  void DrawText(const QRectF &box, const QString &text, const QFont &font, TReportAlign align) override {
    Texts.push_back({Pages.empty() ? 0 : Pages.back(), box, text, font, align});
  }
  void DrawLine(const QLineF &line, double) override {
    Lines.push_back({Pages.empty() ? 0 : Pages.back(), line});
  }
  void DrawRect(const QRectF &rect, double) override { Rects.push_back(rect); }

  // The texts drawn, in order, optionally of one page only.
  QStringList TextsOf(int page = 0) const;
  // The first drawn text that equals `text`; nullptr when there is none.
  const TDrawnText *Find(const QString &text) const;
};

} // namespace qxtest
