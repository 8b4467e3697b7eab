#include "platform/reportengine/ReportEngine.h"

#include "platform/reportengine/ReportError.h"
#include "platform/reportengine/ReportTextLayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cmath>
#include <set>
#include <tuple>

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kTextPadding = 0.5; // left and right inside a text object
constexpr int kMaxEvaluationDepth = 32;

bool IsName(const QString &name, const char *builtIn) {
  return name.compare(QLatin1String(builtIn), Qt::CaseInsensitive) == 0;
}

// A running SUM or COUNT.
struct TAggregate {
  qint64 Units = 0; // SUM in 1/10000
  qint64 Count = 0;
};

// What the value of a text was made of.
enum TTextUse : unsigned { tuPage = 1, tuTotalPages = 2, tuRows = 4 };

// The lines of a text object where its band is placed, made once for
// measuring and drawing the band.
struct TTextLines {
  bool Known = false;
  QStringList Lines;
  unsigned Uses = 0; // TTextUse
  int Page = 0;      // the page they were made on
};
using TBandTexts = std::vector<TTextLines>; // by the object's index in its band

} // namespace

// The pages as the counting run laid them out: where each band went and the
// lines of its texts, so that drawing evaluates nothing again. A text that
// shows the page count is left to the drawing. When such a text also reads
// rows or stretches its band, nothing is kept: the drawing lays the report
// out anew.
struct TReportLayout {
  struct TPlacedBand {
    const TReportBand *Band;
    double Y;
    bool Stretch;
  };
  // The lines of one text object, joined by line feeds in the page's
  // characters; a negative length for a text made when drawn.
  struct TText {
    qsizetype Start;
    qsizetype Length;
  };
  struct TPage {
    std::vector<TPlacedBand> Bands;
    std::vector<TText> Texts; // of every text object of the bands, in order
    QString Chars;
  };
  std::vector<TPage> Pages;
  bool Replayable = true;

  void Record(const TReportObject &object, const TTextLines &text, bool stretch) {
    TPage &page = Pages.back();
    if (text.Uses & tuTotalPages) {
      if ((text.Uses & tuRows) || (stretch && object.Stretch)) {
        Replayable = false;
        Pages.clear();
        return;
      }
      page.Texts.push_back({page.Chars.size(), -1});
      return;
    }
    const qsizetype start = page.Chars.size();
    for (qsizetype i = 0; i < text.Lines.size(); ++i) {
      if (i > 0)
        page.Chars += QLatin1Char('\n');
      page.Chars += text.Lines[i];
    }
    page.Texts.push_back({start, page.Chars.size() - start});
  }

  static TTextLines Recorded(const TPage &page, const TText &text) {
    TTextLines lines;
    if (text.Length < 0)
      return lines;
    lines.Known = true;
    const QStringView chars = QStringView(page.Chars).mid(text.Start, text.Length);
    for (qsizetype from = 0;;) {
      const qsizetype end = chars.indexOf(QLatin1Char('\n'), from);
      lines.Lines << chars.mid(from, end < 0 ? -1 : end - from).toString();
      if (end < 0)
        return lines;
      from = end + 1;
    }
  }
};

// Paints the pages from..to (0: no limit) on a paged device.
class TPainterCanvas : public TReportCanvas {
public:
  TPainterCanvas(QPainter &painter, QPagedPaintDevice &device, int from, int to)
      : m_Painter(painter), m_Device(device), m_From(from), m_To(to),
        m_ScaleX(device.logicalDpiX() / kMillimetresPerInch),
        m_ScaleY(device.logicalDpiY() / kMillimetresPerInch) {}

  void BeginPage(int page) override {
    m_Shown = (m_From <= 0 || page >= m_From) && (m_To <= 0 || page <= m_To);
    if (!m_Shown)
      return;
    if (m_Pages++ > 0 && !m_Device.newPage())
      throw EReportError(
          QCoreApplication::translate("ReportEngine", "Die Seite %1 konnte nicht begonnen werden.")
              .arg(page));
  }

