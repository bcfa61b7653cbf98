// PDF calculation sheets drawn with Qt's PDF writer.
#include "CalcSheetPdf.h"

#include "Error.h"
#include "Version.h"
#include "storage/AtomicFile.h"
#include "text/DisplayCells.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace ombrix {

namespace {

/// Device units per inch: ten to a point, so that the arithmetic below stays in whole units.
constexpr int Resolution = 720;
constexpr double UnitsPerMm = Resolution / 25.4;

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A cell text without control characters, which a font has no glyph for (a pipe name typed with one).
QString CellText(const std::string& text)
{
    QString result = Q(text);
    result.removeIf([](QChar ch) { return ch.unicode() < 0x20 && ch != QLatin1Char('\n'); });
    return result;
}

/// Text is drawn unshaped: shaping a run that mixes ideographs and digits gives the digits glyphs of the
/// CJK fonts' localized forms, which the PDF's ToUnicode map does not list, so that copying or searching
/// the PDF would lose them. Chinese and Latin text need no shaping.
QFont Unshaped(QFont font)
{
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont SheetFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return Unshaped(font);
}

/// A fixed-width CJK font: half-width Latin, full-width ideographs.
QFont FixedFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("NSimSun"), QStringLiteral("新宋体"),
                      QStringLiteral("SimSun")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(points);
    return Unshaped(font);
}

/// Radicals (U+2E80 to U+2FDF) that a font draws with the glyph of an ideograph, mapped to that
/// ideograph ("⽔" U+2F54 to "水" U+6C34, "⻚" U+2EDA to "页" U+9875).
std::map<char16_t, char16_t> RadicalTwins(const std::vector<QFont>& fonts)
{
    std::map<char16_t, char16_t> twins;
    for (const QFont& font : fonts) {
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            continue;
        const auto glyphsOf = [&raw](char16_t first, char16_t last) {
            QString chars;
            for (char32_t ch = first; ch <= last; ++ch)
                chars += QChar(static_cast<char16_t>(ch));
            std::vector<quint32> glyphs(static_cast<std::size_t>(chars.size()));
            int count = static_cast<int>(glyphs.size());
            raw.glyphIndexesForChars(chars.constData(), static_cast<int>(chars.size()), glyphs.data(), &count);
            return glyphs;
        };
        const std::vector<quint32> ideographs = glyphsOf(0x4E00, 0x9FFF);
        std::map<quint32, char16_t> ideographOfGlyph;
        for (std::size_t i = 0; i < ideographs.size(); ++i)
            if (ideographs[i] != 0)
                ideographOfGlyph.emplace(ideographs[i], static_cast<char16_t>(0x4E00 + i));
        const std::vector<quint32> radicals = glyphsOf(0x2E80, 0x2FDF);
        for (std::size_t i = 0; i < radicals.size(); ++i) {
            const auto found = ideographOfGlyph.find(radicals[i]);
            if (radicals[i] != 0 && found != ideographOfGlyph.end())
                twins.emplace(static_cast<char16_t>(0x2E80 + i), found->second);
        }
    }
    return twins;
}

