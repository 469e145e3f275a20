/*
 * Keeps one ToneCurveSet as the shared state of the canvas, the point boxes, the sliders and the
 * eyedroppers, and turns changes to it into parameter texts. A user's edit changes the set first,
 * in the canvas or in a slot here; then the channels concerned are reported through ValueChanged
 * and the widgets refreshed. Values arriving through SetValueWithKey go the other way and are not
 * reported. The combo box index, currentChannel and canvas->channel stand for the same channel,
 * and a code's position in keys is its channel number.
 */
#include "controls/curves/ToneCurveControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTextStream>
#include <QVBoxLayout>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "bridge/GeneralFilter.h"
#include "controls/color/ScreenEyedropper.h"
#include "controls/curves/CanvasBar.h"
#include "controls/curves/ChannelItemDelegate.h"
#include "controls/curves/ColorPickButton.h"
#include "controls/curves/CurveCanvas.h"
#include "controls/curves/ToneCurveDocument.h"
#include "controls/slider/DoubleSpinBox.h"
#include "controls/slider/IntSliderControl.h"
#include "filters/CreateFilter.h"
#include "render/curves/ToneCurveData.h"
#include "imaging/color/BVColor.h"
#include "parameters/ParameterCodes.h"

namespace {

// Follows from the canvas's drawing frame: a curve value of 1 lands on pixel 2 + 256 = 258, and
// the same 2-pixel margin beyond it makes 260.
constexpr int CanvasSize = 260;
constexpr int BarThickness = 15;
// Room between the point boxes and the buttons beside them.
constexpr int BoxColumnGap = 40;
constexpr int ChannelListWidth = 90;
// The sliders run from -100 to 100 while the curve set holds fractions, so this is also the
// divisor between them: a slider at 35 sets an adjustment of 0.35.
constexpr int AdjustmentRange = 100;
// The default name in Save and the pattern in CurveFileFilter spell the suffix out themselves, so
// a new suffix has to be changed there as well.
const QString CurveFileSuffix = QStringLiteral(".f1c");

// Each eyedropper button is built with one of these values, and setColor switches on the same
// ones, so both ends depend on the numbers.
enum PointKind { BlackPoint = -1, GrayPoint = 0, WhitePoint = 1 };

// The adjustment each slider sets, by the slider's key.
const ToneAdjustment AdjustedBy[] = {ToneAdjustment::Contrast, ToneAdjustment::Shadows, ToneAdjustment::Midtones,
                                     ToneAdjustment::Highlights};

// Without a current filter the answer is false, and the editor opens with the four colour
// channels. The constructor asks once; a filter change later does not alter grayMode.
bool IsGrayFilter()
{
    return CurrentGeneralFilter && CurrentGeneralFilter->filter
           && CurrentGeneralFilter->filter->filterType == BlackAndWhiteFilterType;
}

} // namespace

// The order matters: the canvas must exist before it is given the curve set, and signals are
// connected only after the widgets are filled. Adding the first entry to an empty combo box
// already changes its current index, which would otherwise run currentChannelChanged during
// construction.
ToneCurveControl::ToneCurveControl(QWidget*) : grayMode(IsGrayFilter())
{
    BuildLayout();
    curveSet.Reset(ToneCurveSet::AllChannels);
    canvas->curveSet = &curveSet;
    ConnectParts();
    // Must stay in channel order (RGB or grey, red, green, blue): ReportChannel finds the code by
    // channel, and SetValueWithKey finds the channel by the code's position.
    keys = {ParameterCodes::CurveRgb, ParameterCodes::CurveRed, ParameterCodes::CurveGreen, ParameterCodes::CurveBlue};
}

