/*
 * Reads a report template from XML in a single forward pass and checks it on the way, so the
 * caller gets a complete TReportTemplate or an EReportError. Read handles the root element and
 * hands page, font and band elements to their own methods, and ReadBand collects the objects of a
 * band. They all share one stream reader: a method begins on the start tag of its element, takes
 * the attributes before moving on, and must leave the reader on the matching end tag. The template
 * under construction is shared too, as later elements take defaults from it and are checked
 * against it.
 */
#include "platform/reportengine/ReportTemplate.h"

#include "platform/reportengine/ReportError.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <map>
#include <set>

namespace {

// Width and height are in millimetres for upright paper; landscape is a separate flag of the page
// setup.
struct TPaper {
  const char *Name;
  double Width;
  double Height;
};

// clang-format off
constexpr TPaper kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"A6", 105, 148},
    {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};
// clang-format on

class TTemplateReader {
public:
  explicit TTemplateReader(const QByteArray &text) : m_Xml(text) {}

  TReportTemplate Read() {
    if (!NextElement() || m_Xml.name() != QLatin1String("report"))
      Fail(QCoreApplication::translate("ReportEngine", "Das Element <report> fehlt."));
    Attributes({"name", "copies", "collate"});
    m_Template.Name = Text("name");
    if (m_Template.Name.trimmed().isEmpty())
      Fail(QCoreApplication::translate("ReportEngine", "Der Bericht hat keinen Namen (Attribut name)."));
    // The conversion to int drops a fraction, so 2.5 copies become 2.
    m_Template.Copies = int(Number("copies", 1, 1, 99));
    m_Template.Collate = Flag("collate", true);
    bool pageSeen = false, fontSeen = false;
    // Page and font may each appear once, in either order, but only before the first band. Text
    // objects copy the report font while they are read, so a font that came later would not reach
    // the earlier ones. A repeated or late element ends in FailElement.
    while (NextElement()) {
      // This view points into the reader and is valid only until it advances, so the comparisons
      // come before any call that reads on.
      const QStringView name = m_Xml.name();
      if (name == QLatin1String("page") && !pageSeen && m_Template.Bands.empty()) {
        ReadPage();
        pageSeen = true;
      } else if (name == QLatin1String("font") && !fontSeen && m_Template.Bands.empty()) {
        m_Template.Font = ReadFont(m_Template.Font, "family", "size");
        SkipToEnd();
        fontSeen = true;
      } else if (name == QLatin1String("band")) {
        ReadBand();
      } else {
        FailElement();
      }
    }
    if (m_Xml.hasError())
      Fail(m_Xml.errorString());
    return m_Template;
  }

private:
  // Reports the reader's current position, which for attribute errors is that of the start tag
  // just read. The detail text is inserted last, because a chained arg would also fill place
  // markers contained in text inserted earlier.
  [[noreturn]] void Fail(const QString &what) const {
    throw EReportError(
        QCoreApplication::translate("ReportEngine", "Fehler in der Berichtsvorlage, Zeile %1, Spalte %2: %3")
            .arg(m_Xml.lineNumber())
            .arg(m_Xml.columnNumber())
            .arg(what));
  }

  // The current element, where it is not allowed.
  [[noreturn]] void FailElement() const {
    Fail(QCoreApplication::translate("ReportEngine", "Das Element <%1> ist hier nicht erlaubt.")
             .arg(m_Xml.name()));
  }

  // The next child element of the current one; false at its end.
  bool NextElement() {
    // A false result means that the end tag of the current element has been consumed. The caller
    // must therefore have read each child to its own end tag first, or that tag would be mistaken
    // for the parent's. Blank text, comments and the like are passed over, while other text is an
    // error.
    while (!m_Xml.atEnd()) {
      switch (m_Xml.readNext()) {
      case QXmlStreamReader::StartElement:
        return true;
      case QXmlStreamReader::EndElement:
        return false;
      case QXmlStreamReader::Characters:
        if (!m_Xml.isWhitespace())
          Fail(QCoreApplication::translate("ReportEngine", "Text ist hier nicht erlaubt: '%1'")
                   .arg(m_Xml.text().trimmed()));
        break;
      default:
        break;
      }
    }
    // The loop also ends on malformed or truncated XML, which must not look like a regular end of
    // the element.
    if (m_Xml.hasError())
      Fail(m_Xml.errorString());
    return false;
  }

  // Finishes an element that may have no content, refusing child elements and text. Without this
  // call the parent's loop would meet this element's end tag and stop too early.
  void SkipToEnd() {
    if (NextElement())
      FailElement();
  }

