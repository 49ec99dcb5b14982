/*
 * Exercises Value, which holds an int, a float or a text as its master and converts to the other
 * forms on request. The valid mask tells which forms are current: a getter fills in the one it
 * lacks, and a change of the master leaves only the master's bit set. Copies take the master alone
 * and convert again when asked. Adding and stepping depend on the kind of the value being changed,
 * so the same operator appears here with different results.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "core/sys/value.h"

TEST(Value, DefaultIsEmptyTextWithEveryFormValid) {
    const Value v;
    EXPECT_EQ(v.GetKind(), Value::Text);
    EXPECT_EQ(v.GetValidMask(), 7u);
    EXPECT_EQ(v.GetInt(), 0);
    EXPECT_EQ(v.GetFloat(), 0.0f);
    EXPECT_EQ(v.GetString(), "");
}

// One half is added and the sum cut toward zero: 2.49 becomes 2.99 and gives 2, while -2.7 becomes
// -2.2 and gives -2.
TEST(Value, IntFromFloatRoundsHalfUpThenTruncatesTowardZero) {
    const struct {
        float in;
        int out;
    } cases[] = {{2.5f, 3}, {2.49f, 2}, {-2.7f, -2}, {-0.4f, 0}, {-0.6f, 0}, {-1.6f, -1}, {0.0f, 0}, {1.5f, 2}};
    for (const auto& c : cases) {
        const Value v(c.in);
        EXPECT_EQ(v.GetInt(), c.out) << c.in;
    }
}

// Casting a float outside the int range is undefined in C++, so the limits and NaN must be sorted
// out before the cast.
TEST(Value, IntFromFloatHoldsExtremesInsteadOfOverflowing) {
    EXPECT_EQ(Value(FLT_MAX).GetInt(), INT_MAX);
    EXPECT_EQ(Value(-FLT_MAX).GetInt(), INT_MIN);
    EXPECT_EQ(Value(std::nanf("")).GetInt(), 0);
}

TEST(Value, ConversionsBetweenKinds) {
    const Value f(1.5f);
    EXPECT_EQ(f.GetString(), "1.500000");
    EXPECT_EQ(f.GetInt(), 2);
    // Both getters ran on a const object and still set their bits, so the caches change behind
    // const.
    EXPECT_EQ(f.GetValidMask(), 7u);

    const Value t("12.9");
    EXPECT_EQ(t.GetInt(), 12);  // atoi
    EXPECT_FLOAT_EQ(t.GetFloat(), 12.9f);

    const Value i(-42);
    EXPECT_EQ(i.GetString(), "-42");
    EXPECT_EQ(i.GetFloat(), -42.0f);

    EXPECT_EQ(Value("abc").GetInt(), 0);
    EXPECT_EQ(Value("  7x").GetInt(), 7);
    // Held at the limit, which atoi itself doesn't promise for a number out of range.
    EXPECT_EQ(Value("99999999999").GetInt(), INT_MAX);
    // The widest float still fits its text.
    EXPECT_EQ(Value(-FLT_MAX).GetString().size(), 47u);
}

TEST(Value, ChangingTheMasterDropsTheCaches) {
    Value v("123");
    EXPECT_EQ(v.GetInt(), 123);
    // On a text, -- removes the last character. The int 123 cached above would now be wrong, so it
    // must be read again from "12".
    --v;
    EXPECT_EQ(v.GetString(), "12");
    EXPECT_EQ(v.GetInt(), 12);

    Value n(5);
    EXPECT_EQ(n.GetString(), "5");
    n = 6;
    // The text "5" made for the old number is no longer marked valid.
    EXPECT_EQ(n.GetValidMask(), static_cast<uint32_t>(Value::IntValid));
    EXPECT_EQ(n.GetString(), "6");
}

TEST(Value, CopyTakesOnlyTheMasterMember) {
    Value f(2.25f);
    EXPECT_EQ(f.GetString(), "2.250000");
    const Value copy(f);
    EXPECT_EQ(copy.GetKind(), Value::Float);
    // f has its text cached as well, but that bit doesn't travel with the copy.
    EXPECT_EQ(copy.GetValidMask(), static_cast<uint32_t>(Value::FloatValid));
    EXPECT_EQ(copy.GetString(), "2.250000");

    Value target("old");
    target = f;
    EXPECT_EQ(target.GetKind(), Value::Float);
    EXPECT_EQ(target.GetFloat(), 2.25f);
    target = target;  // self-assignment keeps the value
    EXPECT_EQ(target.GetFloat(), 2.25f);
}

TEST(Value, AddingFollowsTheKindOfTheLeftValue) {
    Value text("abc");
    text += Value(3);
    EXPECT_EQ(text.GetString(), "abc3");
    text += Value(0.5f);
    EXPECT_EQ(text.GetString(), "abc30.500000");
    // Source and target are the same object here, so the append must cope with its source growing.
    text += text;
    EXPECT_EQ(text.GetString(), "abc30.500000abc30.500000");

    Value number(3);
    number += Value("4x");
    // The right side is taken as an int, and "4x" reads as 4: 3 + 4 = 7.
    EXPECT_EQ(number.GetInt(), 7);
    number += "10";
    EXPECT_EQ(number.GetInt(), 17);
    number += Value(2.6f);  // the float's rounded int
    // 2.6 rounds to 3, so 17 becomes 20.
    EXPECT_EQ(number.GetInt(), 20);

    Value real(1.0f);
    real += std::string("2.5");
    EXPECT_FLOAT_EQ(real.GetFloat(), 3.5f);
    real += Value(2);
    EXPECT_FLOAT_EQ(real.GetFloat(), 5.5f);

    Value name("tree");
    name += "_";
    const Value file = name + Value(12);
    EXPECT_EQ(file.GetString(), "tree_12");
    EXPECT_EQ(name.GetString(), "tree_");  // + leaves the left value alone
}

TEST(Value, IncrementAndDecrement) {
    Value i(1);
    ++i;
    EXPECT_EQ(i.GetInt(), 2);
    const Value old = i--;
    EXPECT_EQ(old.GetInt(), 2);
    EXPECT_EQ(i.GetInt(), 1);

    Value f(0.5f);
    ++f;
    EXPECT_FLOAT_EQ(f.GetFloat(), 1.5f);
    --f;
    --f;
    EXPECT_FLOAT_EQ(f.GetFloat(), -0.5f);

    Value t("ab");
    // ++ has no meaning for a text and leaves it as it is.
    ++t;
    EXPECT_EQ(t.GetString(), "ab");
    --t;
    --t;
    --t;  // an empty text stays empty
    EXPECT_EQ(t.GetString(), "");

    Value max(INT_MAX);
    // Signed overflow is undefined in C++, so the sum can't be a plain int addition.
    ++max;  // wraps like the 32-bit counter it stands for
    EXPECT_EQ(max.GetInt(), INT_MIN);
}

TEST(Value, ClearKeepsTheKind) {
    Value v(7.0f);
    v.Clear();
    EXPECT_EQ(v.GetKind(), Value::Float);
    EXPECT_EQ(v.GetValidMask(), 7u);
    EXPECT_EQ(v.GetFloat(), 0.0f);
    // Empty rather than "0.000000": the mask of 7 marks the cleared text as valid, so the getter
    // doesn't convert the float.
    EXPECT_EQ(v.GetString(), "");
}

TEST(Value, AssignFromACharacterRange) {
    const char text[] = "hello world";
    Value v(3);
    // The end pointer is excluded, so these are the characters 0 to 4.
    v.Assign(text, text + 5);
    EXPECT_EQ(v.GetKind(), Value::Text);
    EXPECT_EQ(v.GetString(), "hello");
    // Two null pointers make an empty range, not an error.
    v.Assign(nullptr, nullptr);
    EXPECT_EQ(v.GetString(), "");
}