  void DrawText(const QRectF &box, const QString &text, const QFont &font, TReportAlign align) override {
    if (!m_Shown || text.isEmpty())
      return;
    if (&font != m_Font) {
      m_Painter.setFont(font);
      m_Font = &font;
      m_LineHeight = QFontMetricsF(font, &m_Device).height();
    }
    m_Painter.setPen(QPen(Qt::black));
    const int horizontal = align == TReportAlign::Right    ? Qt::AlignRight
                           : align == TReportAlign::Center ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
    // A box is a line high: rounding millimetres to the device must not make
    // it a hair lower than the line, or every text would be clipped (a clip
    // path and a saved state each in a PDF) where only a text wider than its
    // box needs it.
    QRectF rect = Rect(box);
    rect.setHeight(std::max(rect.height(), m_LineHeight));
    m_Painter.drawText(rect, horizontal | Qt::AlignTop | Qt::TextSingleLine, text);
  }

  void DrawLine(const QLineF &line, double width) override {
    if (!m_Shown)
      return;
    SetPen(width);
    m_Painter.drawLine(Point(line.p1()), Point(line.p2()));
  }

  void DrawRect(const QRectF &rect, double width) override {
    if (!m_Shown)
      return;
    SetPen(width);
    m_Painter.setBrush(Qt::NoBrush);
    m_Painter.drawRect(Rect(rect));
  }

private:
  void SetPen(double width) {
    QPen pen(Qt::black);
    pen.setWidthF(std::max(width * m_ScaleX, 1.0));
    pen.setCapStyle(Qt::FlatCap);
    m_Painter.setPen(pen);
  }
  QPointF Point(const QPointF &point) const { return QPointF(point.x() * m_ScaleX, point.y() * m_ScaleY); }
  QRectF Rect(const QRectF &rect) const { return QRectF(Point(rect.topLeft()), Point(rect.bottomRight())); }

  QPainter &m_Painter;
  QPagedPaintDevice &m_Device;
  const QFont *m_Font = nullptr; // the painter's font
  double m_LineHeight = 0;       // of that font on the device
  int m_From;
  int m_To;
  bool m_Shown = false;
  int m_Pages = 0;
  double m_ScaleX;
  double m_ScaleY;
};

// One layout of the report: counting pages without a canvas, drawing them on
// the canvas otherwise.
class TReportRun : public TReportScope, public TReportEvaluator {
public:
  // Draws on the canvas when given, else counts the pages and keeps them in
  // the layout when given.
  TReportRun(TReportEngine &engine, TReportCanvas *canvas, int totalPages, TReportLayout *layout = nullptr)
      : m_Engine(engine), m_Template(engine.m_Template), m_Canvas(canvas), m_TotalPages(totalPages),
        m_Layout(layout) {
    m_Area = m_Template.Page.PrintArea();
    m_Footer = m_Template.Band(TReportBandKind::PageFooter);
  }

  // Draws the pages of the layout, evaluating only the texts left to the drawing.
  void Replay(const TReportLayout &layout) {
    for (const TReportLayout::TPage &page : layout.Pages) {
      m_Canvas->BeginPage(++m_Page);
      auto text = page.Texts.begin();
      for (const TReportLayout::TPlacedBand &placed : page.Bands) {
        TBandTexts texts(placed.Band->Objects.size());
        for (size_t i = 0; i < texts.size(); ++i)
          if (placed.Band->Objects[i].Kind == TReportObject::okText)
            texts[i] = TReportLayout::Recorded(page, *text++);
        Draw(*placed.Band, placed.Y, texts, placed.Stretch);
      }
    }
  }

  int Run() {
    CollectAggregates();
    StartPage();
    for (const TReportBand &band : m_Template.Bands) {
      if (band.Kind == TReportBandKind::MasterData) {
        TReportDataSet &dataSet = RequireDataSet(band.DataSet);
        // A data set opened for an earlier reference runs from its first row;
        // one that an earlier band ran through starts again.
        if (!m_Iterated.insert(&dataSet).second)
          dataSet.Open();
        for (; !dataSet.Eof(); dataSet.Next()) {
          Accumulate();
          Place(band);
        }
      } else if (band.Kind == TReportBandKind::Summary) {
        Place(band);
      }
    }
    EndPage();
    for (TReportDataSet *dataSet : m_Opened)
      dataSet->Close();
    return m_Page;
  }

  // TReportScope
  QVariant FieldValue(const QString &dataSet, const QString &field) override {
    m_Uses |= tuRows;
    TReportDataSet &set = RequireDataSet(dataSet);
    if (!set.HasField(field))
      throw EReportError(
          QCoreApplication::translate("ReportEngine", "Das Feld \"%1\" gibt es in der Datenquelle %2 nicht.")
              .arg(field, dataSet));
    return set.FieldValue(field);
  }

