// Table cases that carry a `name`: that name becomes the test's name, so a failing case names
// itself and the name stays the same in every build. Give such a case a PrintTo that prints the
// name as well; without one the test listing shows the case as a byte dump with pointer values,
// and CTest takes its test names from that listing.
#pragma once
#include <gtest/gtest.h>
#include <string>

struct ByCaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return info.param.name;
    }
};
