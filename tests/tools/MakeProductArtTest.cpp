// The product window is drawn from these pictures at fixed pixel places: the preview and
// the photo strip show through the camera's windows, the carousels through the panel's,
// and the window repeats two bands of the camera to fill other proportions. A picture that
// moves a window, covers one, or puts detail into a band breaks the window, so the
// generator's output is checked against those places, and the committed pictures against
// the generator.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "PictureDifference.h"
#include "support/TempFolder.h"

namespace {

const QSize CameraSize(2100, 1450);
// Inclusive corners, where the window puts the strip, the preview and the carousels.
const QRect StripWindow(QPoint(225, 224), QPoint(782, 384));
const QRect PreviewWindow(QPoint(210, 500), QPoint(1275, 1343));
const QRect CarouselArea(QPoint(1505, 487), QPoint(1894, 1368));
// The carousel panel's strips, in its own pixels.
const QRect PanelStrips[] = {QRect(14, 69, 370, 282), QRect(14, 412, 370, 282), QRect(14, 754, 370, 282)};

struct ButtonCase
{
    const char* name;
    bool checkable;
    QSize fixedSize;  // empty where the window takes whatever size the picture has
};

// Every image button of the camera and the carousel panel.
const ButtonCase Buttons[] = {
    {"todisk", false, {}},          {"flickr", false, {}},      {"facebook", false, {}},
    {"random", false, {}},          {"double-exposure", true, {}}, {"done", false, {}},
    {"plus", false, {}},            {"minus", false, {}},       {"left arrow", false, {}},
    {"right arrow", false, {}},     {"help", false, {}},        {"select_all", false, {}},
    {"rss", true, {}},              {"size_toggle", true, {}},  {"resize", false, {}},
    {"settings_left", false, {48, 48}}, {"settings_right", false, {48, 48}}, {"setting_switch", true, {61, 61}},
};

QStringList ButtonFiles(const ButtonCase& button)
{
    QStringList states = {QString(), QStringLiteral("-hover"), QStringLiteral("-pressed")};
    if (button.checkable)
        states << QStringLiteral("-active") << QStringLiteral("-active-hover");
    QStringList files;
    for (const QString& state : states)
        files << QStringLiteral("buttons/") + QString::fromUtf8(button.name) + state + QStringLiteral(".png");
    return files;
}

// Every picture the window, its carousels and dialogs ask for, besides the buttons.
const char* const OtherPictures[] = {
    "frames/ui_single_image.png", "frames/settings.png",        "icons/thumbnail-bg-tile.png",
    "icons/transparent.png",      "icons/thumbnail_active.png", "icons/squiggley_camera.png",
    "icons/envelope_24_normal.png", "icons/envelope_24_active.png", "icons/app_16.png",
    "icons/app_24.png",           "icons/app_32.png",           "icons/app_48.png",
    "icons/app_64.png",           "icons/app_128.png",          "icons/app_256.png",
    "Disk-header.png",            "Flickr-header.png",          "FB-header.png",
    "product_logo.png",           "company_logo.png",           "About.png",
};

QStringList ExpectedFiles()
{
    QStringList files;
    for (const ButtonCase& button : Buttons)
        files << ButtonFiles(button);
    for (const char* picture : OtherPictures)
        files << QString::fromLatin1(picture);
    return files;
}

int AlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// The first pixel of `area` whose alpha is not `alpha`, or a null point.
QPoint FirstPixelWithOtherAlpha(const QImage& image, const QRect& area, int alpha)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (AlphaAt(image, x, y) != alpha)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

std::string Describe(const QPoint& p)
{
    return p.x() < 0 ? std::string("none") : "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

// How far a committed picture may lie from what the generator draws on this CPU. Qt turns
// premultiplied pixels into the file's straight colour with an approximate reciprocal on
// CPUs with SSE4.1, which rounds partly transparent pixels one level apart from CPU to CPU
// and from the plain path. Measured with every QT_NO_CPU_FEATURE setting that changes
// Qt's paths, the committed pictures and the generator's never differed premultiplied;
// one level more covers vector paths a CPU without them never takes. A picture edited by
// hand or drawn by a changed generator lies tens of levels away somewhere.
constexpr int QtRoundingLevels = 2;

class MakeProductArtTest : public ::testing::Test
{
protected:
    // The generator runs once for the whole suite: its output does not depend on the test.
    static void SetUpTestSuite()
    {
        output = std::make_unique<TempFolder>();
        QProcess generator;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        generator.setProcessEnvironment(environment);
        generator.setProcessChannelMode(QProcess::MergedChannels);
        generator.start(QStringLiteral(OMBREL_PRODUCT_ART_TOOL), {output->path()});
        finished = generator.waitForFinished(120000) && generator.exitStatus() == QProcess::NormalExit &&
                   generator.exitCode() == 0;
        log = QString::fromLocal8Bit(generator.readAll());
    }

    static void TearDownTestSuite() { output.reset(); }

    void SetUp() override { ASSERT_TRUE(finished) << log.toStdString(); }

    static QImage Generated(const QString& file) { return QImage(output->filePath(file)); }

    static std::unique_ptr<TempFolder> output;
    static bool finished;
    static QString log;
};

std::unique_ptr<TempFolder> MakeProductArtTest::output;
bool MakeProductArtTest::finished = false;
QString MakeProductArtTest::log;

TEST_F(MakeProductArtTest, ResourceListNamesExactlyThePicturesTheWindowAsksFor)
{
    QFile list(output->filePath(QStringLiteral("product.qrc")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> listed;
    static const QRegularExpression entry(QStringLiteral("<file>([^<]+)</file>"));
    for (auto it = entry.globalMatch(QString::fromUtf8(list.readAll())); it.hasNext();)
        listed.insert(it.next().captured(1));
    const QStringList expected = ExpectedFiles();
    EXPECT_EQ(listed, QSet<QString>(expected.begin(), expected.end()));
    for (const QString& file : expected) {
        SCOPED_TRACE(file.toStdString());
        const QImage image = Generated(file);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.hasAlphaChannel() || file == QLatin1String("icons/thumbnail-bg-tile.png"));
    }
}

TEST_F(MakeProductArtTest, PicturesHaveTheSizesTheWindowLaysOut)
{
    const struct
    {
        const char* file;
        QSize size;
    } sized[] = {
        {"frames/ui_single_image.png", CameraSize},  {"frames/settings.png", {389, 1059}},
        {"icons/transparent.png", {500, 500}},       {"icons/envelope_24_normal.png", {24, 24}},
        {"icons/envelope_24_active.png", {24, 24}},  {"icons/app_16.png", {16, 16}},
        {"icons/app_24.png", {24, 24}},              {"icons/app_32.png", {32, 32}},
        {"icons/app_48.png", {48, 48}},              {"icons/app_64.png", {64, 64}},
        {"icons/app_128.png", {128, 128}},           {"icons/app_256.png", {256, 256}},
    };
    for (const auto& c : sized) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Generated(QString::fromLatin1(c.file)).size(), c.size);
    }
    // The window scales each state's picture on its own to the normal picture's size: a
    // state of another size would be squeezed.
    for (const ButtonCase& button : Buttons) {
        SCOPED_TRACE(button.name);
        const QStringList files = ButtonFiles(button);
        const QSize size = Generated(files.first()).size();
        if (!button.fixedSize.isEmpty()) {
            EXPECT_EQ(size, button.fixedSize);
        }
        for (const QString& file : files)
            EXPECT_EQ(Generated(file).size(), size) << file.toStdString();
    }
    const QImage blank = Generated(QStringLiteral("icons/transparent.png"));
    EXPECT_EQ(Describe(FirstPixelWithOtherAlpha(blank, blank.rect(), 0)), "none");
}

TEST_F(MakeProductArtTest, CameraIsOpenExactlyAtItsWindowsAndSolidAroundThem)
{
    const QImage camera = Generated(QStringLiteral("frames/ui_single_image.png"));
    ASSERT_EQ(camera.size(), CameraSize);
    for (const QRect& window : {StripWindow, PreviewWindow}) {
        SCOPED_TRACE(Describe(window.topLeft()));
        EXPECT_EQ(Describe(FirstPixelWithOtherAlpha(camera, window, 0)), "none");
        // No gap of desktop between the frame and what shows through the window.
        const QRect ring = window.adjusted(-6, -6, 6, 6);
        for (const QRect& edge : {QRect(ring.left(), ring.top(), ring.width(), 6), QRect(ring.left(), window.bottom() + 1, ring.width(), 6),
                                  QRect(ring.left(), ring.top(), 6, ring.height()), QRect(window.right() + 1, ring.top(), 6, ring.height())})
            EXPECT_EQ(Describe(FirstPixelWithOtherAlpha(camera, edge, 255)), "none");
    }
    // The carousel panel keeps its proportions and leaves part of its area to the camera.
    EXPECT_EQ(Describe(FirstPixelWithOtherAlpha(camera, CarouselArea, 255)), "none");
    // The body between and around the windows is solid.
    const QRect body(QPoint(40, 200), QPoint(2060, 1410));
    for (int y = body.top(); y <= body.bottom(); y += 3)
        for (int x = body.left(); x <= body.right(); x += 3)
            if (!StripWindow.contains(x, y) && !PreviewWindow.contains(x, y)) {
                ASSERT_EQ(AlphaAt(camera, x, y), 255) << Describe(QPoint(x, y));
            }
    // The window is translucent: the desktop shows round the camera's outline.
    for (const QPoint corner : {QPoint(0, 0), QPoint(2099, 0), QPoint(0, 1449), QPoint(2099, 1449), QPoint(800, 40)})
        EXPECT_EQ(AlphaAt(camera, corner.x(), corner.y()), 0) << Describe(corner);
}

TEST_F(MakeProductArtTest, CameraStretchBandsRepeatWithoutSeams)
{
    const QImage camera = Generated(QStringLiteral("frames/ui_single_image.png")).convertToFormat(QImage::Format_ARGB32);
    // The window repeats columns int(0.253 w) to int(0.355 w) and rows int(0.565 h) to
    // int(0.72 h); a few more on each side, since smoothing reads neighbours when it scales.
    const int left = int(0.253 * 2100) - 6, right = int(0.355 * 2100) + 6;
    const int top = int(0.565 * 1450) - 6, bottom = int(0.72 * 1450) + 6;
    for (int y = 0; y < camera.height(); ++y)
        for (int x = left + 1; x <= right; ++x)
            ASSERT_EQ(camera.pixel(x, y), camera.pixel(left, y)) << Describe(QPoint(x, y));
    for (int y = top + 1; y <= bottom; ++y)
        for (int x = 0; x < camera.width(); ++x)
            ASSERT_EQ(camera.pixel(x, y), camera.pixel(x, top)) << Describe(QPoint(x, y));
}

TEST_F(MakeProductArtTest, CarouselPanelShowsItsStripsThroughAndJoinsTheCameraPanel)
{
    const QImage panel = Generated(QStringLiteral("frames/settings.png"));
    ASSERT_EQ(panel.size(), QSize(389, 1059));
    for (const QRect& strip : PanelStrips) {
        SCOPED_TRACE(Describe(strip.topLeft()));
        EXPECT_EQ(Describe(FirstPixelWithOtherAlpha(panel, strip, 0)), "none");
    }
    // The lists lie under the panel: everywhere else it must cover them.
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x) {
            bool inStrip = false;
            for (const QRect& strip : PanelStrips)
                inStrip = inStrip || strip.contains(x, y);
            if (!inStrip) {
                ASSERT_EQ(AlphaAt(panel, x, y), 255) << Describe(QPoint(x, y));
            }
        }
    // Scaled to keep its proportions, the panel leaves part of the camera's carousel area
    // showing beside it; the two surfaces must be one colour, or an edge shows.
    const QImage camera = Generated(QStringLiteral("frames/ui_single_image.png"));
    EXPECT_EQ(panel.pixel(386, 3), camera.pixel(CarouselArea.right() - 4, CarouselArea.center().y()));
    EXPECT_EQ(panel.pixel(2, 1056), camera.pixel(CarouselArea.left() + 4, CarouselArea.bottom() - 4));
}

