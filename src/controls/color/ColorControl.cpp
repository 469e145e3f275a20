/*
 * Lets the user choose a colour by swatch, menu or screen eyedropper and sends each final choice
 * through Commit, which shows it, announces it and ends the undo step. The swatch holds the
 * current value; pushed values and eyedropper moves change only the swatch. The controls share one
 * colour history, created by the first and released with the last, to which swatch and eyedropper
 * picks are added. The menu shows the history's colours as icons made when it is built, so it is
 * rebuilt on each mouse press before the button opens it.
 */
#include "controls/color/ColorControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "bridge/GeneralFilter.h"
#include "controls/color/ColorControlSwatch.h"
#include "controls/color/ColorHistory.h"
#include "output/host/IHostAdapter.h"

std::shared_ptr<ColorHistory> ColorControl::sharedHistory;
int ColorControl::instanceCount = 0;

namespace {

const QString EyedropperImage = QStringLiteral(":/icons/eyedropper_16_normal.png");

using HostColorQuery = void (IHostAdapter::*)(int*, short*);

// One of the host's fixed colours; the default grey without a host.
BVColor HostColor(HostColorQuery query)
{
    IHostAdapter* host = CurrentHost();
    if (!host)
        return BVColor();
    int model = 0;
    short values[4] = {0, 0, 0, 0};
    (host->*query)(&model, values);
    return BVColor(model, values[0], values[1], values[2], values[3]);
}

} // namespace

ColorControl::ColorControl(int key, const QString& labelText, const QString& toolTip, bool showEyedropper)
    : key(key), historyActions(ColorHistory::Size, nullptr), showEyedropper(showEyedropper)
{
    ++instanceCount;
    // This also holds when a control is made after the last one has gone; the history is then
    // created afresh, while the static below keeps the exit routine from being registered twice.
    if (!sharedHistory) {
        sharedHistory = std::make_shared<ColorHistory>();
        // A colour control still alive when the program ends has the history written
        // while the settings store can still be reached.
        static const bool forgottenAtExit = (qAddPostRoutine(&ColorControl::ForgetSharedHistory), true);
        Q_UNUSED(forgottenAtExit)
    }
    // Both colours must be read before RefreshMenu runs, because the menu's icons are drawn from
    // them.
    foregroundColor = HostColor(&IHostAdapter::GetForegroundColor);
    backgroundColor = HostColor(&IHostAdapter::GetBackgroundColor);
    setToolTip(toolTip);

    label = new QLabel(labelText);
    swatch = new ColorControlSwatch;
    connect(swatch, &ColorControlSwatch::ColorPicked, this, &ColorControl::SwatchColorPicked);

    menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("colorControlButton"));
    menuButton->setIcon(QIcon(QStringLiteral(":/icons/color_picker_menu_16_normal.png")));
    RefreshMenu();
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton#colorControlButton {padding-left:9px;padding-right:11px;"
                                             "padding-top:3px;padding-bottom:3px;}"));
    // The filter sees a press before the button does, so the instant popup opens the menu the
    // filter has just built.
    menuButton->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->addWidget(label);
    layout->addWidget(swatch);
    layout->addWidget(menuButton);

    connect(this, &ColorControl::colorSelected, this, &ColorControl::EyeDropperColorSelected);
    connect(&eyedropper, &ScreenEyedropper::Moved, this, &ColorControl::EyedropperMoved);
    connect(&eyedropper, &ScreenEyedropper::Released, this, &ColorControl::EyedropperReleased);
}

ColorControl::~ColorControl()
{
    // The count spans the colour controls of the whole program. When ForgetSharedHistory has run
    // before, the pointer is already null and the reset does nothing.
    if (--instanceCount == 0)
        sharedHistory.reset();
}

ColorHistory* ColorControl::SharedHistory()
{
    // Null before the first control, after the last one and after ForgetSharedHistory. The caller
    // does not share ownership and must not keep the pointer beyond the last control.
    return sharedHistory.get();
}

BVColor ColorControl::GetColor() const
{
    return swatch->color;
}

QPixmap ColorControl::CreateColorIcon(const QColor& color)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::black);
    QPainter painter(&icon);
    // Inside the black outline of one pixel lies a white one, which leaves a 12 by 12 field of the
    // colour in the 16 by 16 icon.
    painter.fillRect(icon.rect().adjusted(1, 1, -1, -1), Qt::white);
    painter.fillRect(icon.rect().adjusted(2, 2, -2, -2), color);
    return icon;
}

