/*
 * Checks that deferred calls run in the order they were queued, that the manual clock stands still
 * between advances, and that local times are written in a fixed shape.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/clock.hpp"
#include "platform/base/deferred_queue.hpp"

namespace mb {
namespace {

TEST(DeferredQueue, RunsInQueueOrderIncludingCallsQueuedWhileRunning) {
    DeferredQueue queue;
    std::vector<std::string> log;
    queue.call([&] {
        log.push_back("a");
        // This is queued during run(), after b was, so it comes last, but still within the same
        // run().
        queue.call([&] { log.push_back("c (queued by a)"); });
    });
    queue.call([&] { log.push_back("b"); });
    queue.run();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c (queued by a)"}));
    EXPECT_TRUE(queue.empty());
}

TEST(ManualClock, AdvancesOnlyWhenTold) {
    ManualClock clock;
    const auto start = clock.ticks_msec();
    EXPECT_EQ(clock.ticks_msec(), start);
    clock.advance_msec(2200);
    EXPECT_EQ(clock.ticks_msec(), start + 2200);
}

TEST(Clock, LocalDateTimeHasTheIsoShape) {
    // The digits depend on the machine's time zone, so only the length and the separators are
    // checked.
    const std::string text = format_local_datetime(1767225600);
    ASSERT_EQ(text.size(), 19u);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[7], '-');
    EXPECT_EQ(text[10], 'T');
    EXPECT_EQ(text[13], ':');
    EXPECT_EQ(text[16], ':');
    SystemClock system;
    EXPECT_GT(system.unix_time(), 1700000000);
    EXPECT_FALSE(system.os_name().empty());
}

}  // namespace
}  // namespace mb
