// Draws every picture of the product's window and its dialogs: the camera, the carousel
// panel, the image buttons in all their states, icons, dialog headers and logos. They are
// made here, for this program, from nothing but arithmetic and the system's DejaVu fonts,
// so we own them outright; the output is committed and the program is run again only to
// change a picture:
//
//     build/tools/ombrel_make_product_art resources/product [--preview sheet.png]
//
// Nothing is random, so a run reproduces the committed files. The program also writes
// product.qrc, which lists every picture under the resource path the window asks for.
// --preview writes a sheet with the camera assembled as the window assembles it, at its
// design proportions and stretched wide and tall, and every button in every state.

#include "productart/ArtKit.h"
#include "productart/ButtonArt.h"
#include "productart/CameraFrame.h"
#include "productart/CarouselPanel.h"
#include "productart/DialogArt.h"
#include "productart/Glyphs.h"
#include "productart/IconArt.h"
#include "productart/PreviewSheet.h"
#include "productart/ProductGeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMap>
#include <QTextStream>
#include <cstdio>

namespace {

using Pictures = QMap<QString, QImage>;  // resource path (":/...") -> picture

void AddButtons(Pictures& pictures)
{
    struct StateFile
    {
        ButtonState state;
        const char* suffix;
        bool checkableOnly;
    };
    const StateFile states[] = {{ButtonState::Normal, "", false},
                                {ButtonState::Hover, "-hover", false},
                                {ButtonState::Pressed, "-pressed", false},
                                {ButtonState::Active, "-active", true},
                                {ButtonState::ActiveHover, "-active-hover", true}};
    for (const ProductGeometry::Button& button : ProductGeometry::Buttons())
        for (const StateFile& s : states)
            if (button.checkable || !s.checkableOnly)
                pictures.insert(QStringLiteral(":/buttons/") + button.name + QLatin1String(s.suffix) + QStringLiteral(".png"),
                                DrawButton(button, s.state));
}

Pictures DrawEverything()
{
    Pictures pictures;
    pictures.insert(QStringLiteral(":/frames/ui_single_image.png"), DrawCameraFrame());
    pictures.insert(QStringLiteral(":/frames/settings.png"), DrawCarouselPanel());
    AddButtons(pictures);
    pictures.insert(QStringLiteral(":/icons/thumbnail-bg-tile.png"), DrawStripTile());
    pictures.insert(QStringLiteral(":/icons/transparent.png"), DrawTransparentItem());
    pictures.insert(QStringLiteral(":/icons/thumbnail_active.png"), DrawSelectedItem());
    pictures.insert(QStringLiteral(":/icons/squiggley_camera.png"), DrawPlaceholderCamera());
    pictures.insert(QStringLiteral(":/icons/envelope_24_normal.png"), DrawEnvelope(false));
    pictures.insert(QStringLiteral(":/icons/envelope_24_active.png"), DrawEnvelope(true));
    // The window's own sizes (16, 24, 48, 128) and the rest of the desktop's icon theme sizes.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        pictures.insert(QStringLiteral(":/icons/app_%1.png").arg(size), DrawApplicationIcon(size));
    pictures.insert(QStringLiteral(":/Disk-header.png"), DrawDialogHeader(Glyphs::Disk, QStringLiteral("Save to Disk")));
    pictures.insert(QStringLiteral(":/Flickr-header.png"),
                    DrawDialogHeader(Glyphs::CloudUpload, QStringLiteral("Upload to Flickr")));
    pictures.insert(QStringLiteral(":/FB-header.png"),
                    DrawDialogHeader(Glyphs::CloudUpload, QStringLiteral("Upload to Facebook")));
    pictures.insert(QStringLiteral(":/product_logo.png"), DrawProductLogo());
    pictures.insert(QStringLiteral(":/company_logo.png"), DrawCompanyLogo());
    // The credits' picture: the camera itself, assembled and small.
    pictures.insert(QStringLiteral(":/About.png"), AssembleCameraWindow(pictures, QSize(420, 290)).convertToFormat(QImage::Format_ARGB32));
    return pictures;
}

QString FileName(const QString& resourcePath)
{
    return resourcePath.mid(2);  // ":/frames/x.png" -> "frames/x.png"
}

bool Save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImageWriter writer(path, "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

bool WriteResourceList(const Pictures& pictures, const QString& folder)
{
    QFile file(folder + QStringLiteral("/product.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    QTextStream out(&file);
    out << "<!DOCTYPE RCC>\n<!-- Written by tools/MakeProductArt.cpp with the pictures it draws. -->\n"
           "<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        out << "    <file>" << FileName(it.key()).toHtmlEscaped() << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    return out.status() == QTextStream::Ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int previewAt = args.indexOf(QStringLiteral("--preview"));
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')) || (previewAt >= 0 && previewAt + 1 >= args.size())) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [--preview SHEET.png]\n", argv[0]);
        return 2;
    }
    if (!FontsAvailable()) {
        std::fprintf(stderr, "the fonts DejaVu Sans (Book, Bold) and DejaVu Serif Bold Italic are needed (Debian packages "
                             "fonts-dejavu-core and fonts-dejavu-extra)\n");
        return 1;
    }
    const QString folder = args.first();
    const Pictures pictures = DrawEverything();
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        if (!Save(it.value(), folder + QLatin1Char('/') + FileName(it.key())))
            return 1;
    if (!WriteResourceList(pictures, folder))
        return 1;
    if (previewAt >= 0 && !Save(ComposePreviewSheet(pictures), args.at(previewAt + 1)))
        return 1;
    std::printf("%d pictures in %s\n", static_cast<int>(pictures.size()), qPrintable(folder));
    return 0;
}
