#include "tests/support/ReportDoubles.h"

namespace qxtest {

QVariant TMemoryDataSet::FieldValue(const QString &field) const {
  if (Eof())
    return QVariant();
  for (qsizetype column = 0; column < m_Fields.size(); ++column)
    if (m_Fields[column].compare(field, Qt::CaseInsensitive) == 0)
      return m_Rows[m_Row].value(column);
  return QVariant();
}

QStringList TRecordingCanvas::TextsOf(int page) const {
  QStringList texts;
  for (const TDrawnText &text : Texts)
    if (page == 0 || text.Page == page)
      texts << text.Text;
  return texts;
}

const TDrawnText *TRecordingCanvas::Find(const QString &text) const {
  for (const TDrawnText &drawn : Texts)
    if (drawn.Text == text)
      return &drawn;
  return nullptr;
}

} // namespace qxtest