  QVariant NameValue(const QString &name) override {
    if (IsName(name, "PAGE#")) {
      m_Uses |= tuPage;
      return m_Page;
    }
    if (IsName(name, "TOTALPAGES")) {
      m_Uses |= tuTotalPages;
      return m_TotalPages;
    }
    if (IsName(name, "DATE"))
      return ReportDateTime(m_Engine.m_PreparedAt.date());
    if (IsName(name, "TIME"))
      return ReportDateTime(m_Engine.m_PreparedAt.date(), m_Engine.m_PreparedAt.time());
    QVariant value;
    if (m_Engine.OnGetValue && m_Engine.OnGetValue(name, value, *this))
      return value;
    static const std::vector<std::shared_ptr<const TReportNode>> noNodes;
    static const QStringList noTexts;
    if (m_Engine.OnUserFunction &&
        m_Engine.OnUserFunction(name, TReportArguments(noNodes, noTexts, *this, nullptr), value))
      return value;
    throw EReportError(
        QCoreApplication::translate("ReportEngine", "Die Variable %1 ist nicht bekannt.").arg(name));
  }

  QVariant CallFunction(const QString &name, const TReportArguments &arguments) override {
    const TReportFormatSettings &settings = FormatSettings();
    if (IsName(name, "FORMATFLOAT")) {
      RequireArguments(name, arguments, 2);
      return FormatReportFloat(ReportToText(arguments.Value(0), settings),
                               ReportToNumber(arguments.Value(1), settings), settings);
    }
    if (IsName(name, "FORMATDATETIME")) {
      RequireArguments(name, arguments, 2);
      return FormatReportDateTime(ReportToText(arguments.Value(0), settings),
                                  ReportToDateTime(arguments.Value(1)));
    }
    if (IsName(name, "IIF")) {
      RequireArguments(name, arguments, 3);
      return ReportToBool(arguments.Value(0), settings) ? arguments.Value(1) : arguments.Value(2);
    }
    if (IsName(name, "SUM")) {
      m_Uses |= tuRows;
      RequireArguments(name, arguments, 1);
      return double(m_Aggregates[arguments.Call()].Units) / 10000.0;
    }
    if (IsName(name, "COUNT")) {
      m_Uses |= tuRows;
      RequireArguments(name, arguments, 0);
      return m_Aggregates[arguments.Call()].Count;
    }
    for (const auto &library : m_Engine.m_Libraries) {
      const std::vector<TReportFunctionInfo> &functions = library->Functions();
      for (size_t i = 0; i < functions.size(); ++i)
        if (functions[i].Name.compare(name, Qt::CaseInsensitive) == 0)
          return library->EvaluateFunction(int(i), arguments);
    }
    QVariant value;
    if (m_Engine.OnUserFunction && m_Engine.OnUserFunction(name, arguments, value))
      return value;
    throw EReportError(
        QCoreApplication::translate("ReportEngine", "Die Funktion %1 ist nicht bekannt.").arg(name));
  }

  const TReportFormatSettings &FormatSettings() const override { return m_Engine.m_FormatSettings; }

  // TReportEvaluator
  QVariant Evaluate(const QString &text) override {
    if (m_Depth >= kMaxEvaluationDepth)
      throw EReportError(
          QCoreApplication::translate("ReportEngine", "Der Ausdruck '%1' verweist zu tief auf sich selbst.")
              .arg(text));
    auto it = m_Parsed.find(text);
    if (it == m_Parsed.end())
      it = m_Parsed.emplace(text, TReportExpression::Parse(text)).first;
    ++m_Depth;
    try {
      QVariant value = it->second.Evaluate(*this);
      --m_Depth;
      return value;
    } catch (...) {
      --m_Depth;
      throw;
    }
  }

private:
  static void RequireArguments(const QString &name, const TReportArguments &arguments, int count) {
    if (arguments.Count() != count)
      throw EReportError(QCoreApplication::translate("ReportEngine", "Die Funktion %1 braucht %2 Argumente.")
                             .arg(name.toUpper())
                             .arg(count));
  }

  // The data set, opened on its first row at its first use in this run.
  TReportDataSet &RequireDataSet(const QString &name) {
    if (TReportDataSet *resolved = m_Resolved.value(name))
      return *resolved;
    const std::shared_ptr<TReportDataSet> dataSet = m_Engine.DataSet(name);
    if (!dataSet)
      throw EReportError(
          QCoreApplication::translate("ReportEngine", "Die Datenquelle %1 ist nicht bekannt.").arg(name));
    if (m_Opened.insert(dataSet.get()).second)
      dataSet->Open();
    m_Resolved.insert(name, dataSet.get());
    return *dataSet;
  }

