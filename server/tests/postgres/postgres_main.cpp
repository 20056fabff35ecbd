// The service suite again, on PostgreSQL: one cluster for the whole program, one database per
// test (see fresh_database_url).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <exception>

#include "server/tests/postgres/postgres_cluster.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    try {
        const quillory::test::PostgresCluster cluster;
        setenv("QUILLORY_TEST_POSTGRES", cluster.url().c_str(), 1);
        return RUN_ALL_TESTS();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot start PostgreSQL: %s\n", e.what());
        return 1;
    }
}
