#pragma once

#include <QPixmap>
#include <QRgb>
#include <QString>
#include <QVector>
#include <memory>

#include "controls/ParameterControl.h"
#include "controls/color/ScreenEyedropper.h"
#include "imaging/color/BVColor.h"

class ColorControlSwatch;
class ColorHistory;
class QAction;
class QLabel;
class QMenu;
class QToolButton;

// A colour parameter: a label, the colour's swatch and a menu button in one row. The value
// is the colour's text ("RGB: r g b "). The user sets it through the host's colour dialog
// (a click on the swatch), the menu (the host's foreground and background colours, black,
// white and the six colours picked last, which every colour control of the program shares)
// or the eyedropper, which picks any pixel on the screen.
//
// The preferences use it too, with keys of their own and without the eyedropper.
class ColorControl : public ParameterControl
{
    Q_OBJECT

public:
    // Made without a parent; its owner places it. Works without a filter bridge too
    // (the foreground and background entries then show the default grey).
    ColorControl(int key, const QString& label, const QString& toolTip, bool showEyedropper);
    ~ColorControl() override;

    QVector<int> GetKeys() override { return {key}; }
    BVColor GetColor() const;

    // A 16 x 16 icon: the colour inside a white, then a black one-pixel frame.
    static QPixmap CreateColorIcon(const QColor& color);
    // The history every colour control shares; null while no colour control exists.
    static ColorHistory* SharedHistory();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The eyedropper picked this screen pixel.
    void colorSelected(QRgb pixel);
    void AddUndoStep();

public slots:
    // Shows the colour the value's text names (RGB 192, 192, 192 when it names none),
    // when key is this control's; reports nothing.
    void SetValueWithKey(int key, QVariant value) override;
    void SwatchColorPicked(const BVColor& color);
    void EyedropperSelected();
    void ForegroundSelected();
    void BackgroundSelected();
    void WhiteSelected();
    void BlackSelected();
    void ColorHistorySelected();
    void EyeDropperColorSelected(QRgb pixel);

private:
    // A new menu showing the history as it is now, and its history entries noted.
    QMenu* CreateColorMenu();
    // The button gets a new menu; the control owns only the latest.
    void RefreshMenu();
    static void ForgetSharedHistory();
    // The colour becomes the value: shown, reported, one undo step.
    void Commit(const BVColor& color);
    void AddToColorHistory(const BVColor& color);
    void EyedropperMoved(QPoint globalPosition);
    void EyedropperReleased(QPoint globalPosition);

    int key;
    QLabel* label;
    ColorControlSwatch* swatch;
    QToolButton* menuButton;
    // The history entries of the current menu, by index.
    QVector<QAction*> historyActions;
    BVColor foregroundColor;
    BVColor backgroundColor;
    BVColor whiteColor{255, 255, 255};
    BVColor blackColor{0, 0, 0};
    std::unique_ptr<QMenu> menu;
    ScreenEyedropper eyedropper;
    bool showEyedropper;

    static std::shared_ptr<ColorHistory> sharedHistory;
    static int instanceCount;
};