TEST_F(MakeProductArtTest, ButtonsAreShapedNotSquare)
{
    // The buttons lie on the camera; a picture opaque into its corners would show a box.
    for (const ButtonCase& button : Buttons)
        for (const QString& file : ButtonFiles(button)) {
            SCOPED_TRACE(file.toStdString());
            const QImage image = Generated(file);
            const int w = image.width() - 1, h = image.height() - 1;
            for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
                EXPECT_EQ(AlphaAt(image, corner.x(), corner.y()), 0) << Describe(corner);
            EXPECT_NE(Describe(FirstPixelWithOtherAlpha(image, image.rect(), 0)), "none") << "nothing drawn";
        }
}

TEST_F(MakeProductArtTest, CommittedPicturesAreWhatTheGeneratorDraws)
{
    // A picture edited by hand, or a generator changed without running it, would drift
    // apart from the committed resources.
    const QString committed = QStringLiteral(OMBREL_PRODUCT_ART_DIR);
    for (const QString& file : ExpectedFiles()) {
        SCOPED_TRACE(file.toStdString());
        const QImage mine(committed + QLatin1Char('/') + file);
        ASSERT_FALSE(mine.isNull());
        const PictureDifference difference = PictureDifference::Between(mine, Generated(file));
        EXPECT_LE(difference.largest, QtRoundingLevels) << "at " << Describe(difference.where);
    }
    QFile committedList(committed + QStringLiteral("/product.qrc")), generatedList(output->filePath(QStringLiteral("product.qrc")));
    ASSERT_TRUE(committedList.open(QIODevice::ReadOnly) && generatedList.open(QIODevice::ReadOnly));
    EXPECT_EQ(committedList.readAll(), generatedList.readAll());
}

