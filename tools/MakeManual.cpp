// Makes the user manual, "Product Manual.pdf", from its text (docs/manual/ProductManual.md,
// Markdown) at every build:
//
//     ombrel_make_manual docs/manual/ProductManual.md "share/Brevane/Ombrel/Product Manual.pdf"
//
// Qt lays the text out and writes the PDF; it needs no display (the offscreen platform is
// used unless another is asked for), only a font.

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

namespace {

constexpr int BodyPointSize = 10;
constexpr double PageMarginMillimetres = 20.0;
constexpr int Resolution = 300;

// Room above a section's heading, in pixels of the layout.
constexpr double HeadingTopMargin = 14.0;
constexpr double HeadingBottomMargin = 4.0;
constexpr double CodeIndent = 16.0;

// Markdown gives the structure; this gives it the look of a printed page: room above
// headings, and command lines in a typewriter face, indented.
void Typeset(QTextDocument& document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        cursor.setPosition(block.position());
        if (format.headingLevel() > 1) {
            format.setTopMargin(HeadingTopMargin);
            format.setBottomMargin(HeadingBottomMargin);
            cursor.setBlockFormat(format);
        } else if (format.nonBreakableLines()) {
            format.setLeftMargin(CodeIndent);
            cursor.setBlockFormat(format);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat code;
            code.setFontFamily(QStringLiteral("DejaVu Sans Mono"));
            cursor.mergeCharFormat(code);
        }
    }
}

int Fail(const char* message, const QString& path)
{
    std::fprintf(stderr, "ombrel_make_manual: %s: %s\n", message, qPrintable(path));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt asks for the user's runtime folder, which a build outside a desktop session (a
    // server, a container, the continuous integration) lacks: a private one of the run's own
    // keeps every build from printing that it is not set.
    const QTemporaryDir runtime;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: ombrel_make_manual MANUAL.md OUTPUT.pdf\n");
        return 2;
    }
    const QString textPath = arguments.at(1);
    const QString pdfPath = arguments.at(2);

    QFile text(textPath);
    if (!text.open(QIODevice::ReadOnly))
        return Fail("cannot read", textPath);
    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"), BodyPointSize);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(text.readAll()));
    Typeset(document);
    if (document.isEmpty())
        return Fail("the manual's text is empty", textPath);

    if (!QDir().mkpath(QFileInfo(pdfPath).absolutePath()))
        return Fail("cannot make the folder of", pdfPath);
    // Written beside the target first, so that a failed run never leaves half a manual.
    const QString partPath = pdfPath + QStringLiteral(".part");
    {
        QPdfWriter pdf(partPath);
        pdf.setTitle(QStringLiteral("Ombrel User Manual"));
        pdf.setCreator(QStringLiteral("Ombrel"));
        pdf.setResolution(Resolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(PageMarginMillimetres, PageMarginMillimetres, PageMarginMillimetres,
                                                PageMarginMillimetres),
                                      QPageLayout::Millimeter));
        document.print(&pdf);
    }
    if (QFileInfo(partPath).size() == 0)
        return Fail("cannot write", pdfPath);
    QFile::remove(pdfPath);
    if (!QFile::rename(partPath, pdfPath))
        return Fail("cannot write", pdfPath);
    return 0;
}
