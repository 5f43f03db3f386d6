// A control array's elements by number: loading and unloading keep the upper bound, the count and the
// list of loaded numbers as the program reads them, and the errors of a missing or doubled element.
#include "forms/controlarray.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <vector>

namespace {

struct Item {
    int copiedFrom = -1, index = -1;
};

forms::ControlArray<Item>& fresh(forms::ControlArray<Item>& a) {
    a.setTemplate(std::make_unique<Item>());
    a.setCopier([](Item&, int i) { return std::make_unique<Item>(Item{0, i}); });
    return a;
}

int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

struct Step {
    int load;  // > 0 loads that number, < 0 unloads its negative
    int ubound, count;
    std::vector<int> loaded;
};

TEST(ControlArray, BoundsCountAndNumbersFollowEachLoadAndUnload) {
    const std::vector<Step> steps = {
        {5, 5, 2, {0, 5}},
        {2, 5, 3, {0, 2, 5}},
        {900, 900, 4, {0, 2, 5, 900}},
        {-900, 5, 3, {0, 2, 5}},  // the bound falls back to the highest still loaded
        {-3, 5, 3, {0, 2, 5}},    // unloading one not loaded changes nothing
        {-5, 2, 2, {0, 2}},
        {-2, 0, 1, {0}},
        {32767, 32767, 2, {0, 32767}},
    };
    forms::ControlArray<Item> a;
    EXPECT_EQ(a.UBound(), -1);
    EXPECT_EQ(a.Count(), 0);
    fresh(a);
    EXPECT_EQ(a.UBound(), 0);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.load);
        if (s.load > 0)
            a.Load(s.load);
        else
            a.Unload(-s.load);
        EXPECT_EQ(a.UBound(), s.ubound);
        EXPECT_EQ(a.Count(), s.count);
        EXPECT_EQ(a.indexes(), s.loaded);
        for (int i : s.loaded) {
            EXPECT_TRUE(a.exists(i));
            if (i > 0) {
                EXPECT_EQ(a(i).index, i);
            }
        }
    }
    EXPECT_FALSE(a.exists(-1));
    EXPECT_EQ(a.get(-1), nullptr);
    EXPECT_EQ(a.get(40000), nullptr);
}

TEST(ControlArray, MissingDoubledAndOutOfRangeElementsRaiseTheirErrors) {
    forms::ControlArray<Item> a;
    fresh(a);
    a.Load(3);
    EXPECT_EQ(errorOf([&] { (void)a(4); }), 340);
    EXPECT_EQ(errorOf([&] { (void)a(-1); }), 340);
    EXPECT_EQ(errorOf([&] { a.Load(3); }), 360);
    EXPECT_EQ(errorOf([&] { a.Load(32768); }), platform::ErrSubscript);
    EXPECT_EQ(errorOf([&] { a.Load(-2); }), platform::ErrSubscript);
    EXPECT_EQ(errorOf([&] { a.Unload(0); }), 362);
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 3}));
}

}  // namespace
