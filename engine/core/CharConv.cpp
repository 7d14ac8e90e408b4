/*
 * Reads doubles and writes floats as text, using the standard library's floating-point conversions
 * where it has them and the functions in charconv_detail elsewhere. ParseDouble marks out the
 * longest valid number by hand and gives just that text to strtod. ShortestFloat tries growing
 * digit counts until a decimal reads back as the same float, then writes the shorter of its fixed
 * and scientific forms. The candidates travel as Decimal values, an integer of digits with the
 * exponent of the leading one.
 */
#include "engine/core/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace engine {

namespace charconv_detail {

namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Case-insensitive `word` at p (lower-case word), within [p, last).
bool WordAt(const char* p, const char* last, const char* word) {
    std::size_t n = std::strlen(word);
    // Checking the remaining length first keeps the loop inside the range, which need not end in a
    // null.
    if (static_cast<std::size_t>(last - p) < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// The end of "nan" or "nan(chars)" starting at p.
const char* NanEnd(const char* p, const char* last) {
    const char* end = p + 3;
    if (end == last || *end != '(') return end;
    const char* q = end + 1;
    while (q != last &&
           (Digit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
        ++q;
    // Without a closing parenthesis only "nan" is consumed: "nan(ab" ends before the "(".
    return q != last && *q == ')' ? q + 1 : end;
}

// Decimal digits and a power of ten: value = digits * 10^(exponent - (count - 1)).
struct Decimal {
    std::uint64_t digits = 0;
    int count = 0;
    int exponent = 0;
};

// Exactly `count` significant digits of `value`, correctly rounded.
Decimal Rounded(float value, int count) {
    char buf[48];
    // One digit stands before the point, so count - 1 go after it. For 0.15625 and a count of 3
    // this prints 1.56e-01, which becomes digits 156 and exponent -1.
    std::snprintf(buf, sizeof buf, "%.*e", count - 1, static_cast<double>(value));
    Decimal d;
    d.count = count;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (Digit(*p)) d.digits = d.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    d.exponent = std::atoi(p + 1);
    return d;
}

std::string Scientific(const Decimal& d) {
    std::string digits = std::to_string(d.digits);
    std::string out(1, digits[0]);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp[16];
    // At least two exponent digits, as to_chars writes them: 1e+05, not 1e+5.
    std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return out + exp;
}

// Fixed notation prints a whole number exactly, as printf's %f would, not the shortest
// digits padded with zeros.
std::string Fixed(const Decimal& d, float magnitude) {
    std::string digits = std::to_string(d.digits);
    int n = static_cast<int>(digits.size());
    // Digits 25 with exponent -1 need no zeros and give 0.25; with exponent -3 they need two and
    // give 0.0025.
    if (d.exponent < 0)
        return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits;
    if (d.exponent + 1 >= n) {
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        return whole;
    }
    return digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
           digits.substr(static_cast<std::size_t>(d.exponent + 1));
}

// The candidate with the digit count fixed, carried into the next power of ten.
Decimal Normalized(Decimal d) {
    std::uint64_t top = 1;
    for (int i = 0; i < d.count; ++i) top *= 10;
    // Stepping up from 99 gives 100, which no longer fits two digits: it becomes 10 with the
    // exponent one higher.
    if (d.digits >= top) {
        d.digits /= 10;
        ++d.exponent;
    } else if (d.count > 1 && d.digits < top / 10) {
        d.digits = d.digits * 10 + 9;
        --d.exponent;
    }
    return d;
}

bool ReadsBack(const Decimal& d, float value, long double& distance) {
    std::string text = Scientific(d);
    float back = std::strtof(text.c_str(), nullptr);
    if (back != value) return false;
    // Measured in long double because as floats the two are equal, which would make every distance
    // 0.
    distance = std::fabs(std::strtold(text.c_str(), nullptr) - static_cast<long double>(value));
    return true;
}

std::to_chars_result Write(char* first, char* last, const std::string& text) {
    // A buffer that is too small is left untouched. On success no terminating null is written; the
    // returned pointer marks the end.
    if (static_cast<std::size_t>(last - first) < text.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace

std::from_chars_result ParseDouble(const char* first, const char* last, double& value) {
    const char* p = first;
    bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (WordAt(p, last, "inf")) {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        // "infinity" starts with "inf", so the longer word is tested to consume all 8 characters.
        return {WordAt(p, last, "infinity") ? p + 8 : p + 3, std::errc()};
    }
    if (WordAt(p, last, "nan")) {
        value = negative ? -std::numeric_limits<double>::quiet_NaN()
                         : std::numeric_limits<double>::quiet_NaN();
        return {NanEnd(p, last), std::errc()};
    }
    int digits = 0;
    while (p != last && Digit(*p)) ++p, ++digits;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && Digit(*p)) ++p, ++digits;
    }
    // Catches an empty range, a lone "-" or ".", and a leading blank or "+", leaving value
    // unchanged.
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        // The exponent counts only if it has a digit: "2e+" reads as 2 and leaves "e+" unread.
        if (q != last && Digit(*q)) {
            while (q != last && Digit(*q)) ++q;
            p = q;
        }
    }
    // strtod needs a terminated string, and the copy also stops it from reading further than the
    // scan did, as it would with the hexadecimal "0x10", read here as 0.
    std::string text(first, p);
    errno = 0;
    double v = std::strtod(text.c_str(), nullptr);
    // strtod also flags a subnormal result; only a result that is lost is out of range.
    if (errno == ERANGE && (std::isinf(v) || v == 0.0)) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

std::to_chars_result ShortestFloat(char* first, char* last, float value) {
    // signbit, unlike a comparison with zero, also sees the sign of -0.0, which is written as
    // "-0".
    std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return Write(first, last, sign + "nan");
    if (std::isinf(value)) return Write(first, last, sign + "inf");
    if (value == 0.0f) return Write(first, last, sign + "0");
    float magnitude = std::fabs(value);
    for (int count = 1; count <= std::numeric_limits<float>::max_digits10; ++count) {
        // The correctly rounded digits read back whenever any of this length does, except
        // beside a power of two, where the gap below is half the gap above: try both
        // neighbours too and keep the one nearest the value.
        Decimal rounded = Rounded(magnitude, count);
        Decimal best;
        long double bestDistance = std::numeric_limits<long double>::infinity();
        // The rounded candidate goes first and the comparison is strict, so it wins a tie with a
        // neighbour.
        for (int step : {0, -1, 1}) {
            Decimal c = rounded;
            c.digits = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.digits) + step);
            c = Normalized(c);
            long double distance = 0;
            if (ReadsBack(c, magnitude, distance) && distance < bestDistance) {
                best = c;
                bestDistance = distance;
            }
        }
        // A count of 0 means that no candidate of this length read back, so one more digit is
        // tried.
        if (best.count == 0) continue;
        // Dropping trailing zeros needs no change to the exponent, which belongs to the leading
        // digit.
        while (best.count > 1 && best.digits % 10 == 0) {
            best.digits /= 10;
            --best.count;
        }
        std::string fixed = Fixed(best, magnitude), scientific = Scientific(best);
        // 100000 is written as 1e+05, five characters against six; for 10000 both forms take five
        // and fixed is kept.
        return Write(first, last, sign + (scientific.size() < fixed.size() ? scientific : fixed));
    }
    return {last, std::errc::value_too_large};  // unreachable: max_digits10 always reads back
}

}  // namespace charconv_detail

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::to_chars_result ToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

#else

// Used when the library does not announce floating-point support through __cpp_lib_to_chars.
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return charconv_detail::ParseDouble(first, last, value);
}

std::to_chars_result ToChars(char* first, char* last, float value) {
    return charconv_detail::ShortestFloat(first, last, value);
}

#endif

}  // namespace engine
