#include "server/http/connection_table.hpp"

#include <gtest/gtest.h>

namespace quillory::test {
namespace {

// A connection closed to make room learns so when its next request arrives, before it is
// handled: the close may reach it only after the request has been read.
TEST(ConnectionTableTest, AConnectionClosedForANewcomerHandlesNoMoreRequests) {
    ConnectionTable table({10, 1});
    int closes = 0;
    const auto waiting = table.admit("203.0.113.1", [&] { ++closes; });
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(table.set_idle(*waiting, true));
    const auto newcomer = table.admit("203.0.113.1", [] {});
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(table.set_idle(*waiting, false)) << "its request arrived after the close";
    EXPECT_TRUE(table.set_idle(*newcomer, true));
    EXPECT_TRUE(table.set_idle(*newcomer, false));
    EXPECT_EQ(table.open(), 1u);
}

}  // namespace
}  // namespace quillory::test