/// Qt's PDF writer builds each font's ToUnicode map by giving every glyph the lowest code point the font
/// maps to it. CJK fonts draw an ideograph and the radical of the same shape with one glyph, so copied
/// or searched text would hold radicals ("⽔" for "水", "⻚" for "页"). This maps every radical destination
/// of the maps back to its ideograph: the one the fonts draw alike, else its compatibility
/// decomposition. Done in place: both are four hexadecimal digits, so no offset of the file changes.
void MapRadicalsToIdeographs(QByteArray& pdf, const std::vector<QFont>& fonts)
{
    const std::map<char16_t, char16_t> twins = RadicalTwins(fonts);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    if (U_FAILURE(status))
        nfkc = nullptr;
    const auto hexValue = [](char ch) {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        return -1;
    };
    const auto ideographOf = [&](int code) -> int {
        if (const auto twin = twins.find(static_cast<char16_t>(code)); twin != twins.end())
            return twin->second;
        if (!nfkc)
            return 0;
        UChar decomposed[4];
        UErrorCode error = U_ZERO_ERROR;
        const int length = unorm2_getRawDecomposition(nfkc, code, decomposed, 4, &error);
        if (U_FAILURE(error) || length != 1 || U16_IS_SURROGATE(decomposed[0]))
            return 0;
        return decomposed[0];
    };
    const auto patch = [&](qsizetype at) {
        int code = 0;
        for (int k = 0; k < 4; ++k)
            code = code * 16 + hexValue(pdf[at + k]);
        if (code < 0x2E80 || code > 0x2FDF)
            return;
        const int ideograph = ideographOf(code);
        if (ideograph == 0)
            return;
        static const char digits[] = "0123456789ABCDEF";
        for (int k = 0; k < 4; ++k)
            pdf[at + k] = digits[(ideograph >> (12 - 4 * k)) & 0xF];
    };
    qsizetype pos = 0;
    while ((pos = pdf.indexOf("begincmap", pos)) >= 0) {
        const qsizetype end = pdf.indexOf("endcmap", pos);
        if (end < 0)
            break;
        for (qsizetype line = pos; line < end;) {
            qsizetype lineEnd = pdf.indexOf('\n', line);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            // The four-digit tokens "<XXXX>" of the line: a bfchar pair, a bfrange with its first
            // destination, or a bfrange with an array of destinations.
            std::vector<qsizetype> tokens;
            qsizetype arrayStart = -1;
            for (qsizetype i = line; i < lineEnd; ++i) {
                if (pdf[i] == '[' && arrayStart < 0)
                    arrayStart = i;
                if (pdf[i] == '<' && i + 5 < lineEnd && pdf[i + 5] == '>' && hexValue(pdf[i + 1]) >= 0 &&
                    hexValue(pdf[i + 2]) >= 0 && hexValue(pdf[i + 3]) >= 0 && hexValue(pdf[i + 4]) >= 0)
                    tokens.push_back(i + 1);
            }
            if (arrayStart >= 0) {
                for (const qsizetype token : tokens)
                    if (token > arrayStart)
                        patch(token);
            } else if (tokens.size() == 2) {
                patch(tokens[1]);
            } else if (tokens.size() == 3 && pdf.mid(tokens[0], 4) == pdf.mid(tokens[1], 4)) {
                patch(tokens[2]); // a range of one glyph; longer ranges stay as they are
            }
            line = lineEnd + 1;
        }
        pos = end;
    }
}

/// The PDF is drawn into memory and written to the file in one atomic step, so that a failure leaves the
/// old file and never a partial one.
class PdfDocument
{
public:
    PdfDocument(const std::string& title, QPageLayout::Orientation orientation, const QMarginsF& marginsMm)
        : buffer_(&bytes_)
    {
        buffer_.open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(&buffer_);
        writer_->setResolution(Resolution);
        writer_->setTitle(Q(title));
        writer_->setCreator(QStringLiteral("Ombrix ") + QString::fromLatin1(ProgramVersion));
        writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, marginsMm, QPageLayout::Millimeter));
        if (!painter_.begin(writer_.get()))
            throw Error("无法生成PDF文件");
    }

    QPainter& Painter() { return painter_; }
    /// A font the document draws with (its radicals are mapped back to ideographs on saving).
    QFont Use(QFont font)
    {
        fonts_.push_back(font);
        return font;
    }
    QPdfWriter& Writer() { return *writer_; }
    double Width() const { return writer_->width(); }
    double Height() const { return writer_->height(); }
    void NewPage() { writer_->newPage(); }

    void Save(const std::string& path)
    {
        painter_.end();
        buffer_.close();
        MapRadicalsToIdeographs(bytes_, fonts_);
        WriteFileAtomically(path, std::string_view(bytes_.constData(), static_cast<std::size_t>(bytes_.size())));
    }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    std::vector<QFont> fonts_;
};

void DrawPageNumber(QPainter& painter, double width, double height, int page, int pages)
{
    painter.setFont(SheetFont(8));
    painter.setPen(Qt::black);
    const QString text = QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages);
    painter.drawText(QRectF(0, height - 5 * UnitsPerMm, width, 5 * UnitsPerMm), Qt::AlignCenter, text);
}

// ---------------------------------------------------------------------------------------------------
// The segment table

/// Relative column widths, those of the workbook's columns.
constexpr std::array<double, DetailSheetColumnCount> ColumnWeights = {9,  8, 9, 9,  7, 10, 11, 9, 8, 8,
                                                                      10, 8, 9, 18, 9, 9,  8,  8, 9, 9};
constexpr int TextFlags = Qt::TextWrapAnywhere;
constexpr double CellPaddingMm = 0.8;