// Without the serif's real Bold Italic face (fonts-dejavu-extra), Qt would slant the bold
// one under the same family name and the pictures would drift from the committed ones: the
// generator refuses, naming the packages, and writes nothing.
TEST(MakeProductArtFonts, RefusesToDrawWithoutTheBoldItalicSerifFace)
{
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    TempFolder fonts, output;
    QDir().mkpath(fonts.filePath(QStringLiteral("faces")));
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
        ASSERT_TRUE(QFile::exists(dejavu + face)) << face << " (fonts-dejavu-core) is missing";
        ASSERT_TRUE(QFile::link(dejavu + face, fonts.filePath(QStringLiteral("faces/")) + face));
    }
    const QString config = fonts.writeFile(
        QStringLiteral("fonts.conf"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
            .arg(fonts.filePath(QStringLiteral("faces")), fonts.filePath(QStringLiteral("cache")))
            .toUtf8());
    QProcess generator;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    generator.setProcessEnvironment(environment);
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start(QStringLiteral(OMBREL_PRODUCT_ART_TOOL), {output.path()});
    ASSERT_TRUE(generator.waitForFinished(120000));
    const QString said = QString::fromLocal8Bit(generator.readAll());
    EXPECT_EQ(generator.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("fonts-dejavu-extra"))) << said.toStdString();
    EXPECT_TRUE(QDir(output.path()).isEmpty());
}

