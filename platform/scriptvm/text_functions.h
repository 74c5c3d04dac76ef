#pragma once
// The scripts' text built-ins. Strings are bytes (UTF-8 is not checked): lengths, indexes and
// slices count bytes and are clamped to the text; comparisons compare bytes; case changes touch
// A to Z only. Numbers read from text take blanks, a sign and digits up to the first other byte;
// numbers become text as the game prints them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ScriptVM::Text {

std::string Left(std::string_view s, int64_t count);
std::string Right(std::string_view s, int64_t count);
std::string Mid(std::string_view s, int64_t start, int64_t count);
// The first index of `part`, or -1.
int32_t FindFirst(std::string_view s, std::string_view part);
std::string ReplaceFirst(std::string_view s, std::string_view what, std::string_view with);
std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with);
std::string Lower(std::string_view s);
std::string Upper(std::string_view s);
// Empty fields are kept; an empty separator gives the text as one field.
std::vector<std::string> Split(std::string_view s, std::string_view separator);

// Saturates at the Int32 limits; "12ab" is 12, " -5" is -5, text without digits 0.
int32_t ToInt(std::string_view s);
// Decimal digits only, up to the Uint64 limit; 0 for anything else (hashes, where 0 is none).
uint64_t ToUint64(std::string_view s);
// As strtof in the C locale; 0 when nothing reads.
float ToFloat(const std::string& s);

std::string IntText(int64_t value);
std::string UintText(uint64_t value);
// The shortest text that reads back as the same Float; "inf", "-inf", "nan".
std::string FloatText(float value);
std::string DoubleText(double value);
// Fixed decimals of the Float's exact binary value, ties to even (0.125 with 2 is "0.12").
std::string FloatTextWithDecimals(float value, int64_t decimals);

}  // namespace ScriptVM::Text
