#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

// A GoogleTest parameter name from a case's readable name: letters and digits kept, anything
// else turned into "_".
struct CaseName
{
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case> &info) const
    {
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
};

} // namespace testsupport
