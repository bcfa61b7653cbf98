// Build-time tool: the user manual from Markdown to PDF, and the parameter pictures from HTML to PNG.
//
//   ombrix_docs pdf <output.pdf> <chapter.md>...   chapters in the order given, each from a new page
//   ombrix_docs png <output.png> <width> <height> <picture.html>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ombrix_docs: cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

/// The Chinese face the program's windows use, where it is installed.
QString ChineseFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                                  QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")})
        if (families.contains(family))
            return family;
    return QGuiApplication::font().family();
}

int Pdf(const QString& output, const QStringList& chapters)
{
    QTextDocument document;
    document.setDefaultFont(QFont(ChineseFamily(), 10));
    document.setDefaultStyleSheet(QStringLiteral("table { border-collapse: collapse; }"));
    QTextCursor cursor(&document);
    for (int i = 0; i < chapters.size(); ++i) {
        QTextDocument chapter;
        chapter.setMarkdown(ReadText(chapters[i]), QTextDocument::MarkdownDialectGitHub);
        if (i > 0) {
            cursor.movePosition(QTextCursor::End);
            QTextBlockFormat pageBreak;
            pageBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(pageBreak);
        }
        cursor.insertFragment(QTextDocumentFragment(&chapter));
    }
    // Tables get visible rules; Markdown leaves them without.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(format);
        }
    }

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "ombrix_docs: cannot write %s\n", qPrintable(output));
        return 1;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Ombrix 软件说明书"));
        writer.setCreator(QStringLiteral("Ombrix"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        document.print(&writer);
    }
    return file.commit() ? 0 : 1;
}

int Png(const QString& output, int width, int height, const QString& html)
{
    QTextDocument document;
    QFont font(ChineseFamily());
    font.setPixelSize(12);
    document.setDefaultFont(font);
    document.setDocumentMargin(8);
    document.setHtml(ReadText(html));
    document.setTextWidth(width);
    if (document.size().height() > height + 0.5)
        std::fprintf(stderr, "ombrix_docs: %s needs %d pixels of height, the picture has %d\n", qPrintable(html),
                     static_cast<int>(document.size().height()), height);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        document.drawContents(&painter, QRectF(0, 0, width, height));
    }
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "ombrix_docs: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs during the build, where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() >= 4 && arguments[1] == QLatin1String("pdf"))
        return Pdf(arguments[2], arguments.mid(3));
    if (arguments.size() == 6 && arguments[1] == QLatin1String("png"))
        return Png(arguments[2], arguments[3].toInt(), arguments[4].toInt(), arguments[5]);
    std::fprintf(stderr, "usage: ombrix_docs pdf <output.pdf> <chapter.md>...\n"
                         "       ombrix_docs png <output.png> <width> <height> <picture.html>\n");
    return 2;
}