/// A heading as the PDF sets it: the workbook's heading with a line break before its unit in brackets.
QString PdfHeading(std::size_t column)
{
    QString heading = QString::fromUtf8(DetailSheetColumns()[column].heading);
    const qsizetype unit = heading.indexOf(QStringLiteral("（"));
    if (unit > 0 && heading[unit - 1] != QLatin1Char('\n'))
        heading.insert(unit, QLatin1Char('\n'));
    return heading;
}

struct TableGeometry
{
    std::array<double, DetailSheetColumnCount> left{};
    std::array<double, DetailSheetColumnCount> width{};
    /// Each heading's font: up to 7 pt, smaller where a line of the heading would not fit its column,
    /// so that headings break only where they are meant to.
    std::array<QFont, DetailSheetColumnCount> headingFont{};
    double headingHeight = 0;
};

TableGeometry LayOutColumns(double tableWidth, QPaintDevice* device)
{
    TableGeometry geometry;
    double total = 0;
    for (const double weight : ColumnWeights)
        total += weight;
    double x = 0;
    for (std::size_t c = 0; c < ColumnWeights.size(); ++c) {
        geometry.left[c] = x;
        geometry.width[c] = tableWidth * ColumnWeights[c] / total;
        x += geometry.width[c];
        const double inner = geometry.width[c] - 2 * CellPaddingMm * UnitsPerMm;
        const QString heading = PdfHeading(c);
        const QFontMetricsF at7(SheetFont(7), device);
        double widest = 0;
        for (const QString& line : heading.split(QLatin1Char('\n')))
            widest = std::max(widest, at7.horizontalAdvance(line) * 1.05); // room for rounding in the layout
        const double points = widest > inner ? std::max(4.5, std::floor(70 * inner / widest) / 10) : 7.0;
        geometry.headingFont[c] = SheetFont(points);
        const QRectF needed = QFontMetricsF(geometry.headingFont[c], device)
                                  .boundingRect(QRectF(0, 0, inner, 1e6), Qt::AlignCenter | TextFlags, heading);
        geometry.headingHeight = std::max(geometry.headingHeight, needed.height());
    }
    geometry.headingHeight += 2 * CellPaddingMm * UnitsPerMm;
    return geometry;
}