  void CollectAggregates() {
    for (const TReportBand &band : m_Template.Bands)
      for (const TReportObject &object : band.Objects)
        for (const TReportExpression &expression : object.Content.Expressions())
          if (expression.Calls(QStringLiteral("SUM")) || expression.Calls(QStringLiteral("COUNT")))
            m_AggregateExpressions.push_back(&expression);
  }

  // Adds the current master row to every SUM and COUNT.
  void Accumulate() {
    for (const TReportExpression *expression : m_AggregateExpressions) {
      expression->VisitCalls(QStringLiteral("SUM"), *this, [&](const TReportArguments &arguments) {
        if (arguments.Count() == 1)
          m_Aggregates[arguments.Call()].Units +=
              std::llround(ReportToNumber(arguments.Value(0), FormatSettings()) * 10000.0);
      });
      expression->VisitCalls(QStringLiteral("COUNT"), *this, [&](const TReportArguments &arguments) {
        ++m_Aggregates[arguments.Call()].Count;
      });
    }
  }

  void StartPage() {
    ++m_Page;
    if (m_Canvas)
      m_Canvas->BeginPage(m_Page);
    if (Recording())
      m_Layout->Pages.emplace_back();
    m_Y = m_Area.top();
    if (m_Page == 1)
      if (const TReportBand *title = m_Template.Band(TReportBandKind::Title))
        m_Y += Draw(*title, m_Y);
    if (const TReportBand *header = m_Template.Band(TReportBandKind::PageHeader))
      m_Y += Draw(*header, m_Y);
    m_BodyTop = m_Y;
  }

  void EndPage() {
    if (m_Footer)
      Draw(*m_Footer, m_Area.bottom() - m_Footer->Height, false);
  }

  // Places a body band on the page, starting a new page when it does not fit
  // (a band taller than an empty page is placed anyway).
  void Place(const TReportBand &band) {
    const double bottom = m_Area.bottom() - (m_Footer ? m_Footer->Height : 0);
    TBandTexts texts(band.Objects.size());
    const double height = Measure(band, texts);
    if (m_Y + height > bottom + 1e-6 && m_Y > m_BodyTop) {
      EndPage();
      StartPage();
    }
    Draw(band, m_Y, texts);
    m_Y += height;
  }

  bool Recording() const { return m_Layout && m_Layout->Replayable; }

  // The object's font, made once per run and shared by the objects that
  // have the same, so that a canvas sets a font only where it changes.
  const TReportFontMetrics &Font(const TReportObject &object) {
    auto it = m_ObjectFonts.find(&object);
    if (it == m_ObjectFonts.end()) {
      const TReportFont &font = object.Font;
      auto shared = m_Fonts.try_emplace(std::make_tuple(font.Family, font.Size, font.Bold, font.Italic));
      if (shared.second)
        shared.first->second = ReportFontMetrics(font);
      it = m_ObjectFonts.emplace(&object, &shared.first->second).first;
    }
    return *it->second;
  }

  // The lines of a text object of the band; made again on another page when
  // they show the page number.
  const QStringList &Lines(const TReportObject &object, TTextLines &text) {
    if (text.Known && !(text.Page != m_Page && (text.Uses & tuPage)))
      return text.Lines;
    const unsigned uses = m_Uses;
    m_Uses = 0;
    text.Lines = LayoutReportText(object.Content.Evaluate(*this), Font(object),
                                  object.Rect.width() - 2 * kTextPadding, object.WordWrap);
    text.Uses = m_Uses;
    text.Page = m_Page;
    text.Known = true;
    m_Uses |= uses;
    return text.Lines;
  }

  double Measure(const TReportBand &band, TBandTexts &texts, bool stretch = true) {
    double height = band.Height;
    if (!stretch)
      return height;
    for (size_t i = 0; i < band.Objects.size(); ++i) {
      const TReportObject &object = band.Objects[i];
      if (object.Kind == TReportObject::okText && object.Stretch)
        height = std::max(height, object.Rect.top() + std::max(object.Rect.height(),
                                                               Font(object).LineHeight *
                                                                   double(Lines(object, texts[i]).size())));
    }
    return height;
  }

  double Draw(const TReportBand &band, double y, bool stretch = true) {
    TBandTexts texts(band.Objects.size());
    return Draw(band, y, texts, stretch);
  }

