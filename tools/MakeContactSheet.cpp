// Renders one photo with every factory preset into a labelled contact sheet, so that all
// the presets can be judged side by side:
//
//     build/tools/ombrel_make_contact_sheet PHOTO data SHEET.png [CELL-WIDTH]
//
// Each preset renders as the carousels preview it: the "Neutral" setting with the preset
// loaded over it. The photo is scaled to the cell width first, as the previews are.

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "presets/PresetRenderer.h"

namespace {

constexpr int Columns = 6;
constexpr int LabelHeight = 28;
constexpr int Gap = 8;
constexpr int Seed = 1234;

struct Cell
{
    QString label;
    QImage image;
};

QImage Sheet(const QList<Cell>& cells, int cellWidth, int cellHeight)
{
    const int rows = (cells.size() + Columns - 1) / Columns;
    QImage sheet(Gap + Columns * (cellWidth + Gap), Gap + rows * (cellHeight + LabelHeight + Gap),
                 QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 44));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    for (int i = 0; i < cells.size(); ++i) {
        const int x = Gap + (i % Columns) * (cellWidth + Gap);
        const int y = Gap + (i / Columns) * (cellHeight + LabelHeight + Gap);
        if (cells[i].image.isNull())
            painter.fillRect(x, y, cellWidth, cellHeight, QColor(200, 0, 200));
        else
            painter.drawImage(x, y, cells[i].image);
        painter.setPen(QColor(235, 235, 235));
        painter.drawText(QRect(x, y + cellHeight, cellWidth, LabelHeight), Qt::AlignCenter, cells[i].label);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // The labels need fonts, which need an application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PHOTO DATA-FOLDER SHEET.png [CELL-WIDTH]\n", argv[0]);
        return 2;
    }
    const QImage photo(QString::fromLocal8Bit(argv[1]));
    if (photo.isNull()) {
        std::fprintf(stderr, "cannot read the photo %s\n", argv[1]);
        return 1;
    }
    const QString dataFolder = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int cellWidth = argc == 5 ? std::max(32, std::atoi(argv[4])) : 300;
    const QImage scaled = photo.scaled(cellWidth, cellWidth, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    const PresetRenderer renderer(dataFolder + QStringLiteral("/ColorFilm"), dataFolder);
    QList<Cell> cells;
    cells << Cell{QStringLiteral("Photo"), scaled};
    for (const PresetFile& preset : renderer.Presets()) {
        ParameterMap parameters;
        const QString label = preset.category.isEmpty() ? preset.name : preset.category + QStringLiteral(": ") + preset.name;
        if (!renderer.ParametersFor(preset, parameters)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(preset.path));
            cells << Cell{label, QImage()};
            continue;
        }
        cells << Cell{label, renderer.Render(parameters, scaled, Seed)};
    }
    const QString output = QString::fromLocal8Bit(argv[3]);
    if (!Sheet(cells, scaled.width(), scaled.height()).save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s: %d presets\n", qPrintable(output), int(cells.size()) - 1);
    return 0;
}
