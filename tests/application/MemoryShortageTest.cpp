#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <new>
#include <thread>

#include "application/MemoryShortage.h"
#include "support/RecordingDialogService.h"

namespace {

// An object whose every event runs out of memory, as a paint or a queued slot of a render
// whose buffers the limit refused.
class OutOfMemoryOnEvent : public QObject
{
protected:
    bool event(QEvent*) override { throw std::bad_alloc(); }
};

// A box that cannot be built for want of memory, as a style's icon that a settings read
// could not make.
class NoMemoryForBoxes : public RecordingDialogService
{
public:
    void ShowCritical(QWidget*, const QString&, const QString&) override { throw std::bad_alloc(); }
};

// Events that run out of memory, on the GUI thread and on another, are given up and said
// once, in the words made before, after the events are done; the event loop goes on.
TEST(MemoryShortage, EventsThatRunOutAreGivenUpAndSaidOnceInPreparedWords)
{
    MemoryShortage::PrepareWords();
    RecordingDialogService dialogs;
    OutOfMemoryOnEvent receiver;
    QEvent event(QEvent::User);
    const auto deliver = [&] { return QCoreApplication::sendEvent(&receiver, &event); };

    EXPECT_FALSE(MemoryShortage::Delivered(deliver));
    std::thread([] { MemoryShortage::Delivered([]() -> bool { throw std::bad_alloc(); }); }).join();
    EXPECT_TRUE(dialogs.criticals.isEmpty()) << "a box opened inside the event that failed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.criticals.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.criticals, QStringList{MemoryShortage::GivenUpWords()});

    // A later shortage is said again.
    EXPECT_FALSE(MemoryShortage::Delivered(deliver));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.criticals.size() == 2; }, 5000));
}

// Where not even the box can be made, the words go to standard error, and nothing is thrown.
TEST(MemoryShortage, WordsWithoutMemoryForTheirBoxGoToStandardError)
{
    MemoryShortage::PrepareWords();
    NoMemoryForBoxes dialogs;
    ::testing::internal::CaptureStderr();
    MemoryShortage::ShowBox(nullptr, "Ombrel", QStringLiteral("Out of memory \u00e9 here"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Out of memory ? here\n");
}

} // namespace