  // Draws the band at y and answers its height. Without a canvas its texts
  // are only evaluated, so that a fault shows before anything is drawn, and
  // kept in the layout.
  double Draw(const TReportBand &band, double y, TBandTexts &texts, bool stretch = true) {
    const double height = Measure(band, texts, stretch);
    if (Recording())
      m_Layout->Pages.back().Bands.push_back({&band, y, stretch});
    for (size_t i = 0; i < band.Objects.size(); ++i) {
      const TReportObject &object = band.Objects[i];
      if (object.Kind == TReportObject::okText) {
        const QStringList &lines = Lines(object, texts[i]);
        if (Recording())
          m_Layout->Record(object, texts[i], stretch);
        if (m_Canvas)
          DrawText(object, lines, y,
                   stretch && object.Stretch ? std::max(object.Rect.height(), height - object.Rect.top())
                                             : object.Rect.height());
      } else if (!m_Canvas) {
        continue;
      } else if (object.Kind == TReportObject::okLine) {
        m_Canvas->DrawLine(object.Line.translated(m_Area.left(), y), object.LineWidth);
      } else {
        DrawFrame(object.Rect.translated(m_Area.left(), y), object.FrameSides, object.LineWidth);
      }
    }
    return height;
  }

  void DrawText(const TReportObject &object, const QStringList &lines, double y, double height) {
    const TReportFontMetrics &font = Font(object);
    const QRectF rect(m_Area.left() + object.Rect.left(), y + object.Rect.top(), object.Rect.width(), height);
    // Only whole lines that fit are drawn; the first line always.
    const qsizetype count = std::max<qsizetype>(
        1, std::min(lines.size(), qsizetype(std::floor(height / font.LineHeight + 1e-6))));
    const double textHeight = font.LineHeight * double(count);
    double top = rect.top();
    if (object.VAlign == TReportVAlign::Center)
      top += (height - textHeight) / 2;
    else if (object.VAlign == TReportVAlign::Bottom)
      top += height - textHeight;
    for (qsizetype i = 0; i < count && i < lines.size(); ++i)
      m_Canvas->DrawText(QRectF(rect.left() + kTextPadding, top + double(i) * font.LineHeight,
                                rect.width() - 2 * kTextPadding, font.LineHeight),
                         lines[i], font.Font, object.Align);
    if (object.FrameSides)
      DrawFrame(rect, object.FrameSides, object.LineWidth);
  }

  void DrawFrame(const QRectF &rect, unsigned sides, double lineWidth) {
    if (sides == fsAll) {
      m_Canvas->DrawRect(rect, lineWidth);
      return;
    }
    if (sides & fsLeft)
      m_Canvas->DrawLine(QLineF(rect.topLeft(), rect.bottomLeft()), lineWidth);
    if (sides & fsTop)
      m_Canvas->DrawLine(QLineF(rect.topLeft(), rect.topRight()), lineWidth);
    if (sides & fsRight)
      m_Canvas->DrawLine(QLineF(rect.topRight(), rect.bottomRight()), lineWidth);
    if (sides & fsBottom)
      m_Canvas->DrawLine(QLineF(rect.bottomLeft(), rect.bottomRight()), lineWidth);
  }

  TReportEngine &m_Engine;
  const TReportTemplate &m_Template;
  TReportCanvas *m_Canvas;
  int m_TotalPages;
  TReportLayout *m_Layout;
  QRectF m_Area;
  const TReportBand *m_Footer = nullptr;
  int m_Page = 0;
  double m_Y = 0;
  double m_BodyTop = 0;
  std::vector<const TReportExpression *> m_AggregateExpressions;
  std::map<const void *, TAggregate> m_Aggregates;
  std::map<QString, TReportExpression> m_Parsed;
  std::map<std::tuple<QString, double, bool, bool>, TReportFontMetrics> m_Fonts;
  std::map<const TReportObject *, const TReportFontMetrics *> m_ObjectFonts;
  QHash<QString, TReportDataSet *> m_Resolved; // data sets by their name as written
  std::set<TReportDataSet *> m_Opened;
  std::set<TReportDataSet *> m_Iterated;
  int m_Depth = 0;
  unsigned m_Uses = 0; // TTextUse of the text being evaluated
};

TReportEngine::TReportEngine() = default;
TReportEngine::~TReportEngine() = default;

