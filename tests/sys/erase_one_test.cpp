/*
 * Runs EraseOne over a table of pointer lists, once as a vector and once as a list, and compares
 * both the returned flag and what remains.
 */
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "core/helpers/erase_one.h"

TEST(EraseOne, TakesOnlyTheFirstEqualItem) {
    int a = 0, b = 0, c = 0;
    struct Case {
        std::vector<int*> before;
        int* item;
        bool erased;
        std::vector<int*> after;
    };
    // With {a, b, a} and item a, only the front one goes and {b, a} keeps its order; null is
    // matched like any other value.
    const Case cases[] = {
        {{&a, &b, &c}, &b, true, {&a, &c}},
        {{&a, &b, &a}, &a, true, {&b, &a}},
        {{&a, &b}, &c, false, {&a, &b}},
        {{}, &a, false, {}},
        {{&a, nullptr}, nullptr, true, {&a}},
    };
    for (const Case& k : cases) {
        std::vector<int*> asVector = k.before;
        EXPECT_EQ(EraseOne(asVector, k.item), k.erased);
        EXPECT_EQ(asVector, k.after);
        std::list<int*> asList(k.before.begin(), k.before.end());
        EXPECT_EQ(EraseOne(asList, k.item), k.erased);
        EXPECT_EQ(asList, std::list<int*>(k.after.begin(), k.after.end()));
    }
}