  // Refuses unknown attributes, so a misspelled optional one is reported and not silently replaced
  // by its default. It has to run on the start tag, as the reader offers the attributes only
  // there.
  void Attributes(std::initializer_list<const char *> allowed) {
    std::set<QString> names;
    for (const char *name : allowed)
      names.insert(QLatin1String(name));
    for (const QXmlStreamAttribute &attribute : m_Xml.attributes())
      if (!names.count(attribute.name().toString()))
        Fail(QCoreApplication::translate("ReportEngine", "Das Attribut %1 ist bei <%2> nicht erlaubt.")
                 .arg(attribute.name(), m_Xml.name()));
  }

  bool Has(const char *name) const { return m_Xml.attributes().hasAttribute(QLatin1String(name)); }
  // The fallback applies only when the attribute is absent; one that is present but empty gives an
  // empty string.
  QString Text(const char *name, const QString &fallback = QString()) const {
    return Has(name) ? m_Xml.attributes().value(QLatin1String(name)).toString() : fallback;
  }

  // The limits are inclusive and apply to a given value, not to the fallback. The decimal
  // separator is a point whatever the system language, so "7,5" is refused.
  double Number(const char *name, double fallback, double min, double max) const {
    if (!Has(name))
      return fallback;
    bool ok = false;
    const double value = Text(name).trimmed().toDouble(&ok);
    if (!ok || value < min || value > max)
      Fail(QCoreApplication::translate("ReportEngine", "%1=\"%2\" ist keine Zahl von %3 bis %4.")
               .arg(QLatin1String(name), Text(name))
               .arg(min)
               .arg(max));
    return value;
  }

  // Gives a missing attribute its own message. The 0 passed on is never returned, since the
  // attribute is known to exist by then.
  double Required(const char *name, double min, double max) const {
    if (!Has(name))
      Fail(QCoreApplication::translate("ReportEngine", "Das Attribut %1 fehlt bei <%2>.")
               .arg(QLatin1String(name), m_Xml.name()));
    return Number(name, 0, min, max);
  }

  // Accepts just the lowercase words true and false, so "True" or "1" is an error and does not
  // fall back to the default.
  bool Flag(const char *name, bool fallback) const {
    if (!Has(name))
      return fallback;
    const QString text = Text(name).trimmed();
    if (text == QLatin1String("true"))
      return true;
    if (text == QLatin1String("false"))
      return false;
    Fail(QCoreApplication::translate("ReportEngine", "%1=\"%2\": erlaubt sind true und false.")
             .arg(QLatin1String(name), text));
  }

  // Keys are matched exactly, including case. The map is sorted, so the error lists the allowed
  // words alphabetically: for align they are center, left, right.
  template <class T> T Choice(const char *name, T fallback, const std::map<QString, T> &choices) const {
    if (!Has(name))
      return fallback;
    const auto it = choices.find(Text(name).trimmed());
    if (it == choices.end()) {
      QStringList allowed;
      for (const auto &entry : choices)
        allowed << entry.first;
      Fail(QCoreApplication::translate("ReportEngine", "%1=\"%2\": erlaubt sind %3.")
               .arg(QLatin1String(name), Text(name), allowed.join(QStringLiteral(", "))));
    }
    return it->second;
  }

  // The font passed in supplies the value of each attribute that is not given, so a text with only
  // bold="true" keeps the family and size of the report font. The attribute names are parameters
  // because <font> uses family and size, but <text> uses font-family and font-size.
  TReportFont ReadFont(TReportFont font, const char *family, const char *size) const {
    font.Family = Text(family, font.Family);
    font.Size = Number(size, font.Size, 1, 200);
    font.Bold = Flag("bold", font.Bold);
    font.Italic = Flag("italic", font.Italic);
    return font;
  }

