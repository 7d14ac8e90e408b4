// The floating-point stand-ins against the standard library's own from_chars/to_chars
// (this build's library has them; the browser build's does not and uses the stand-ins).
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/core/CharConv.h"

namespace {

using engine::charconv_detail::ParseDouble;
using engine::charconv_detail::ShortestFloat;

std::string Shortest(float f) {
    char buf[64];
    auto [end, ec] = ShortestFloat(buf, buf + sizeof buf, f);
    EXPECT_EQ(ec, std::errc());
    return std::string(buf, end);
}

// Without a format argument to_chars takes the shorter of fixed and scientific notation, and fixed
// on a tie. So 100000 becomes "1e+05" (5 characters against 6), while 0.001 stays fixed because
// "1e-03" is just as long.
std::string Standard(float f) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    EXPECT_EQ(ec, std::errc());
    return std::string(buf, end);
}

TEST(CharConvTest, ShortestFloatKnownTexts) {
    struct Row {
        float value;
        const char* text;
    } rows[] = {
        {0.1f, "0.1"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {-2.5f, "-2.5"},
        {100000.0f, "1e+05"},
        {123456.0f, "123456"},
        {0.0001f, "1e-04"},
        {0.001f, "0.001"},
        {442610688.0f, "442610688"},
        {1e-05f, "1e-05"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {16777216.0f, "16777216"},
        {0.3f, "0.3"},
        {1.1754944e-38f, "1.1754944e-38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Shortest(r.value), r.text) << r.text;
        EXPECT_EQ(Standard(r.value), r.text) << r.text;
    }
    EXPECT_EQ(Shortest(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// Every exponent, powers of two (where the gap below a value is half the gap above) and
// their neighbours, and random bit patterns: the same text as the standard library.
TEST(CharConvTest, ShortestFloatMatchesTheStandardLibrary) {
    // The fixed seed gives the same bit patterns on every run, so a failure can be repeated.
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Patterns that are infinite or NaN are passed over. The ASSERT leaves only the lambda, so the
    // loops go on after a mismatch; the printed bits identify the value exactly.
    auto check = [&](float f) {
        if (!std::isfinite(f)) return;
        ASSERT_EQ(Shortest(f), Standard(f)) << "bits " << std::bit_cast<std::uint32_t>(f);
    };
    // From the smallest subnormal float, 2^-149, to the largest power of two a float can hold,
    // 2^127.
    for (int e = -149; e <= 127; ++e) {
        float p = std::ldexp(1.0f, e);
        check(p);
        check(std::nextafter(p, 0.0f));
        check(std::nextafter(p, std::numeric_limits<float>::infinity()));
        check(-p);
    }
    for (int i = 0; i < 200000; ++i) check(std::bit_cast<float>(bits(rng)));
}

TEST(CharConvTest, ShortestFloatReportsAFullBuffer) {
    // "0.123" needs five characters and only four fit. As with std::to_chars, the end pointer is
    // then the end of the buffer.
    char buf[4];
    auto [end, ec] = ShortestFloat(buf, buf + sizeof buf, 0.123f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, buf + sizeof buf);
}

// Prefixes, rejections and out-of-range texts as std::from_chars reads them: the same
// error, the same end, and the same value (left alone on an error).
TEST(CharConvTest, ParseDoubleMatchesTheStandardLibrary) {
    // Some texts are valid only in part: "1e+" reads as 1 and stops after one character, because
    // an exponent needs a digit, and "0x1p3" reads as 0 and stops at the x. "+1" and " 1" are
    // refused outright, since from_chars takes neither a plus sign nor leading space.
    const char* texts[] = {
        "0",
        "1.5",
        "-2.25",
        ".5",
        "5.",
        "1e3",
        "1E-3",
        "1e",
        "1e+",
        "1e-x",
        "2.5e+07",
        "-0",
        "0x1p3",
        "1.5abc",
        "",
        "-",
        ".",
        "+1",
        " 1",
        "e5",
        "inf",
        "-inf",
        "Infinity",
        "infin",
        "nan",
        "nan(123)",
        "nan(",
        "1e400",
        "-1e400",
        "1e-400",
        "4e-320",
        "123456789012345678901234567890",
        "0.1000000000000000055511151231257827",
        "00012",
        "1..2",
        "1e5.5",
    };
    for (const char* t : texts) {
        std::string s = t;
        const char* first = s.data();
        const char* last = first + s.size();
        // Both start from the same odd value, so a parser that wrote its result on an error would
        // differ from the other.
        double mine = 42.0, theirs = 42.0;
        auto a = ParseDouble(first, last, mine);
        auto b = std::from_chars(first, last, theirs);
        EXPECT_EQ(a.ec, b.ec) << '"' << t << '"';
        EXPECT_EQ(a.ptr - first, b.ptr - first) << '"' << t << '"';
        // NaN is not equal to itself, so it needs a check of its own.
        if (std::isnan(theirs))
            EXPECT_TRUE(std::isnan(mine)) << '"' << t << '"';
        else
            EXPECT_EQ(mine, theirs) << '"' << t << '"';
    }
}

// The shortest text from to_chars reads back to exactly the same double, so the parser must return
// that value and consume the whole text.
TEST(CharConvTest, ParseDoubleReadsBackRandomDoubles) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 20000; ++i) {
        double d = std::bit_cast<double>(bits(rng));
        // An exponent field of all ones means infinity or NaN, about one random pattern in 2048.
        if (!std::isfinite(d)) continue;
        char buf[64];
        auto w = std::to_chars(buf, buf + sizeof buf, d);
        double back = 0;
        auto r = ParseDouble(buf, w.ptr, back);
        ASSERT_EQ(r.ec, std::errc()) << std::string(buf, w.ptr);
        ASSERT_EQ(r.ptr, w.ptr);
        ASSERT_EQ(back, d) << std::string(buf, w.ptr);
    }
}

// The public names take the integer overloads straight from the standard library.
TEST(CharConvTest, IntegersPassThrough) {
    std::string s = "-123x";
    int v = 0;
    auto r = engine::FromChars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(v, -123);
    // Four characters, "-123", are consumed and the x is left.
    EXPECT_EQ(r.ptr, s.data() + 4);
}

}  // namespace