void TReportEngine::LoadFromText(const QByteArray &text, const QString &fileName) {
  m_Template = ParseReportTemplate(text);
  m_Text = text;
  m_FileName = fileName;
  m_Loaded = true;
  Unprepare();
  m_PageCount = 0;
}

void TReportEngine::Unprepare() {
  m_Prepared = false;
  m_Layout.reset();
}

void TReportEngine::SetFormatSettings(const TReportFormatSettings &settings) {
  m_FormatSettings = settings;
  Unprepare();
}

void TReportEngine::LoadFromFile(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EReportError(
        QCoreApplication::translate("ReportEngine", "Die Berichtsdatei %1 kann nicht gelesen werden: %2")
            .arg(fileName, file.errorString()));
  LoadFromText(file.readAll(), fileName);
}

void TReportEngine::SetDataSet(const QString &name, std::shared_ptr<TReportDataSet> dataSet) {
  if (dataSet)
    m_DataSets[name.toLower()] = {name, std::move(dataSet)};
  else
    m_DataSets.erase(name.toLower());
  Unprepare();
}

QStringList TReportEngine::FieldsNamed(const QString &dataSet) const {
  static const QRegularExpression field(QStringLiteral(R"re(([A-Za-z_][\w.]*)\s*\.\s*"([^"]*)")re"));
  QString text = QString::fromUtf8(m_Text);
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  QStringList fields;
  for (const QRegularExpressionMatch &match : field.globalMatch(text))
    if (match.captured(1).compare(dataSet, Qt::CaseInsensitive) == 0 &&
        !fields.contains(match.captured(2), Qt::CaseInsensitive))
      fields << match.captured(2);
  return fields;
}

std::shared_ptr<TReportDataSet> TReportEngine::DataSet(const QString &name) const {
  const auto it = m_DataSets.find(name.toLower());
  return it == m_DataSets.end() ? nullptr : it->second.second;
}

QStringList TReportEngine::DataSetNames() const {
  QStringList names;
  for (const auto &[key, entry] : m_DataSets)
    names << entry.first;
  return names;
}

void TReportEngine::AddFunctionLibrary(std::shared_ptr<TReportFunctionLibrary> library) {
  m_Libraries.push_back(std::move(library));
}

void TReportEngine::RequireLoaded() const {
  if (!m_Loaded)
    throw EReportError(QCoreApplication::translate("ReportEngine", "Es ist kein Bericht geladen."));
}

int TReportEngine::Prepare() {
  RequireLoaded();
  Unprepare();
  m_PreparedAt = QDateTime::currentDateTime();
  auto layout = std::make_unique<TReportLayout>();
  m_PageCount = TReportRun(*this, nullptr, 0, layout.get()).Run();
  if (layout->Replayable)
    m_Layout = std::move(layout);
  m_Prepared = true;
  return m_PageCount;
}

QPageLayout TReportEngine::PageLayout() const {
  QPageLayout layout(QPageSize(m_Template.Page.PaperSize, QPageSize::Millimeter),
                     m_Template.Page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                     QPageLayout::Millimeter);
  layout.setMode(QPageLayout::FullPageMode);
  return layout;
}

void TReportEngine::Render(TReportCanvas &canvas) {
  if (!m_Prepared)
    Prepare();
  if (m_Layout)
    TReportRun(*this, &canvas, m_PageCount).Replay(*m_Layout);
  else
    TReportRun(*this, &canvas, m_PageCount).Run();
}

void TReportEngine::Print(QPagedPaintDevice &device, int fromPage, int toPage) {
  if (!m_Prepared)
    Prepare();
  device.setPageLayout(PageLayout());
  QPainter painter;
  if (!painter.begin(&device))
    throw EReportError(QCoreApplication::translate(
                           "ReportEngine", "Die Ausgabe des Berichts %1 konnte nicht begonnen werden.")
                           .arg(m_Template.Name));
  try {
    TPainterCanvas canvas(painter, device, fromPage, toPage);
    Render(canvas);
  } catch (...) {
    painter.end();
    throw;
  }
  if (!painter.end())
    throw EReportError(
        QCoreApplication::translate("ReportEngine", "Die Ausgabe des Berichts %1 ist fehlgeschlagen.")
            .arg(m_Template.Name));
}

void TReportEngine::ExportToPdf(const QString &fileName) {
  RequireLoaded();
  QPdfWriter writer(fileName);
  writer.setTitle(m_Template.Name);
  writer.setCreator(QCoreApplication::applicationName());
  Print(writer);
}
