#pragma once

#include <charconv>
#include <system_error>

namespace engine {

// std::from_chars / std::to_chars for the types the game reads and writes, on every
// standard library. The browser build's libc++ has only the integer overloads; there the
// floating-point ones stand in with the same contract: the C locale, no leading blanks or
// '+', the longest valid prefix read, result_out_of_range with the value left alone; and
// a float written as the shortest text that reads back to the same float (fixed or
// scientific, whichever is shorter, fixed on a tie).
template <class Int>
std::from_chars_result FromChars(const char* first, const char* last, Int& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::to_chars_result ToChars(char* first, char* last, float value);

namespace charconv_detail {
// The stand-ins themselves, built everywhere so that they are tested against the standard
// library where it has the real thing.
std::from_chars_result ParseDouble(const char* first, const char* last, double& value);
std::to_chars_result ShortestFloat(char* first, char* last, float value);
}  // namespace charconv_detail

}  // namespace engine
