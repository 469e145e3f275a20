#include <gtest/gtest.h>

#include <QString>

#include "threads/WorkerCount.h"

namespace {

// The number of workers is the processor's unless the variable names one; anything else it
// holds is refused in words that name the variable and what it held, and the processor's
// number stands meanwhile.
TEST(WorkerCountTest, TheVariableNamesAWholeNumberOfWorkersOrIsRefusedInWords)
{
    constexpr int processor = 6;
    const struct
    {
        const char* text;
        bool set;
        int count;
        bool refused;
    } cases[] = {
        {"", false, processor, false},
        {"", true, processor, false},
        {"1", true, 1, false},
        {"2", true, 2, false},
        {" 3\n", true, 3, false},
        {"1024", true, 1024, false},
        {"0", true, processor, true},
        {"-2", true, processor, true},
        {"1025", true, processor, true},
        {"99999999999", true, processor, true},
        {"2.5", true, processor, true},
        {"4 workers", true, processor, true},
        {"0x10", true, processor, true},
        {"many", true, processor, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + (c.set ? "\"" : "\" unset"));
        const WorkerCount count = WorkerCount::FromText(QString::fromUtf8(c.text), c.set, processor);
        EXPECT_EQ(count.Count(), c.count);
        EXPECT_EQ(!count.Refusal().isEmpty(), c.refused) << count.Refusal().toStdString();
        if (c.refused) {
            EXPECT_TRUE(count.Refusal().contains(QLatin1String(WorkerCount::Variable))) << count.Refusal().toStdString();
            EXPECT_TRUE(count.Refusal().contains(QString::fromUtf8(c.text).trimmed())) << count.Refusal().toStdString();
        }
    }
    // A processor whose count Qt cannot tell still gets a worker.
    EXPECT_EQ(WorkerCount::FromText(QString(), false, -1).Count(), 1);
}

} // namespace