  void ReadPage() {
    Attributes({"size", "width", "height", "orientation", "margin-left", "margin-top", "margin-right",
                "margin-bottom"});
    TReportPageSetup &page = m_Template.Page;
    // The paper comes from a named size or from width and height, not from both. With only one of
    // the two given, Required reports the other; with none of the three, the default of the page
    // setup stays. Size names ignore case, unlike the orientation words.
    if (Has("size")) {
      const QString size = Text("size").trimmed();
      const TPaper *paper = nullptr;
      for (const TPaper &candidate : kPapers)
        if (size.compare(QLatin1String(candidate.Name), Qt::CaseInsensitive) == 0)
          paper = &candidate;
      if (!paper)
        Fail(QCoreApplication::translate("ReportEngine",
                                         "size=\"%1\": erlaubt sind A3, A4, A5, A6, Letter, Legal.")
                 .arg(size));
      page.PaperSize = QSizeF(paper->Width, paper->Height);
      if (Has("width") || Has("height"))
        Fail(QCoreApplication::translate("ReportEngine",
                                         "Bei <page> steht entweder size oder width und height."));
    } else if (Has("width") || Has("height")) {
      page.PaperSize = QSizeF(Required("width", 20, 2000), Required("height", 20, 2000));
    }
    page.Landscape = Choice<bool>("orientation", false,
                                  {{QStringLiteral("portrait"), false}, {QStringLiteral("landscape"), true}});
    page.Margins = QMarginsF(Number("margin-left", 10, 0, 200), Number("margin-top", 10, 0, 200),
                             Number("margin-right", 10, 0, 200), Number("margin-bottom", 10, 0, 200));
    // Margins that are each within their limits can still use up a small page together. The print
    // area is asked for only now, after paper size, orientation and margins have been set.
    const QRectF area = page.PrintArea();
    if (area.width() < 10 || area.height() < 10)
      Fail(QCoreApplication::translate("ReportEngine", "Die Ränder lassen auf der Seite keinen Platz."));
    SkipToEnd();
  }

  void ReadBand() {
    Attributes({"kind", "height", "dataset"});
    // Without this check Choice would return its fallback, and a band lacking a kind would pass as
    // masterdata.
    if (!Has("kind"))
      Fail(QCoreApplication::translate("ReportEngine", "Das Attribut kind fehlt bei <band>."));
    TReportBand band;
    band.Kind = Choice<TReportBandKind>("kind", TReportBandKind::MasterData,
                                        {{QStringLiteral("title"), TReportBandKind::Title},
                                         {QStringLiteral("pageheader"), TReportBandKind::PageHeader},
                                         {QStringLiteral("masterdata"), TReportBandKind::MasterData},
                                         {QStringLiteral("summary"), TReportBandKind::Summary},
                                         {QStringLiteral("pagefooter"), TReportBandKind::PageFooter}});
    band.Height = Required("height", 0, 1000);
    band.DataSet = Text("dataset").trimmed();
    if (band.Kind == TReportBandKind::MasterData && band.DataSet.isEmpty())
      Fail(QCoreApplication::translate("ReportEngine",
                                       "Ein Band masterdata braucht eine Datenquelle (Attribut dataset)."));
    // Testing for presence and not for content means that even an empty dataset attribute is
    // refused on other kinds of band.
    if (band.Kind != TReportBandKind::MasterData && Has("dataset"))
      Fail(QCoreApplication::translate("ReportEngine", "Nur ein Band masterdata hat eine Datenquelle."));
    // Only masterdata bands may repeat. The check looks at the bands read so far, so it must come
    // before this one is added.
    if (band.Kind != TReportBandKind::MasterData && m_Template.Band(band.Kind))
      Fail(QCoreApplication::translate("ReportEngine", "Dieses Band gibt es schon einmal."));
    // The loop ends on the band's own end tag, so no SkipToEnd is needed. Objects and bands keep
    // the order of the document.
    while (NextElement())
      band.Objects.push_back(ReadObject());
    m_Template.Bands.push_back(std::move(band));
  }