void ToneCurveControl::BuildLayout()
{
    // Most widgets below are created without a parent; they become children of this control when
    // their layouts are added to this column, and are deleted with it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    const QString channelTip = tr("Channel the tone controls will affect");
    auto* channelLabel = new QLabel(tr("Channel:"));
    channelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    channelLabel->setToolTip(channelTip);
    channelCombo = new QComboBox;
    channelCombo->setMinimumWidth(ChannelListWidth);
    channelCombo->setToolTip(channelTip);
    // The entries' order is the channel numbering, as the index is used directly as the channel.
    // In grey mode the one entry is channel 0, the same slot RGB has otherwise.
    if (grayMode) {
        channelCombo->addItem(tr("Gray"));
    } else {
        channelCombo->addItems({tr("RGB"), tr("Red"), tr("Green"), tr("Blue")});
        // The combo box never deletes a delegate it is given: as its child it goes with it.
        channelCombo->setItemDelegate(new ChannelItemDelegate(channelCombo));
        // The list opens at least as wide as its names and shortcuts need.
        channelCombo->view()->setMinimumWidth(channelCombo->view()->sizeHintForColumn(0));
    }
    auto* channelRow = new QHBoxLayout;
    channelRow->addStretch();
    channelRow->addWidget(channelLabel);
    channelRow->addWidget(channelCombo);
    channelRow->addStretch();
    column->addLayout(channelRow);

    canvas = new CurveCanvas(this, grayMode);
    canvas->setMinimumSize(CanvasSize, CanvasSize);
    canvas->setMaximumSize(CanvasSize, CanvasSize);
    // The bars take their lengths from the canvas's minimum size, so the canvas has to be sized
    // first.
    outputBar = new CanvasBar;
    outputBar->setToolTip(tr("Displays the output brightness range; click to flip the orientation"));
    outputBar->setMinimumSize(BarThickness, canvas->minimumHeight());
    inputBar = new CanvasBar;
    inputBar->setToolTip(tr("Displays the input brightness range; click to flip the orientation"));
    inputBar->setMinimumSize(canvas->minimumWidth(), BarThickness);
    for (CanvasBar* bar : {outputBar, inputBar})
        bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* pointGrid = new QGridLayout;
    const QString inputTip = tr("The input value for the selected control point on the curve");
    const QString outputTip = tr("The output value for the selected control point on the curve");
    auto* inputLabel = new QLabel(tr("Input:"));
    auto* outputLabel = new QLabel(tr("Output:"));
    inputSpinBox = new DoubleSpinBox;
    outputSpinBox = new DoubleSpinBox;
    inputLabel->setToolTip(inputTip);
    inputSpinBox->setToolTip(inputTip);
    outputLabel->setToolTip(outputTip);
    outputSpinBox->setToolTip(outputTip);
    for (DoubleSpinBox* box : {inputSpinBox, outputSpinBox}) {
        // -1 stands for "no point": the box shows nothing then.
        box->setRange(-1.0, 100.0);
        // Qt shows this text only at the lower end of the range, so -1 must remain the minimum.
        // The blanks are needed too, because an empty text switches the feature off.
        box->setSpecialValueText(QStringLiteral("   "));
    }
    deleteButton = new QPushButton(tr("Delete"));
    deleteButton->setToolTip(tr("Deletes the currently selected control point on the curve"));
    deleteButton->setEnabled(false);

    struct Eyedropper
    {
        PointKind kind;
        const char* icon;
        QString toolTip;
    };
    const Eyedropper kinds[] = {
        {BlackPoint, ":/icons/eyedropper_black_16_normal.png",
         tr("Click to select a point in the preview window that will become pure black")},
        {GrayPoint, ":/icons/eyedropper_gray_16_normal.png",
         tr("Click to select a point in the preview window that will become neutral gray")},
        {WhitePoint, ":/icons/eyedropper_white_16_normal.png",
         tr("Click to select a point in the preview window that will become pure white")},
    };
    auto* eyedropperRow = new QHBoxLayout;
    // The position in kinds is also the position in eyedroppers: index 1 is the grey one, which
    // the grey-mode check after the loop relies on.
    for (int i = 0; i < 3; ++i) {
        auto* button = new ColorPickButton(nullptr, kinds[i].kind);
        button->setIcon(QIcon(QString::fromLatin1(kinds[i].icon)));
        button->setToolTip(kinds[i].toolTip);
        // Where the screen cannot be read, the button stays visible but disabled, and its tool tip
        // gives the reason instead of the instructions.
        if (!ScreenEyedropper::IsAvailable()) {
            button->setEnabled(false);
            button->setToolTip(ScreenEyedropper::UnavailableReason());
        }
        eyedroppers[i] = button;
        eyedropperRow->addWidget(button);
    }
    // A grey point would tint a grey image.
    if (grayMode)
        eyedroppers[1]->setEnabled(false);

    pointGrid->addWidget(inputLabel, 0, 0);
    pointGrid->addWidget(outputLabel, 1, 0);
    pointGrid->addWidget(inputSpinBox, 0, 1);
    pointGrid->addWidget(outputSpinBox, 1, 1);
    // Column 2 holds no widget; its minimum width alone makes the gap.
    pointGrid->setColumnMinimumWidth(2, BoxColumnGap);
    pointGrid->addWidget(deleteButton, 0, 3);
    pointGrid->addLayout(eyedropperRow, 1, 3);

    auto* canvasGrid = new QGridLayout;
    canvasGrid->addWidget(outputBar, 0, 0, Qt::AlignRight);
    canvasGrid->addWidget(canvas, 0, 1);
    canvasGrid->addWidget(inputBar, 1, 1);
    canvasGrid->addLayout(pointGrid, 2, 1);
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(canvasGrid);
    centred->addStretch();
    column->addLayout(centred);

    // Gives each slider the same range and appends it to the column at once, so the order of the
    // calls is the order on screen.
    const auto makeSlider = [column](int key, const QString& label, const QString& toolTip) {
        auto* slider = new IntSliderControl(key, label, toolTip, -AdjustmentRange, AdjustmentRange);
        column->addWidget(slider);
        return slider;
    };
    contrastSlider = makeSlider(
        ContrastKey, tr("Contrast"),
        tr("Increases or decreases the contrast of the image at the expense of detail in highlights and shadows"));
    shadowsSlider = makeSlider(ShadowsKey, tr("Shadows"), tr("Brightens or darkens only the shadows"));
    midtonesSlider =
        makeSlider(MidtonesKey, tr("Midtones (Brightness)"), tr("Brightens or darkens strongest in the midtones"));
    highlightsSlider = makeSlider(HighlightsKey, tr("Highlights"), tr("Brightens or darkens only the highlights"));

    loadButton = new QPushButton(tr("Load"));
    loadButton->setToolTip(tr("Load previously saved tone settings from a file"));
    saveButton = new QPushButton(tr("Save"));
    saveButton->setToolTip(tr("Save the current tone settings to a file"));
    resetButton = new QPushButton(tr("Reset"));
    resetButton->setToolTip(tr("Resets all the tone controls to their default position"));
    auto* fileRow = new QHBoxLayout;
    for (QPushButton* button : {loadButton, saveButton, resetButton}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        fileRow->addWidget(button);
    }
    column->addLayout(fileRow);
}

