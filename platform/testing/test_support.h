#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

// The libpq connection string of the throwaway PostgreSQL server that the test scripts start
// (DUVUROV_TEST_PG), or empty when there is none.
QString postgresConnInfo();
// True inside CI (CI=true), where a missing server is a failure rather than a skip.
bool insideCi();

} // namespace testsupport

// Skips the current test when no PostgreSQL server is named, or fails it inside CI.
#define REQUIRE_POSTGRES()                                                                         \
    do {                                                                                           \
        if (testsupport::postgresConnInfo().isEmpty()) {                                           \
            if (testsupport::insideCi())                                                           \
                FAIL() << "DUVUROV_TEST_PG no está definido y CI=true";                            \
            GTEST_SKIP() << "sin servidor PostgreSQL de pruebas (DUVUROV_TEST_PG)";                \
        }                                                                                          \
    } while (false)