QMenu* ColorControl::CreateColorMenu()
{
    // Made without a parent, so the caller owns it; RefreshMenu puts it into a unique_ptr at once.
    auto* fresh = new QMenu;
    // Shows why an eyedropper that cannot work here is off.
    fresh->setToolTipsVisible(true);
    if (showEyedropper) {
        QAction* pick = fresh->addAction(QIcon(EyedropperImage), tr("Eyedropper"), this,
                                         &ColorControl::EyedropperSelected);
        if (!ScreenEyedropper::IsAvailable()) {
            pick->setEnabled(false);
            pick->setToolTip(ScreenEyedropper::UnavailableReason());
        }
    }
    fresh->addSeparator();
    fresh->addAction(CreateColorIcon(foregroundColor.ToQColor()), tr("Foreground Color"), this,
                     &ColorControl::ForegroundSelected);
    fresh->addAction(CreateColorIcon(backgroundColor.ToQColor()), tr("Background Color"), this,
                     &ColorControl::BackgroundSelected);
    fresh->addSeparator();
    fresh->addAction(CreateColorIcon(blackColor.ToQColor()), tr("Black"), this, &ColorControl::BlackSelected);
    fresh->addAction(CreateColorIcon(whiteColor.ToQColor()), tr("White"), this, &ColorControl::WhiteSelected);
    fresh->addSeparator();
    for (int i = 0; i < ColorHistory::Size; ++i) {
        // Once the shared history is gone the entries show the default colour, and
        // ColorHistorySelected ignores a click on them.
        const BVColor entry = sharedHistory ? sharedHistory->colors[i] : BVColor();
        QAction* action = fresh->addAction(CreateColorIcon(entry.ToQColor()), tr("History %1").arg(i), this,
                                           &ColorControl::ColorHistorySelected);
        // ColorHistorySelected reads this index back from the action that was triggered, so one
        // slot serves the whole list.
        action->setData(i);
        // The pointers into the previous menu are replaced before that menu is deleted, so
        // AddToColorHistory does not touch a dead action.
        historyActions[i] = action;
    }
    return fresh;
}

void ColorControl::RefreshMenu()
{
    std::unique_ptr<QMenu> fresh(CreateColorMenu());
    // setMenu does not take ownership; the menu member has to keep the object alive for as long as
    // the button uses it.
    menuButton->setMenu(fresh.get());
    // The menu shown so far goes once the button holds the new one.
    menu.swap(fresh);
}

void ColorControl::ForgetSharedHistory()
{
    sharedHistory.reset();
}

bool ColorControl::eventFilter(QObject* watched, QEvent* event)
{
    // Another colour control may have changed the shared history since this menu was
    // made: every press on the button opens a menu made just now.
    if (watched == menuButton && event->type() == QEvent::MouseButtonPress) {
        QMenu* previous = menu.release();
        RefreshMenu();
        delete previous;
    }
    // The press is not consumed here, since the button still has to receive it to open the menu.
    return ParameterControl::eventFilter(watched, event);
}

void ColorControl::SetValueWithKey(int k, QVariant value)
{
    if (k != key)
        return;
    BVColor color;
    color.FromString(value.toString());
    swatch->color = color;
    swatch->update();
}

void ColorControl::Commit(const BVColor& color)
{
    swatch->color = color;
    swatch->update();
    // The value goes out before the undo step, so whoever records the step has already been told
    // the new colour.
    emit ValueChanged(key, QVariant(color.ToString()));
    emit AddUndoStep();
}

void ColorControl::AddToColorHistory(const BVColor& color)
{
    if (!sharedHistory)
        return;
    sharedHistory->Add(color);
    for (int i = 0; i < ColorHistory::Size; ++i) {
        // The slots are null until CreateColorMenu fills them. Only this control's icons are
        // updated here; the menus of other controls catch up when their own button is pressed.
        if (historyActions[i])
            historyActions[i]->setIcon(CreateColorIcon(sharedHistory->colors[i].ToQColor()));
    }
}

void ColorControl::SwatchColorPicked(const BVColor& color)
{
    Commit(color);
    AddToColorHistory(color);
}

// The host's colours, black and white are committed without being added to the history, as are
// colours chosen from the history itself.
void ColorControl::ForegroundSelected()
{
    Commit(foregroundColor);
}

void ColorControl::BackgroundSelected()
{
    Commit(backgroundColor);
}

void ColorControl::WhiteSelected()
{
    Commit(whiteColor);
}

void ColorControl::BlackSelected()
{
    Commit(blackColor);
}

void ColorControl::ColorHistorySelected()
{
    const auto* action = qobject_cast<QAction*>(sender());
    // sender() is null when the slot is called directly and not through a signal; there is then no
    // index to read.
    if (!action || !sharedHistory)
        return;
    const int index = action->data().toInt();
    if (index >= 0 && index < ColorHistory::Size)
        Commit(sharedHistory->colors[index]);
}

void ColorControl::EyedropperSelected()
{
    eyedropper.Start(EyedropperImage, this);
}

void ColorControl::EyedropperMoved(QPoint globalPosition)
{
    // Only shown while the pointer moves; the parameter changes at the release.
    swatch->color = BVColor(QColor(ScreenEyedropper::PixelAt(globalPosition)));
    swatch->update();
}

void ColorControl::EyedropperReleased(QPoint globalPosition)
{
    // Read once, so that the committed colour and the history entry come from the same pixel even
    // if the screen changes in between.
    const QRgb pixel = ScreenEyedropper::PixelAt(globalPosition);
    // The constructor connects this signal to EyeDropperColorSelected, so the colour is committed
    // before it enters the history.
    emit colorSelected(pixel);
    AddToColorHistory(BVColor(QColor(pixel)));
}

void ColorControl::EyeDropperColorSelected(QRgb pixel)
{
    Commit(BVColor(QColor(pixel)));
}
