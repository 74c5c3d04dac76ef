/*
 * Builds messages as a name plus a list of loosely typed arguments. The sender creates a message
 * and fills its list by index; the receiver checks the name and reads the arguments back by index
 * and type.
 */
#pragma once
// Typed values and the process messages that carry them between a page's process and the
// browser process.
#include <string>
#include <variant>
#include <vector>

#include "platform/browser/cef_ref.h"
#include "platform/browser/cef_types.h"

class CefListValue : public CefBaseRefCounted {
public:
    static CefRefPtr<CefListValue> Create() { return new CefListValue(); }

    size_t GetSize() const { return values_.size(); }
    // The variant's index is the type number: an int is alternative 3, which is VTYPE_INT.
    cef_value_type_t GetType(size_t index) const {
        if (index >= values_.size()) return VTYPE_INVALID;
        return static_cast<cef_value_type_t>(values_[index].index());
    }
    CefString GetString(size_t index) const {
        if (GetType(index) != VTYPE_STRING) return {};
        return std::get<CefString>(values_[index]);
    }
    // A missing or differently typed entry reads as 0, as a stored 0 does; GetType tells them
    // apart.
    int GetInt(size_t index) const { return GetType(index) == VTYPE_INT ? std::get<int>(values_[index]) : 0; }
    bool SetNull(size_t index) { return Set(index, std::monostate{}); }
    bool SetBool(size_t index, bool value) { return Set(index, value); }
    bool SetInt(size_t index, int value) { return Set(index, value); }
    bool SetDouble(size_t index, double value) { return Set(index, value); }
    bool SetString(size_t index, const CefString& value) { return Set(index, value); }

private:
    // Indices follow cef_value_type_t from VTYPE_INVALID on.
    struct Invalid {};
    using Value = std::variant<Invalid, std::monostate, bool, int, double, CefString>;

    // Writing past the end grows the list, and the gap holds Invalid, the first alternative.
    // SetInt(3, 7) on an empty list gives size 4 with entries 0 to 2 as VTYPE_INVALID.
    bool Set(size_t index, Value value) {
        if (index >= values_.size()) values_.resize(index + 1);
        values_[index] = std::move(value);
        return true;
    }

    std::vector<Value> values_;
    IMPLEMENT_REFCOUNTING(CefListValue);
};

class CefProcessMessage : public CefBaseRefCounted {
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString& name) { return new CefProcessMessage(name); }

    CefString GetName() const { return name_; }
    // Returns the message's own list, not a copy, so values set through it become part of the
    // message.
    CefRefPtr<CefListValue> GetArgumentList() const { return arguments_; }

private:
    explicit CefProcessMessage(CefString name) : name_(std::move(name)), arguments_(CefListValue::Create()) {}

    CefString name_;
    CefRefPtr<CefListValue> arguments_;
    IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