Qt::Alignment CellAlignment(std::size_t column)
{
    const DetailSheetColumn& info = DetailSheetColumns()[column];
    if (info.decimals >= 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    return (info.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

void DrawHeadingRow(QPainter& painter, const TableGeometry& geometry, double top)
{
    for (std::size_t c = 0; c < geometry.left.size(); ++c) {
        painter.setFont(geometry.headingFont[c]);
        const QRectF cell(geometry.left[c], top, geometry.width[c], geometry.headingHeight);
        painter.fillRect(cell, QColor(0xF0, 0xF0, 0xF0));
        painter.drawRect(cell);
        const double pad = CellPaddingMm * UnitsPerMm;
        painter.drawText(cell.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter | TextFlags, PdfHeading(c));
    }
}

} // namespace

void WriteDetailSheetPdf(const DetailSheet& sheet, const std::string& path)
{
    if (sheet.rows.empty())
        throw Error(NoDetailResultMessage);
    PdfDocument document(DetailSheetTitle, QPageLayout::Landscape, QMarginsF(10, 10, 10, 8));
    QPainter& painter = document.Painter();
    const double width = document.Width();
    const double height = document.Height();
    const double pad = CellPaddingMm * UnitsPerMm;
    const double footer = 7 * UnitsPerMm;

    const QFont titleFont = document.Use(SheetFont(15, true));
    const QFont paramFont = document.Use(SheetFont(9));
    const QFont cellFont = document.Use(SheetFont(7.5));
    document.Use(SheetFont(8)); // page numbers
    const QFontMetricsF paramMetrics(paramFont, &document.Writer());
    const QFontMetricsF cellMetrics(cellFont, &document.Writer());
    const TableGeometry geometry = LayOutColumns(width, &document.Writer());
    for (const QFont& font : geometry.headingFont)
        document.Use(font);

    // The head of the first page: title and design parameters.
    QStringList parameters;
    parameters << QStringLiteral("地区：%1        默认管材：%2        默认重现期P(年)：P=%3年")
                      .arg(Q(DetailSheetRegion(sheet)), Q(sheet.defaultMaterial), Q(FormatGeneral(sheet.returnPeriod)));
    parameters << QStringLiteral("暴雨强度公式：%1").arg(Q(sheet.formula));
    QString connection =
        QStringLiteral("管道连接方式：管顶平接        径流系数：按不同地面组合情况计算确定综合径流系数");
    if (!sheet.totalLength.empty() || !sheet.totalArea.empty())
        connection += QStringLiteral("        管段总长度：%1 m        区域总面积：%2 ha")
                          .arg(Q(sheet.totalLength), Q(sheet.totalArea));
    parameters << connection;
    const double titleHeight = QFontMetricsF(titleFont, &document.Writer()).height() * 1.6;
    const double paramLine = paramMetrics.height() * 1.35;
    const double firstHead = titleHeight + paramLine * parameters.size() + 2 * UnitsPerMm;
    const double laterHead = paramLine * 1.5;

    // Row heights: one line, or more where a text cell wraps.
    std::vector<double> rowHeights;
    rowHeights.reserve(sheet.rows.size());
    const double oneLine = cellMetrics.height() + 2 * pad;
    for (const DetailSheetRow& row : sheet.rows) {
        double rowHeight = oneLine;
        for (const std::size_t c : {std::size_t{0}, std::size_t{13}, std::size_t{14}}) {
            const QRectF needed = cellMetrics.boundingRect(QRectF(0, 0, geometry.width[c] - 2 * pad, 1e6),
                                                           CellAlignment(c) | TextFlags, CellText(row[c]));
            rowHeight = std::max(rowHeight, needed.height() + 2 * pad);
        }
        rowHeights.push_back(std::min(rowHeight, (height - footer - firstHead - geometry.headingHeight) / 2));
    }

    // Pages: the rows each page holds below its head and heading row.
    std::vector<std::size_t> pageStarts = {0};
    double y = firstHead + geometry.headingHeight;
    for (std::size_t r = 0; r < rowHeights.size(); ++r) {
        if (y + rowHeights[r] > height - footer && r > pageStarts.back()) {
            pageStarts.push_back(r);
            y = laterHead + geometry.headingHeight;
        }
        y += rowHeights[r];
    }
    const int pages = static_cast<int>(pageStarts.size());

    QPen gridPen(Qt::black);
    gridPen.setWidthF(0.15 * UnitsPerMm);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            document.NewPage();
        painter.setPen(Qt::black);
        double top = 0;
        if (page == 0) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(0, 0, width, titleHeight), Qt::AlignCenter, QString::fromUtf8(DetailSheetTitle));
            painter.setFont(paramFont);
            top = titleHeight;
            for (const QString& line : parameters) {
                painter.drawText(QRectF(0, top, width, paramLine), Qt::AlignLeft | Qt::AlignVCenter, line);
                top += paramLine;
            }
            top = firstHead;
        } else {
            painter.setFont(paramFont);
            painter.drawText(QRectF(0, 0, width, paramLine), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("%1（续）    地区：%2")
                                 .arg(QString::fromUtf8(DetailSheetTitle), Q(DetailSheetRegion(sheet))));
            top = laterHead;
        }
        painter.setPen(gridPen);
        DrawHeadingRow(painter, geometry, top);
        top += geometry.headingHeight;
        painter.setFont(cellFont);
        const std::size_t end = page + 1 < pages ? pageStarts[static_cast<std::size_t>(page) + 1] : sheet.rows.size();
        for (std::size_t r = pageStarts[static_cast<std::size_t>(page)]; r < end; ++r) {
            for (std::size_t c = 0; c < geometry.left.size(); ++c) {
                const QRectF cell(geometry.left[c], top, geometry.width[c], rowHeights[r]);
                painter.setPen(gridPen);
                painter.drawRect(cell);
                const DetailSheetCell shown = FormatDetailSheetCell(static_cast<int>(c), sheet.rows[r][c]);
                painter.setPen(shown.negative ? QColor(Qt::red) : QColor(Qt::black));
                painter.drawText(cell.adjusted(pad, pad, -pad, -pad), CellAlignment(c) | TextFlags,
                                 CellText(shown.text));
            }
            top += rowHeights[r];
        }
        DrawPageNumber(painter, width, height, page + 1, pages);
    }
    document.Save(path);
}

// ---------------------------------------------------------------------------------------------------
// The calculation text