  // Expects the reader on the start tag of a line, frame or text and leaves it on the matching end
  // tag. Any other element is an error.
  TReportObject ReadObject() {
    TReportObject object;
    const QStringView name = m_Xml.name();
    if (name == QLatin1String("line")) {
      Attributes({"x1", "y1", "x2", "y2", "line-width"});
      object.Kind = TReportObject::okLine;
      // Coordinates may be negative, and either end point may come first.
      object.Line = QLineF(Required("x1", -1000, 3000), Required("y1", -1000, 3000),
                           Required("x2", -1000, 3000), Required("y2", -1000, 3000));
      object.LineWidth = Number("line-width", object.LineWidth, 0, 20);
      SkipToEnd();
      return object;
    }
    if (name == QLatin1String("frame")) {
      Attributes({"left", "top", "width", "height", "line-width"});
      object.Kind = TReportObject::okFrame;
      object.Rect = ReadRect();
      object.LineWidth = Number("line-width", object.LineWidth, 0, 20);
      // A frame element has no choice of sides; a text object selects its own through
      // ReadFrameSides.
      object.FrameSides = fsAll;
      SkipToEnd();
      return object;
    }
    if (name != QLatin1String("text"))
      FailElement();
    Attributes({"left", "top", "width", "height", "align", "valign", "wrap", "stretch", "frame", "line-width",
                "font-family", "font-size", "bold", "italic"});
    object.Kind = TReportObject::okText;
    object.Rect = ReadRect();
    object.Align = Choice<TReportAlign>("align", TReportAlign::Left,
                                        {{QStringLiteral("left"), TReportAlign::Left},
                                         {QStringLiteral("center"), TReportAlign::Center},
                                         {QStringLiteral("right"), TReportAlign::Right}});
    object.VAlign = Choice<TReportVAlign>("valign", TReportVAlign::Top,
                                          {{QStringLiteral("top"), TReportVAlign::Top},
                                           {QStringLiteral("center"), TReportVAlign::Center},
                                           {QStringLiteral("bottom"), TReportVAlign::Bottom}});
    object.WordWrap = Flag("wrap", true);
    object.Stretch = Flag("stretch", false);
    object.FrameSides = ReadFrameSides();
    object.LineWidth = Number("line-width", object.LineWidth, 0, 20);
    // Starts from the report font as it stands now, which is final because no font element is
    // accepted after the first band.
    object.Font = ReadFont(m_Template.Font, "font-family", "font-size");
    // Noted before the content is read, since reading moves the reader to the end tag. For a text
    // of several lines, the error then names the line where the object starts.
    const qint64 line = m_Xml.lineNumber();
    // This call consumes the end tag as well, so the text branch needs no SkipToEnd. A child
    // element inside the text is an error.
    const QString content = m_Xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_Xml.hasError())
      Fail(m_Xml.errorString());
    object.Source = CleanContent(content);
    // Parsing here makes a faulty expression fail when the template is loaded and not when the
    // report is printed. The parser knows only positions in the cleaned text, so the template line
    // is added.
    try {
      object.Content = TReportText::Parse(object.Source);
    } catch (const EReportError &error) {
      throw EReportError(
          QCoreApplication::translate("ReportEngine", "Fehler in der Berichtsvorlage, Zeile %1: %2")
              .arg(line)
              .arg(error.Message()));
    }
    return object;
  }

  // Left and top may be negative, width and height may not, though zero is allowed.
  QRectF ReadRect() const {
    return QRectF(Required("left", -1000, 3000), Required("top", -1000, 3000), Required("width", 0, 3000),
                  Required("height", 0, 3000));
  }

  // Combines the named sides as bits: "left top" gives fsLeft | fsTop, and naming a side twice
  // changes nothing. The words none and all count only when they stand alone, so "all left" is
  // refused.
  unsigned ReadFrameSides() const {
    const QString text = Text("frame").trimmed();
    if (text.isEmpty() || text == QLatin1String("none"))
      return 0;
    if (text == QLatin1String("all"))
      return fsAll;
    static const std::map<QString, unsigned> sides = {{QStringLiteral("left"), fsLeft},
                                                      {QStringLiteral("top"), fsTop},
                                                      {QStringLiteral("right"), fsRight},
                                                      {QStringLiteral("bottom"), fsBottom}};
    unsigned result = 0;
    for (const QString &side : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const auto it = sides.find(side);
      if (it == sides.end())
        Fail(QCoreApplication::translate(
                 "ReportEngine", "frame=\"%1\": erlaubt sind none, all oder left, top, right, bottom.")
                 .arg(text));
      result |= it->second;
    }
    return result;
  }

  // Removes what comes from the layout of the XML: indentation and blank lines at the start and
  // end. The lines "", "    Sum:", "      [X]", "  " become "Sum:" and "[X]". Blank lines in
  // between and blanks at the end of a line stay.
  static QString CleanContent(const QString &content) {
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &line : lines) {
      qsizetype start = 0;
      while (start < line.size() && (line[start] == QLatin1Char(' ') || line[start] == QLatin1Char('\t')))
        ++start;
      line = line.mid(start);
      if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    }
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
      lines.removeFirst();
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
      lines.removeLast();
    return lines.join(QLatin1Char('\n'));
  }

  QXmlStreamReader m_Xml;
  // Filled while reading. Its Font and Bands are also read back, as the default for text objects
  // and to check order and duplicates.
  TReportTemplate m_Template;
};

} // namespace

// Returns the first band of that kind, or null when there is none; for masterdata, further bands
// may follow it. The pointer leads into Bands and becomes invalid when that list grows.
const TReportBand *TReportTemplate::Band(TReportBandKind kind) const {
  for (const TReportBand &band : Bands)
    if (band.Kind == kind)
      return &band;
  return nullptr;
}

// Each call uses a fresh reader, because a TTemplateReader can go through its input only once.
TReportTemplate ParseReportTemplate(const QByteArray &text) {
  return TTemplateReader(text).Read();
}
