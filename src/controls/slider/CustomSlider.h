#pragma once

#include <QFont>
#include <QSlider>
#include <QString>

class QStyleOptionSlider;

// The slider of a parameter row: a click puts the handle under the pointer and a drag
// goes on from there; a double click returns to 0; on a range symmetric about 0 the
// handle snaps to 0 near the centre, which a line marks. The caption is drawn above the
// groove. The wheel is left to the panel, which scrolls.
class CustomSlider : public QSlider
{
    Q_OBJECT

public:
    CustomSlider();

    QString caption;

    QSize sizeHint() const override;
    // The widget's font, made smaller where needed so that the caption fits above the
    // handle and within the slider's width whatever the system's font.
    QFont CaptionFont() const;

signals:
    // The end of a gesture: the left button was released.
    void AddUndoStep();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsSymmetric() const { return minimum() == -maximum(); }
    QRect SubControlRect(const QStyleOptionSlider& option, int subControl) const;
};