void ToneCurveControl::ConnectParts()
{
    connect(channelCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ToneCurveControl::currentChannelChanged);
    connect(canvas, &CurveCanvas::curveChanged, this, &ToneCurveControl::sendNewCurve);
    connect(canvas, &CurveCanvas::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
    connect(canvas, &CurveCanvas::mouseMoved, this, &ToneCurveControl::OnmouseMoved);
    connect(canvas, &CurveCanvas::pointSelected, this, &ToneCurveControl::ShowSelectedPoint);
    // The orientation is shared by both bars and the canvas, so a click on either bar has to
    // repaint all three, or they would disagree.
    for (CanvasBar* bar : {outputBar, inputBar}) {
        connect(bar, &CanvasBar::clicked, this, [this]() {
            outputBar->update();
            inputBar->update();
            canvas->update();
        });
    }
    // Each value change goes straight to the canvas, whether typed or set by OnmouseMoved. The
    // undo step waits for editingFinished, so stepping through values does not record each one.
    connect(inputSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), canvas, &CurveCanvas::changeInput);
    connect(outputSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), canvas, &CurveCanvas::changeOutput);
    for (DoubleSpinBox* box : {inputSpinBox, outputSpinBox})
        connect(box, &QDoubleSpinBox::editingFinished, this, &ToneCurveControl::SendUndoStep);
    connect(canvas, &CurveCanvas::selectionChanged, this, &ToneCurveControl::UpdateDeleteButton);
    connect(deleteButton, &QPushButton::clicked, canvas, &CurveCanvas::deleteSelectedPoint);
    for (ColorPickButton* eyedropper : eyedroppers) {
        connect(eyedropper, &ColorPickButton::colorSelected, this, &ToneCurveControl::setColor);
        connect(eyedropper, &ColorPickButton::ChangeShowOriginal, this, &ToneCurveControl::onChangeShowOriginal);
    }
    for (IntSliderControl* slider : {contrastSlider, shadowsSlider, midtonesSlider, highlightsSlider}) {
        connect(slider, &ParameterControl::ValueChanged, this, &ToneCurveControl::sliderChanged);
        connect(slider, &SliderControl::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
    }
    connect(saveButton, &QPushButton::clicked, this, &ToneCurveControl::Save);
    connect(loadButton, &QPushButton::clicked, this, &ToneCurveControl::Load);
    connect(resetButton, &QPushButton::clicked, this, &ToneCurveControl::Reset);
}

