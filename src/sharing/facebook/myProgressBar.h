#pragma once

#include <QProgressBar>
#include <QString>

class QFontMetrics;

// A progress bar with a caption written over its left part, so that one line says both
// what is loading and how far it has come. The bar's figure ("100%") stands at its right
// end, and a caption too long for the room left of it is shortened in the middle.
class myProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit myProgressBar(QWidget* parent = nullptr);

    // Drawn from now on.
    void SetCaption(const QString& text);
    QString Caption() const { return caption; }

    // Where the caption starts and how far above the bottom its baseline stands.
    static constexpr int CaptionLeft = 5;
    static constexpr int CaptionBottom = 6;

    // The two texts of a bar width pixels wide: the caption as it fits left of the figure,
    // and where the figure begins.
    struct Texts
    {
        QString caption;
        int figureLeft = 0;
    };
    static Texts LayOut(const QFontMetrics& metrics, int width, const QString& caption, const QString& figure);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption;
};