void WriteCalcTextPdf(const CalcTextSheet& sheet, const std::string& path)
{
    constexpr const char* title = "雨水计算书";
    PdfDocument document(title, QPageLayout::Portrait, QMarginsF(18, 15, 15, 10));
    QPainter& painter = document.Painter();
    const double width = document.Width();
    const double height = document.Height();
    const double footer = 7 * UnitsPerMm;

    std::vector<std::string> lines = Split(ReplaceAll(sheet.text, "\r\n", "\n"), "\n");
    while (!lines.empty() && Trim(lines.back()).empty())
        lines.pop_back();

    // The largest size up to 10 pt at which the longest line fits the width; below 6 pt lines wrap.
    int widest = 1;
    for (const std::string& line : lines)
        widest = std::max(widest, DisplayCells(line));
    double points = 10;
    const double cellAt10 = QFontMetricsF(FixedFont(10), &document.Writer()).horizontalAdvance(QLatin1Char('0'));
    if (widest * cellAt10 > width)
        points = std::max(6.0, std::floor(10 * width / (widest * cellAt10) * 10) / 10);
    const QFont fixed = document.Use(FixedFont(points));
    const QFontMetricsF fixedMetrics(fixed, &document.Writer());
    const double cell = fixedMetrics.horizontalAdvance(QLatin1Char('0'));
    const int cellsPerLine = std::max(10, static_cast<int>(width / cell));
    const double lineHeight = fixedMetrics.height() * 1.2;

    // Each line as runs of characters placed on the cell grid; a line too long for the page continues
    // on the next line, indented.
    struct Run
    {
        int column;
        QString text;
    };
    std::vector<std::vector<Run>> layout;
    for (const std::string& line : lines) {
        std::vector<Run> runs;
        int column = 0;
        bool inRun = false;
        const auto breakLine = [&]() {
            layout.push_back(std::move(runs));
            runs.clear();
            column = 4;
            inRun = false;
        };
        for (const char32_t ch : DecodeUtf8(line)) {
            const int cells = DisplayCells(ch);
            if (column + cells > cellsPerLine)
                breakLine();
            if (ch == U' ' || ch == U'\t') {
                inRun = false;
                column += 1;
                continue;
            }
            if (!inRun) {
                runs.push_back({column, QString()});
                inRun = true;
            }
            runs.back().text += QString::fromUcs4(&ch, 1);
            column += cells;
        }
        layout.push_back(std::move(runs));
    }

    const QFont titleFont = document.Use(SheetFont(16, true));
    const QFont headFont = document.Use(SheetFont(10));
    document.Use(SheetFont(8)); // page numbers
    const double titleHeight = QFontMetricsF(titleFont, &document.Writer()).height() * 1.8;
    const double headHeight = QFontMetricsF(headFont, &document.Writer()).height() * 1.6;
    const double bodyTop = titleHeight + headHeight + 3 * UnitsPerMm;
    const int linesPerPage = std::max(1, static_cast<int>((height - footer - bodyTop) / lineHeight));
    const int pages = std::max(1, static_cast<int>((layout.size() + static_cast<std::size_t>(linesPerPage) - 1) /
                                                   static_cast<std::size_t>(linesPerPage)));

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            document.NewPage();
        painter.setPen(Qt::black);
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, width, titleHeight), Qt::AlignCenter, QString::fromUtf8(title));
        painter.setFont(headFont);
        painter.drawText(QRectF(0, titleHeight, width, headHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("地区：%1        计算类型：%2").arg(Q(sheet.region), Q(sheet.modeName)));
        QPen rule(Qt::black);
        rule.setWidthF(0.2 * UnitsPerMm);
        painter.setPen(rule);
        const double ruleY = titleHeight + headHeight + 1 * UnitsPerMm;
        painter.drawLine(QPointF(0, ruleY), QPointF(width, ruleY));
        painter.setPen(Qt::black);
        painter.setFont(fixed);
        const std::size_t first = static_cast<std::size_t>(page) * static_cast<std::size_t>(linesPerPage);
        const std::size_t end = std::min(layout.size(), first + static_cast<std::size_t>(linesPerPage));
        double baseline = bodyTop + fixedMetrics.ascent();
        for (std::size_t l = first; l < end; ++l) {
            for (const Run& run : layout[l])
                painter.drawText(QPointF(run.column * cell, baseline), run.text);
            baseline += lineHeight;
        }
        DrawPageNumber(painter, width, height, page + 1, pages);
    }
    document.Save(path);
}

} // namespace ombrix