// Takes a fresh copy of the curves and sends the text of one channel under that channel's code. It
// relies on keys being filled and on channel being a valid position in it.
void ToneCurveControl::ReportChannel(int channel)
{
    ToneCurveData data;
    curveSet.GetData(data);
    emit ValueChanged(keys[channel], QVariant(data.ChannelToString(channel)));
}

void ToneCurveControl::ReportAllChannels()
{
    for (int channel = 0; channel < ToneCurveSet::ChannelCount; ++channel)
        ReportChannel(channel);
}

void ToneCurveControl::sendNewCurve()
{
    ReportChannel(currentChannel);
    UpdateSlidersFromValues();
}

// Passes on the undo requests of the canvas, the point boxes and the sliders. Reset, Load and
// setColor emit the signal themselves, once per action.
void ToneCurveControl::SendUndoStep()
{
    emit AddUndoStep();
}

// currentChannel has to be set before the sliders are updated, since UpdateSlidersFromValues reads
// the adjustments and the selected point of that channel.
void ToneCurveControl::currentChannelChanged(int index)
{
    currentChannel = index;
    canvas->channel = index;
    canvas->update();
    UpdateSlidersFromValues();
}

// Changing the combo box index runs currentChannelChanged, which switches the canvas and the
// sliders; choosing the channel already shown triggers nothing. In grey mode the count is 1, so
// channels 1 to 3 are ignored.
void ToneCurveControl::SelectChannel(int channel)
{
    // The grey editor offers one channel only; its panel binds no channel shortcuts.
    if (channel >= channelCombo->count())
        return;
    channelCombo->setCurrentIndex(channel);
    currentChannel = channel;
}

void ToneCurveControl::setRGBChannel()
{
    SelectChannel(0);
}

void ToneCurveControl::setRedChannel()
{
    SelectChannel(1);
}

void ToneCurveControl::setGreenChannel()
{
    SelectChannel(2);
}

void ToneCurveControl::setBlueChannel()
{
    SelectChannel(3);
}

