/*
 * Drives the curve editor with synthetic mouse events and typed percentages, and checks the points
 * in the curve model as well as the signals sent. Pointer positions map to the unit square by
 * input = x / 260 and output = 1 - y / 260 while the display is upright. The Canvas helper owns
 * both the model and the widget that points to it, and records the four signals. Whether the
 * display is upright or turned is one static flag shared with CanvasBar, so the helper resets it
 * before each use.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <map>

#include "controls/curves/CanvasBar.h"
#include "controls/curves/CurveCanvas.h"
#include "render/curves/ToneCurveSet.h"

namespace {

constexpr int Size = 260;

// The canvas as the editor builds it (260 by 260, upright), over a model of its own.
class Canvas
{
public:
    // curves is declared before canvas, so the model exists first and is destroyed after the
    // widget that keeps a pointer to it.
    explicit Canvas(bool grayMode = false)
        : canvas(nullptr, grayMode), changed(&canvas, &CurveCanvas::curveChanged),
          moved(&canvas, &CurveCanvas::mouseMoved), selection(&canvas, &CurveCanvas::selectionChanged),
          undoSteps(&canvas, &CurveCanvas::AddUndoStep)
    {
        // The flag outlives a test, so a turned display left by an earlier case would otherwise
        // upset the coordinates used here.
        CanvasBar upright; // a new bar turns the display upright
        canvas.setFixedSize(Size, Size);
        // Set before show, so that the model is in place by the time the canvas paints.
        canvas.curveSet = &curves;
        canvas.show();
    }

    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // A move names no button as its cause but carries the left one as held, as Qt reports a drag.
    // A release is the reverse: it names the button and holds none.
    void Drag(QPoint to) { Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void Click(QPoint at)
    {
        Press(at);
        Release(at);
    }

    std::map<float, float> Points() const { return curves.Points(0); }
    // The input of the selected point of channel 0, or -1 when nothing is selected.
    float Selected() const { return curves.SelectedInput(0); }

    void SetPoints(std::initializer_list<std::pair<float, float>> points)
    {
        // Callers list the end points too, so the channel holds just the points they name.
        curves.Reset(0);
        for (const auto& [x, y] : points)
            curves.SetPoint(0, x, y);
    }

    // The last read-out: input, output, valid, hover.
    QList<QVariant> LastReadOut() const { return moved.isEmpty() ? QList<QVariant>() : moved.last(); }

    ToneCurveSet curves;
    CurveCanvas canvas;
    QSignalSpy changed;
    QSignalSpy moved;
    QSignalSpy selection;
    QSignalSpy undoSteps;

private:
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, canvas.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    }
};

} // namespace

TEST(CurveCanvas, AClickOnEmptyCanvasAddsAndSelectsThePointUnderThePointer)
{
    Canvas c;
    // 130 / 260 gives input 0.5 and 1 - 130 / 260 gives output 0.5, which lies on the straight
    // curve between the ends.
    c.Click(QPoint(130, 130));
    EXPECT_EQ(c.Points(), (std::map<float, float>{{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}));
    EXPECT_EQ(c.Selected(), 0.5f);
    ASSERT_FALSE(c.moved.isEmpty());
    EXPECT_EQ(c.moved.first(), (QList<QVariant>{0.5f, 0.5f, true, false}));
    EXPECT_EQ(c.selection.first(), QList<QVariant>{true});
    EXPECT_EQ(c.undoSteps.count(), 1);

    // A point off the curve changes it even without a move: the change is reported
    // before the gesture's undo step.
    c.changed.clear();
    QList<QString> order;
    QObject::connect(&c.canvas, &CurveCanvas::curveChanged, [&order] { order << "changed"; });
    QObject::connect(&c.canvas, &CurveCanvas::AddUndoStep, [&order] { order << "step"; });
    // 65 / 260 is input 0.25, and output is 1 - 0.25 = 0.75, well above the straight line.
    c.Click(QPoint(65, 65));
    EXPECT_NEAR(c.Points().at(0.25f), 0.75f, 1e-6);
    EXPECT_EQ(order, (QList<QString>{"changed", "step"}));
}

TEST(CurveCanvas, AChannelTakesNoMoreThanTwentyFivePoints)
{
    Canvas c;
    c.curves.Reset(0);
    // Inputs 0/24 to 24/24 make 25 points and fill the channel.
    for (int i = 0; i < CurveCanvas::MaximumPoints; ++i)
        c.curves.SetPoint(0, float(i) / 24.0f, float(i) / 24.0f);
    // The points lie on the diagonal x + y = 260, about 28 pixels from here, so the press grabs
    // nothing and cannot add a point either. The drag that follows has nothing to move, so no
    // change and no undo step may be sent.
    c.Press(QPoint(20, 200)); // far from every point
    c.Drag(QPoint(30, 190));
    c.Release(QPoint(30, 190));
    EXPECT_EQ(c.Points().size(), std::size_t(CurveCanvas::MaximumPoints));
    EXPECT_EQ(c.changed.count(), 0);
    EXPECT_EQ(c.undoSteps.count(), 0);
}

TEST(CurveCanvas, APointIsGrabbedOnlyWithinTenPixels)
{
    Canvas c;
    const QPoint pointer(136, 122);
    // The limit is strict: (-6, 8) is exactly 10 pixels away and misses, while (-5.94, 7.92) is
    // 9.9 away and hits. (9.99, 0.5) has both parts under 10 but a distance just over it, so the
    // test is on a circle and not a square.
    const struct
    {
        float dx;
        float dy;
        bool grabbed;
    } cases[] = {{-6.0f, 8.0f, false}, {-5.94f, 7.92f, true}, {0.0f, 9.9f, true}, {9.99f, 0.5f, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.dx << ", " << each.dy);
        // A point dx pixels right of and dy below the pointer, in the editing frame.
        const float x = (float(pointer.x()) + each.dx) / Size;
        // Turned over because outputs grow upwards and pixels downwards: with dy at 9.9 the point
        // lies at pixel 131.9 and its output is about 0.493.
        const float y = 1.0f - (float(pointer.y()) + each.dy) / Size;
        c.SetPoints({{0.0f, 0.0f}, {x, y}, {1.0f, 1.0f}});
        // FindPointNear answers with the input of the point it hits, or -1 for a miss.
        EXPECT_EQ(c.canvas.FindPointNear(pointer.x(), pointer.y()), each.grabbed ? x : -1.0f);
    }
}

TEST(CurveCanvas, DraggingAnInnerPointOutRemovesItAndComingBackPutsOneAtThePointer)
{
    Canvas c;
    c.SetPoints({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    c.Press(QPoint(130, 130));
    // 300 lies beyond the 260 pixels of the canvas. The inner point goes at once, during the drag,
    // and the selection with it.
    c.Drag(QPoint(300, 130));
    EXPECT_EQ(c.Points().size(), 2u);
    EXPECT_EQ(c.Selected(), -1.0f);
    EXPECT_EQ(c.changed.count(), 1);
    // Still the same gesture: back inside at 65 / 260 = 0.25 a point is put there and selected
    // again.
    c.Drag(QPoint(65, 130));
    EXPECT_EQ(c.Points().count(0.25f), 1u);
    EXPECT_EQ(c.Selected(), 0.25f);
    c.Release(QPoint(65, 130));
    // Removing and putting back belong to one press and release, so they make a single step.
    EXPECT_EQ(c.undoSteps.count(), 1);

    // Let go outside without a move between: removed at the release, and reported.
    c.changed.clear();
    c.Press(QPoint(65, 130));
    c.Release(QPoint(-10, 130));
    EXPECT_EQ(c.Points().size(), 2u);
    EXPECT_EQ(c.changed.count(), 1);
}

TEST(CurveCanvas, AnEndPointDraggedOutStaysOnTheBorder)
{
    Canvas c;
    c.SetPoints({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    c.Press(QPoint(259, 1)); // the point (1, 1)
    // Without the right point in hand the drag below would prove nothing about the ends, so the
    // test stops here if the press missed.
    ASSERT_EQ(c.Selected(), 1.0f);
    // Both coordinates are outside and are held to the border, which leaves the point at input 1
    // and output 1.
    c.Drag(QPoint(400, -50));
    c.Release(QPoint(400, -50));
    EXPECT_EQ(c.Points().size(), 3u);
    EXPECT_EQ(c.Points().at(1.0f), 1.0f);
}

// The first and the last point stay the ends of the curve: dragged or typed towards their
// neighbour they stop short of it (a pixel, a percent), and the curve keeps its three points.
TEST(CurveCanvas, AnEndPointStopsShortOfItsNeighbour)
{
    // Dragging stops one pixel short, 1 / 260 or about 0.004 in curve units, while typing stops a
    // whole percent short. With the neighbour at 0.5 a typed 80 therefore ends at 0.49 and a typed
    // 50 for the white point at 0.51.
    const float pixel = 1.0f / float(Size);
    const struct
    {
        const char* name;
        QPoint press;
        QPoint to;     // dragged there; typed when the press is nowhere
        double typed;
        float end;     // the input the end point has afterwards
    } cases[] = {
        {"the black point dragged past the middle", {0, 259}, {200, 259}, 0.0, 0.5f - pixel},
        {"the white point dragged past the middle", {259, 1}, {30, 1}, 0.0, 0.5f + pixel},
        {"the black point typed past the middle", {-1, -1}, {}, 80.0, 0.5f - 0.01f},
        {"the white point typed onto the middle", {-1, -1}, {}, 50.0, 0.5f + 0.01f},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Canvas c;
        c.SetPoints({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
        // The end under test is read from the case name, so a name without the word black is taken
        // as the white point.
        const bool black = QString(each.name).contains("black");
        if (each.press.x() >= 0) {
            c.Press(each.press);
            c.Drag(each.to);
            c.Release(each.to);
            EXPECT_EQ(c.undoSteps.count(), 1);
        } else {
            // The typed cases have no press to select the point, so it is selected in the model
            // first.
            c.curves.SelectPoint(0, black ? 0.0f : 1.0f);
            c.canvas.changeInput(each.typed);
        }
        const std::map<float, float> points = c.Points();
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(black ? points.begin()->first : points.rbegin()->first, each.end);
        EXPECT_EQ(c.Selected(), each.end);
        // The neighbour itself is neither pushed along nor replaced.
        EXPECT_EQ(points.count(0.5f), 1u);
    }
}

TEST(CurveCanvas, AnInputTakenByAnotherPointMovesTheSelectedOneAPercentAside)
{
    // Typed values are percentages. 50 means 0.5, which is taken, so the point goes to 0.51, or to
    // 0.49 when 0.51 is taken too. At 100 there is no room above 1.0, so it goes down to 0.99. 150
    // is first held to 100 and then treated alike.
    const struct
    {
        const char* name;
        std::initializer_list<std::pair<float, float>> points;
        double typed;
        float placed;
    } cases[] = {
        {"one up", {{0.0f, 0.0f}, {0.3f, 0.2f}, {0.5f, 0.6f}, {1.0f, 1.0f}}, 50.0, 0.51f},
        {"one down when up is taken", {{0.0f, 0.0f}, {0.3f, 0.2f}, {0.5f, 0.6f}, {0.51f, 0.7f}, {1.0f, 1.0f}}, 50.0, 0.49f},
        {"down at the top", {{0.0f, 0.0f}, {0.3f, 0.2f}, {1.0f, 1.0f}}, 100.0, 0.99f},
        {"held to the range", {{0.0f, 0.0f}, {0.3f, 0.2f}, {1.0f, 1.0f}}, 150.0, 0.99f},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Canvas c;
        c.SetPoints(each.points);
        c.curves.SelectPoint(0, 0.3f);
        c.canvas.changeInput(each.typed);
        EXPECT_EQ(c.Selected(), each.placed);
        // The point keeps its output of 0.2 when its input changes, and its old input is left
        // empty.
        EXPECT_EQ(c.Points().at(each.placed), 0.2f);
        EXPECT_EQ(c.Points().count(0.3f), 0u);
        ASSERT_FALSE(c.moved.isEmpty());
        // The read-out gives the input where the point ended up and not the number typed, so the
        // box can show the corrected value.
        EXPECT_EQ(c.LastReadOut().at(0).toFloat(), each.placed);
        EXPECT_EQ(c.changed.count(), 1);
    }
}

TEST(CurveCanvas, TypedOutputsAreHeldToTheRangeAndShownBack)
{
    Canvas c;
    c.SetPoints({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    c.curves.SelectPoint(0, 0.5f);
    // 150 percent is held to 1.0, and -1 further down to 0.0. Each counts as one change.
    c.canvas.changeOutput(150.0);
    EXPECT_EQ(c.Points().at(0.5f), 1.0f);
    EXPECT_EQ(c.LastReadOut(), (QList<QVariant>{0.5f, 1.0f, true, false}));
    c.canvas.changeOutput(-1.0);
    EXPECT_EQ(c.Points().at(0.5f), 0.0f);
    EXPECT_EQ(c.changed.count(), 2);

    // Without a selected point the boxes change nothing.
    c.curves.SelectPoint(0, -1.0f);
    c.canvas.changeOutput(40.0);
    c.canvas.changeInput(40.0);
    EXPECT_EQ(c.Points().at(0.5f), 0.0f);
    EXPECT_EQ(c.changed.count(), 2);
}

// Delete takes inner points only: the ends stay ends, as they do when dragged out, so the
// darkest and lightest tones keep a point of their own.
TEST(CurveCanvas, DeleteTakesInnerPointsAndLeavesTheEnds)
{
    Canvas c;
    c.SetPoints({{0.0f, 0.0f}, {0.5f, 0.7f}, {1.0f, 1.0f}});
    for (const float end : {0.0f, 1.0f}) {
        c.curves.SelectPoint(0, end);
        EXPECT_FALSE(c.canvas.SelectedPointDeletable()) << end;
        c.canvas.deleteSelectedPoint();
        EXPECT_EQ(c.Points().size(), 3u) << end;
    }
    // Refused deletions must stay silent, so that no empty undo step is recorded.
    EXPECT_EQ(c.changed.count(), 0);
    EXPECT_EQ(c.undoSteps.count(), 0);

    c.curves.SelectPoint(0, 0.5f);
    EXPECT_TRUE(c.canvas.SelectedPointDeletable());
    c.canvas.deleteSelectedPoint();
    EXPECT_EQ(c.Points(), (std::map<float, float>{{0.0f, 0.0f}, {1.0f, 1.0f}}));
    // Selecting through the model sends no signal from the canvas, so the one counted here is the
    // selection being lost by the deletion.
    EXPECT_EQ(c.selection.count(), 1);
    EXPECT_EQ(c.changed.count(), 1);
    EXPECT_EQ(c.undoSteps.count(), 1);
    EXPECT_FALSE(c.canvas.SelectedPointDeletable()) << "nothing is selected";
}

TEST(CurveCanvas, ARangeBarClickTurnsDrawingAndHitsByHalfATurn)
{
    Canvas c;
    // The corner is drawn two pixels inside the border. Turned by half, (258, 2) becomes (260 -
    // 258, 260 - 2) = (2, 258).
    EXPECT_EQ(c.canvas.CurveToWidget(1.0f, 1.0f), QPoint(258, 2));
    // Constructed after c and before the click, so the display is upright when the click turns it.
    CanvasBar bar;
    QSignalSpy clicked(&bar, &CanvasBar::clicked);
    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    ASSERT_TRUE(CanvasBar::flipped);
    EXPECT_EQ(c.canvas.CurveToWidget(1.0f, 1.0f), QPoint(2, 258));

    // The point (0.25, 0.25), upright at (65, 195), is hit where it is drawn now.
    c.SetPoints({{0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}});
    // Half a turn of pointer pixels 0 to 259 takes (65, 195) to (194, 64). Hits have to be turned
    // like the drawing, or the press would add a new point instead of selecting this one.
    c.Press(QPoint(Size - 1 - 65, Size - 1 - 195));
    EXPECT_EQ(c.Selected(), 0.25f);
    c.Release(QPoint(Size - 1 - 65, Size - 1 - 195));

    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_FALSE(CanvasBar::flipped);
    // Turned once more so that the next bar has something to undo: constructing it sets the shared
    // flag back to upright.
    QTest::mouseClick(&bar, Qt::LeftButton);
    CanvasBar another;
    EXPECT_FALSE(CanvasBar::flipped);
}

TEST(CurveCanvas, TheRgbChannelShowsChangedColourCurvesBehindIt)
{
    // Counts the pixels that are exactly pure red. Blended edge pixels do not match, which is why
    // the check further down asks for a minimum and not an exact number.
    const auto redPixels = [](Canvas& c) {
        const QImage image = c.canvas.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == QColor(Qt::red).rgb();
        return count;
    };
    Canvas c;
    EXPECT_EQ(redPixels(c), 0);
    // Channel 1 is drawn in red, and only once it differs from the straight line, so the count was
    // 0 before this point was set.
    c.curves.SetPoint(1, 0.5f, 0.8f);
    EXPECT_GT(redPixels(c), 100);
    // In the grey editor only the grey curve is drawn.
    Canvas gray(true);
    // The same change that shows up in the colour editor must leave no red here.
    gray.curves.SetPoint(1, 0.5f, 0.8f);
    EXPECT_EQ(redPixels(gray), 0);
}
