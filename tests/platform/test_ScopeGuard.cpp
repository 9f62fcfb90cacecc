// The scope guard: cleanup on both paths, dismissal, and which error leaves when the cleanup fails.
#include "platform/ScopeGuard.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

TEST(ScopeGuardTest, RunsOnReturnAndOnExceptionButNotWhenDismissed)
{
    int runs = 0;
    {
        TScopeGuard guard([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    // Unwinding destroys the guard before the macro catches the error, so runs goes from 1 to 2.
    EXPECT_THROW(
        {
            TScopeGuard guard([&] { ++runs; });
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 2);
    {
        TScopeGuard guard([&] { ++runs; });
        guard.Dismiss();
    }
    EXPECT_EQ(runs, 2);
}

TEST(ScopeGuardTest, AFailingCleanupRaisesOnTheNormalPathAndYieldsToTheWorkError)
{
    auto failingCleanup = [] { throw std::runtime_error("cleanup failed"); };
    std::string left;
    try {
        // The cleanup runs as the guard is destroyed, so its error has to leave a destructor,
        // which C++ permits only where that is declared noexcept(false).
        TScopeGuard guard(failingCleanup);
    } catch (const std::runtime_error& e) {
        left = e.what();
    }
    EXPECT_EQ(left, "cleanup failed");
    try {
        TScopeGuard guard(failingCleanup);
        // A second exception escaping during unwinding would call std::terminate, so the guard has
        // to hold back the cleanup's error here.
        throw std::logic_error("work failed");
    } catch (const std::logic_error& e) {
        left = e.what();
    }
    EXPECT_EQ(left, "work failed");
}