void ToneCurveControl::UpdateSlidersFromValues()
{
    IntSliderControl* const sliders[] = {contrastSlider, shadowsSlider, midtonesSlider, highlightsSlider};
    // The slider keys serve as indices into both sliders and AdjustedBy, so the enum and the two
    // arrays must keep the same order. The conversion drops the fraction: an adjustment of 0.357
    // gives 35.7 and shows as 35.
    for (int key = ContrastKey; key <= HighlightsKey; ++key) {
        const float percent = curveSet.Adjustment(currentChannel, AdjustedBy[key]) * float(AdjustmentRange);
        sliders[key]->SetValueWithKey(key, QVariant(int(percent)));
    }
    // -1 is an exact marker for "no point selected", not a computed value, so the direct
    // comparison holds. The boxes are only emptied here; filling them is left to OnmouseMoved and
    // ShowSelectedPoint.
    if (curveSet.SelectedInput(currentChannel) == -1.0f) {
        for (DoubleSpinBox* box : {inputSpinBox, outputSpinBox}) {
            box->setValue(-1.0);
            box->setEnabled(false);
        }
    }
    UpdateDeleteButton();
}

// Asks the canvas afresh instead of using the flag of selectionChanged, because a selected end
// point counts as selected but cannot be deleted.
void ToneCurveControl::UpdateDeleteButton()
{
    deleteButton->setEnabled(canvas->SelectedPointDeletable());
}

// An input of 0.33333 becomes 33.333, the box rounds it to 33.33, and its valueChanged hands that
// to CurveCanvas::changeInput. The exchange settles because a box signals only when its rounded
// value differs from the one it held. While the pointer merely hovers, the boxes show values but
// are disabled, as there is no point to edit.
void ToneCurveControl::OnmouseMoved(float input, float output, bool valid, bool hover)
{
    // Not blocked: the boxes' two decimals flow back to the selected point, so the point
    // sits exactly where the boxes say.
    inputSpinBox->setValue(valid ? double(input) * 100.0 : -1.0);
    outputSpinBox->setValue(valid ? double(output) * 100.0 : -1.0);
    inputSpinBox->setEnabled(!hover);
    outputSpinBox->setEnabled(!hover);
}

void ToneCurveControl::ShowSelectedPoint(float input, float output)
{
    // Blocked: a point only taken keeps its place, which the boxes show to two decimals.
    // Moved or typed, it takes those decimals (OnmouseMoved).
    const double values[] = {double(input) * 100.0, double(output) * 100.0};
    DoubleSpinBox* const boxes[] = {inputSpinBox, outputSpinBox};
    for (int i = 0; i < 2; ++i) {
        // Lasts for one pass of the loop, so each box signals again as soon as its value is in.
        // Without it, taking a point at 33.333 percent would send 33.33 back and shift the point
        // on a mere click.
        const QSignalBlocker blocked(boxes[i]);
        boxes[i]->setValue(values[i]);
        boxes[i]->setEnabled(true);
    }
}

void ToneCurveControl::sliderChanged(int key, QVariant value)
{
    // The check guards the index into AdjustedBy. No undo step is sent here; the slider asks for
    // it through its own AddUndoStep.
    if (key >= ContrastKey && key <= HighlightsKey)
        curveSet.SetAdjustment(currentChannel, AdjustedBy[key], value.toFloat() / float(AdjustmentRange));
    canvas->update();
    ReportChannel(currentChannel);
    UpdateSlidersFromValues();
}

void ToneCurveControl::SetValueWithKey(int key, QVariant value)
{
    // The position in keys is the channel; a code this control does not serve gives -1 and is
    // ignored.
    const int channel = keys.indexOf(key);
    if (channel < 0)
        return;
    // A fresh record holds the identity curve, which a text that is no curve text of this
    // channel leaves in place.
    ToneCurveData data;
    data.ChannelFromString(channel, value.toString());
    curveSet.Reset(channel);
    // Restricted to this channel because the record holds only identity curves for the others;
    // setting all channels from it would wipe them.
    curveSet.SetData(data, channel);
    canvas->update();
    if (channel == currentChannel)
        UpdateSlidersFromValues();
}