// `edit` changes each pixel's straight colour in place.
QImage Edited(const QImage& picture, const std::function<QRgb(const QImage&, int, int)>& edit)
{
    const QImage original = picture.convertToFormat(QImage::Format_ARGB32);
    QImage edited = original;
    for (int y = 0; y < edited.height(); ++y)
        for (int x = 0; x < edited.width(); ++x)
            edited.setPixel(x, y, edit(original, x, y));
    return edited;
}

int Lowered(int level)
{
    return level > 0 ? level - 1 : level;
}

TEST_F(MakeProductArtTest, ComparisonTakesAnotherCpusRoundingButCatchesSmallRealEdits)
{
    // Coloured, with soft edges and a flat inside: a recolouring and a move both show.
    const QImage picture = Generated(QStringLiteral("icons/app_48.png"));
    ASSERT_EQ(picture.size(), QSize(48, 48));
    const struct
    {
        const char* name;
        std::function<QRgb(const QImage&, int, int)> edit;
        bool caught;
    } cases[] = {
        // What another CPU writes: #8080802A where this one writes #7F7F7F2A.
        {"every partly transparent pixel a level darker",
         [](const QImage& p, int x, int y) {
             const QRgb c = p.pixel(x, y);
             return qAlpha(c) == 0 || qAlpha(c) == 255 ? c
                                                       : qRgba(Lowered(qRed(c)), Lowered(qGreen(c)), Lowered(qBlue(c)), qAlpha(c));
         },
         false},
        {"three by three pixels touched up",
         [](const QImage& p, int x, int y) {
             const QRgb c = p.pixel(x, y);
             const bool touched = std::abs(x - 24) <= 1 && std::abs(y - 24) <= 1;
             return touched ? qRgba(qRed(c) ^ 0x20, qGreen(c), qBlue(c), qAlpha(c)) : c;
         },
         true},
        {"moved a pixel right", [](const QImage& p, int x, int y) { return x == 0 ? 0u : p.pixel(x - 1, y); }, true},
        {"recoloured, red for blue",
         [](const QImage& p, int x, int y) {
             const QRgb c = p.pixel(x, y);
             return qRgba(qBlue(c), qGreen(c), qRed(c), qAlpha(c));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureDifference difference = PictureDifference::Between(Edited(picture, c.edit), picture);
        EXPECT_EQ(difference.largest > QtRoundingLevels, c.caught) << difference.largest << " at " << Describe(difference.where);
    }
}

} // namespace
