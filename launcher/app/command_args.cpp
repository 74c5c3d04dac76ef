/*
 * Decodes a command's one argument from the page's payload, or builds the text that the call is
 * rejected with. decode_arg narrows the case step by step: no argument wanted, raw bytes, a
 * missing key, null, then the value's type. The order of these checks is what sets the argument
 * kinds apart.
 */
#include "launcher/app/command_args.h"

namespace app {
namespace {

std::string rejection(std::string_view command, std::string_view key, const std::string& detail) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + detail;
}

// What a string argument held instead, as a JSON reader describes it.
std::string type_mismatch(const util::Json& value) {
    std::string found;
    switch (value.type()) {
        case util::Json::value_t::boolean: found = "boolean `" + value.dump() + "`"; break;
        case util::Json::value_t::number_integer:
        case util::Json::value_t::number_unsigned: found = "integer `" + value.dump() + "`"; break;
        case util::Json::value_t::number_float: found = "floating point `" + value.dump() + "`"; break;
        case util::Json::value_t::array: found = "sequence"; break;
        // decode_arg has dealt with null and strings before it asks, so what remains here is an
        // object.
        default: found = "map"; break;
    }
    return "invalid type: " + found + ", expected a string";
}

// Malformed JSON and JSON that is no object give the same empty result, which decode_arg then
// treats as a missing key.
std::optional<util::Json> parse_object(const WebView::Payload& payload) {
    util::Result<util::Json> parsed = util::parse_json(payload.data);
    if (!parsed || !parsed.value().is_object()) {
        return std::nullopt;
    }
    return std::move(parsed).value();
}

}  // namespace

util::Result<DecodedArg> decode_arg(std::string_view command, ArgKind kind, std::string_view key,
                                    const WebView::Payload& payload) {
    // Comes before the payload is looked at, so a command without an argument accepts even raw
    // bytes.
    if (kind == ArgKind::None) {
        return DecodedArg{};
    }
    if (payload.kind == WebView::Payload::Kind::Bytes) {
        return util::Failure{rejection(command, key,
                                       "command " + std::string(command) + " expected a value for key " +
                                           std::string(key) + " but the IPC call used a bytes payload")};
    }
    std::optional<util::Json> object = parse_object(payload);
    // Points into the parsed object, which ends with this call, so the results below carry copies.
    const util::Json* value = nullptr;
    if (object) {
        auto found = object->find(std::string(key));
        value = found != object->end() ? &*found : nullptr;
    }
    // Must precede the null check: for this kind a null is a value to pass on, and only a missing
    // key is refused.
    if (kind == ArgKind::RequiredJson) {
        if (value == nullptr) {
            return util::Failure{rejection(command, key,
                                           "command " + std::string(command) + " missing required key " +
                                               std::string(key))};
        }
        return DecodedArg{std::nullopt, *value};
    }
    // Neither field is set, so the caller sees "not given" for a missing key and for null alike.
    if (value == nullptr || value->is_null()) {
        return DecodedArg{};
    }
    if (kind == ArgKind::OptionalJson) {
        return DecodedArg{std::nullopt, *value};
    }
    if (!value->is_string()) {
        // The number 5 gives the detail "invalid type: integer `5`, expected a string"; numbers
        // are not converted to text.
        return util::Failure{rejection(command, key, type_mismatch(*value))};
    }
    return DecodedArg{value->get<std::string>(), std::nullopt};
}

}  // namespace app