// All four texts are sent before the single undo step, so the step stands for the reset as a
// whole.
void ToneCurveControl::Reset()
{
    curveSet.Reset(ToneCurveSet::AllChannels);
    ReportAllChannels();
    canvas->update();
    UpdateSlidersFromValues();
    emit AddUndoStep();
}

// The colour is split into its 0 to 255 components, leaving alpha out. The grey point takes no
// grey-mode flag, since its eyedropper is disabled in that mode. All channels are reported because
// a picked colour can affect more than the one being edited.
void ToneCurveControl::setColor(int pointKind, QRgb pixel)
{
    const BVColor color(qRed(pixel), qGreen(pixel), qBlue(pixel));
    switch (pointKind) {
    case BlackPoint:
        curveSet.SetBlackPoint(color, grayMode);
        break;
    case GrayPoint:
        curveSet.SetGrayPoint(color);
        break;
    case WhitePoint:
        curveSet.SetWhitePoint(color, grayMode);
        break;
    default:
        break;
    }
    ReportAllChannels();
    canvas->update();
    emit AddUndoStep();
}

void ToneCurveControl::onChangeShowOriginal(bool on)
{
    emit ChangeShowOriginal(on);
}

namespace {

// A free function has no tr of its own, so it borrows the control's translation context. The
// pattern stays outside the translated text, so no translation can alter it; untranslated, the
// result is "Curve (*.f1c)".
QString CurveFileFilter()
{
    return ToneCurveControl::tr("Curve ") + QStringLiteral("(*.f1c)");
}

} // namespace

void ToneCurveControl::ShowFileError(const QString& text)
{
    HostDialogService::Current().ShowCritical(this, BaseGraphicsApplication::ProductName(), text);
}

// Writes all four curves, not only the channel shown. Cancelling the dialog ends quietly; a
// failure to open, write or commit falls through to the one message at the end.
void ToneCurveControl::Save()
{
    ToneCurveData data;
    curveSet.GetData(data);
    const QString document = WriteToneCurveDocument(data);
    QString path =
        HostDialogService::Current().GetSaveFileName(nullptr, tr("Save As"), tr("curve.f1c"), CurveFileFilter());
    if (path.isEmpty())
        return;
    // A name typed without the suffix gets it: "portrait" is saved as "portrait.f1c".
    if (!path.endsWith(CurveFileSuffix))
        path += CurveFileSuffix;
    // Written aside and put in place whole: a failed write keeps the file that was there.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        stream << document;
        // The stream buffers its text, so it must be flushed before its status is checked and the
        // file committed; otherwise the end of the document could be missing from both.
        stream.flush();
        if (stream.status() == QTextStream::Ok && file.commit())
            return;
    }
    ShowFileError(tr("The file could not be written"));
}

// Unlike SetValueWithKey, this reports all channels, because the new curves come from the user and
// the parameters do not have them yet.
void ToneCurveControl::Load()
{
    const QString path = HostDialogService::Current().GetOpenFileName(nullptr, tr("Open"), QString(), CurveFileFilter());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowFileError(tr("The file could not be opened"));
        return;
    }
    // The file is read into a separate record, and the curve set is touched only once parsing has
    // succeeded. A file that cannot be read leaves the curves as they were, with no report and no
    // undo step.
    ToneCurveData data;
    if (!ReadToneCurveDocument(file, data)) {
        ShowFileError(tr("Error while parsing XML"));
        return;
    }
    curveSet.Reset(ToneCurveSet::AllChannels);
    curveSet.SetData(data, ToneCurveSet::AllChannels);
    canvas->update();
    UpdateSlidersFromValues();
    ReportAllChannels();
    emit AddUndoStep();
}
