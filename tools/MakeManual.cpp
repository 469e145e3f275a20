// Makes the user manual, "Product Manual.pdf", from its text (docs/manual/ProductManual.md,
// Markdown) at every build:
//
//     ombrel_make_manual docs/manual/ProductManual.md "share/Brevane/Ombrel/Product Manual.pdf"
//
// Qt lays the text out and writes the PDF; it needs no display (the offscreen platform is
// used unless another is asked for), only a font.
//
// The PDF is the same bytes at every build of the same text (a package is reproducible):
// its date is SOURCE_DATE_EPOCH's, or it has none, and its fonts come in a fixed order.

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <optional>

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

// The PDF's creation date for a reproducible build: the date SOURCE_DATE_EPOCH gives, as
// the PDF writes it, or an empty one (the date is left out) where it is not set; nothing
// when it is set but no time.
std::optional<QByteArray> ReproducibleCreationDate()
{
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    if (epoch.isEmpty())
        return QByteArray();
    bool number = false;
    const qint64 seconds = epoch.toLongLong(&number);
    if (!number || seconds < 0)
        return std::nullopt;
    return "/CreationDate (D:" + QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString("yyyyMMddHHmmss").toLatin1() +
           "Z)";
}

// Qt writes the time of the run as the creation date (in its information dictionary, as
// "/CreationDate (D:YYYYMMDDHHMMSSZ)"): it is put in place by one of the same length, or
// blanked, so that no offset of the file's cross-reference table moves.
bool PutCreationDate(QByteArray& pdf, const QByteArray& date)
{
    static const QByteArray written = "/CreationDate (D:";
    const int start = pdf.indexOf(written);
    const int end = start < 0 ? -1 : pdf.indexOf(')', start);
    if (end < 0)
        return false;
    const int length = end + 1 - start;
    if (!date.isEmpty() && date.size() != length)
        return false;
    pdf.replace(start, length, date.isEmpty() ? QByteArray(length, ' ') : date);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt lists the fonts it embeds in a hash: the fixed seed fixes their order, and with it
    // their objects' numbers and subset tags. (Qt keeps a seed that QT_HASH_SEED names.)
    qunsetenv("QT_HASH_SEED");
    qSetGlobalQHashSeed(0);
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
    const std::optional<QByteArray> creationDate = ReproducibleCreationDate();
    if (!creationDate)
        return Fail("SOURCE_DATE_EPOCH is not a number of seconds", QString::fromLocal8Bit(qgetenv("SOURCE_DATE_EPOCH")));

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
    QFile part(partPath);
    if (!part.open(QIODevice::ReadWrite))
        return Fail("cannot write", pdfPath);
    QByteArray bytes = part.readAll();
    if (bytes.isEmpty() || !PutCreationDate(bytes, *creationDate)) {
        part.remove();
        return Fail(bytes.isEmpty() ? "cannot write" : "found no creation date to set in", pdfPath);
    }
    if (!part.seek(0) || part.write(bytes) != bytes.size() || !part.flush()) {
        part.remove();
        return Fail("cannot write", pdfPath);
    }
    part.close();
    QFile::remove(pdfPath);
    if (!QFile::rename(partPath, pdfPath))
        return Fail("cannot write", pdfPath);
    return 0;
}
