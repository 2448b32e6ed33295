// The Linux backends' cache of the readings used last: a found value moves to the front, a kept
// one comes first and pushes out the least recent beyond the capacity.
#include "platform/linux/support_linux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::native::RecentValues;

// The values from most to least recent: a search that matches none visits them in order and
// moves none.
std::vector<int> contents(RecentValues<int> &values)
{
    std::vector<int> seen;
    EXPECT_EQ(values.find([&](int value) {
        seen.push_back(value);
        return false;
    }),
              nullptr);
    return seen;
}

struct Step
{
    const char *what; // "keep", "find" or "forget" the value
    int value;
};

struct Case
{
    const char *name;
    std::vector<Step> steps;
    std::vector<int> mostRecentFirst;
};

TEST(RecentValues, KeepsTheMostRecentWithinTheCapacity)
{
    const std::vector<Case> cases = {
        {"kept values come first", {{"keep", 1}, {"keep", 2}, {"keep", 3}}, {3, 2, 1}},
        {"the least recent goes beyond the capacity",
         {{"keep", 1}, {"keep", 2}, {"keep", 3}, {"keep", 4}},
         {4, 3, 2}},
        {"a found value is the most recent",
         {{"keep", 1}, {"keep", 2}, {"keep", 3}, {"find", 1}, {"keep", 4}},
         {4, 1, 3}},
        {"finding nothing changes nothing", {{"keep", 1}, {"keep", 2}, {"find", 9}}, {2, 1}},
        {"forgotten values are gone and free their place",
         {{"keep", 1}, {"keep", 2}, {"keep", 3}, {"forget", 2}, {"keep", 4}},
         {4, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecentValues<int> values(3);
        for (const Step &step : c.steps) {
            const std::string what = step.what;
            const int value = step.value;
            if (what == "keep")
                values.keep(value);
            else if (what == "find")
                values.find([&](int kept) { return kept == value; });
            else
                values.forget([&](int kept) { return kept == value; });
        }
        EXPECT_EQ(contents(values), c.mostRecentFirst);
    }
}

TEST(RecentValues, FoundValueIsTheKeptOneAndKeepGivesItBack)
{
    RecentValues<std::string> values(2);
    values.keep("a").append("1");
    std::string *found = values.find([](const std::string &value) { return value == "a1"; });
    ASSERT_NE(found, nullptr);
    found->append("2");
    EXPECT_NE(values.find([](const std::string &value) { return value == "a12"; }), nullptr);
}

} // namespace
