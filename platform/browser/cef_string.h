/*
 * Converts UTF-8 to UTF-16 on construction and back in ToString, storing UTF-16 alone.
 */
#pragma once
// The runtime's string: UTF-16 code units, made from and turned into UTF-8 texts.
#include <string>
#include <string_view>

#include "platform/win/text.h"

class CefString {
public:
    CefString() = default;
    // A null pointer becomes the empty string.
    CefString(const char* utf8) : text_(Win::Widen(utf8 ? utf8 : "")) {}
    CefString(const std::string& utf8) : text_(Win::Widen(utf8)) {}
    CefString(std::u16string utf16) : text_(std::move(utf16)) {}
    CefString(const char16_t* utf16) : text_(utf16 ? utf16 : u"") {}

    std::string ToString() const { return Win::Narrow(text_); }
    const std::u16string& ToString16() const { return text_; }
    const char16_t* c_str() const { return text_.c_str(); }
    // Counts code units: a character beyond U+FFFF counts as 2.
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    bool operator==(const CefString& other) const { return text_ == other.text_; }
    // Orders by code unit, so HeaderMap keys are case-sensitive: "Accept" and "accept" are
    // different keys.
    bool operator<(const CefString& other) const { return text_ < other.text_; }

private:
    std::u16string text_;
};
