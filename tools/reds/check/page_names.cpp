/*
 * Decides whether a page may send a message of a given name, and words the reason when it may not.
 * The tests run in a fixed order: reserved names, the script prefix, overall length, the group,
 * then the command's own characters. The first that applies settles the answer, so a later test
 * can rely on the earlier ones. Names, prefix and groups come from the contract, while lengths and
 * character sets are fixed here.
 */
#include "tools/reds/check/page_names.h"

#include <algorithm>

namespace Reds {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Also true for an empty text, so callers test for emptiness themselves.
template <class Allowed>
bool All(std::string_view text, Allowed allowed) {
    return std::all_of(text.begin(), text.end(), allowed);
}

// The part after "lua:": a resource and an event.
bool IsScriptMessageName(std::string_view rest) {
    // Only the first colon splits. In "a:b:c" the event is "b:c", which fails because events may
    // not hold a colon.
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view resource = rest.substr(0, colon);
    std::string_view event = rest.substr(colon + 1);
    bool resourceOk = !resource.empty() && resource.size() <= 32 && resource[0] != '_' && resource[0] != '-' &&
                      All(resource, [](char c) { return IsLower(c) || IsDigit(c) || c == '_' || c == '-'; });
    bool eventOk = !event.empty() && event.size() <= 48 && event[0] != '.' && event[0] != '-' &&
                   All(event, [](char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '-'; });
    return resourceOk && eventOk;
}

}  // namespace

std::string PageNameRefusal(std::string_view name, const Contract& contract) {
    // This must come first: a reserved name such as "__focus" has no colon and would be refused
    // below.
    if (std::find(contract.reservedNames.begin(), contract.reservedNames.end(), name) != contract.reservedNames.end()) return "";
    if (name.starts_with(contract.scriptPrefix)) {
        return IsScriptMessageName(name.substr(contract.scriptPrefix.size())) ? "" : "the script message is not lua:<resource>:<event>";
    }
    // Script messages have already returned, so this limit of 48 bytes does not bind them.
    if (name.empty() || name.size() > 48) return "the command name is empty or too long";
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) return "the command has no group";
    std::string_view group = name.substr(0, colon);
    std::string_view command = name.substr(colon + 1);
    if (group == contract.serverGroup) {
        // Unlike the commands of listed groups, a server command may hold further colons.
        bool ok = !command.empty() && command.size() <= 40 && (IsLetter(command[0]) || IsDigit(command[0]) || command[0] == '_') &&
                  All(command, [](char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == ':' || c == '_'; });
        return ok ? "" : "the server command name has forbidden characters";
    }
    if (std::find(contract.pageGroups.begin(), contract.pageGroups.end(), group) == contract.pageGroups.end()) {
        return "the command group is not in the list";
    }
    bool ok = !command.empty() && command.size() <= 32 && IsLetter(command[0]) &&
              All(command, [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
    return ok ? "" : "the command name has forbidden characters";
}

}  // namespace Reds
