// [line]: a server text kind that a script tests a received line against (StrBeginsWith, or
// equality with the first field) or starts a sent line with (SendCharacterPacket) is a kind
// of that direction in the catalogue, and a slash command that a script sends (through
// SendCommand, or after "CMD|") has a head of the command list.
#include "tools/reds/check/checks.h"
#include "tools/reds/check/script_scan.h"

namespace Reds {
namespace {

constexpr const char* kTag = "line";
constexpr std::string_view kCommandKind = "CMD|";

bool IsKindChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// "INV|FULL~" -> "INV|": capital letters, digits and "_", then the first separator.
std::optional<std::string> LeadingKind(std::string_view literal) {
    size_t end = 0;
    while (end < literal.size() && IsKindChar(literal[end])) ++end;
    if (end == 0 || end == literal.size() || (literal[end] != '|' && literal[end] != '~')) return std::nullopt;
    return std::string(literal.substr(0, end + 1));
}

bool IsBareKind(std::string_view literal) {
    if (literal.empty()) return false;
    for (char c : literal) {
        if (!IsKindChar(c)) return false;
    }
    return true;
}

// The head of a slash command at the start of the argument: "/sethouse 5" -> "/sethouse". None
// when the argument does not start with one, or when its literal ends before the head does.
std::optional<std::string> LeadingCommandHead(const Expr& argument, std::string_view literal) {
    if (!literal.starts_with('/')) return std::nullopt;
    size_t blank = literal.find(' ');
    if (blank == std::string_view::npos && !StringLiteral(argument)) return std::nullopt;
    return std::string(literal.substr(0, blank));
}

bool IsFirstField(const Expr& expr) {
    return expr.kind == ExprKind::Index && expr.operands[1]->kind == ExprKind::Integer && expr.operands[1]->integer == 0;
}

class LineCheck {
public:
    explicit LineCheck(const CheckContext& context) : c_(context) {}

    void Function(const SourceModule& file, const Reds::Function& function) {
        ForEachExpr(function.body, [&](const Expr& expr) { Expression(file, expr); });
    }

private:
    void Expression(const SourceModule& file, const Expr& expr) {
        if (IsCallOf(expr, "StrBeginsWith") && CallArguments(expr).size() == 2) {
            const Expr& prefix = *CallArguments(expr)[1];
            auto literal = StringLiteral(prefix);
            if (auto kind = literal ? LeadingKind(*literal) : std::nullopt) Received(file, prefix.position, *kind);
            return;
        }
        if (IsCallOf(expr, "SendCharacterPacket") && CallArguments(expr).size() == 1) {
            const Expr& line = *CallArguments(expr)[0];
            auto literal = LeadingLiteral(line);
            if (auto kind = literal ? LeadingKind(*literal) : std::nullopt; kind && !c_.contract.IsLineKind(*kind, "sent")) {
                c_.findings.Error(file, line.position, kTag, "a sent line starts with \"" + *kind + "\", which is no sent kind of the catalogue");
            }
            if (literal && literal->starts_with(kCommandKind)) Command(file, line, literal->substr(kCommandKind.size()));
            return;
        }
        if (IsCallOf(expr, "SendCommand") && CallArguments(expr).size() == 1) {
            const Expr& line = *CallArguments(expr)[0];
            if (auto literal = LeadingLiteral(line)) Command(file, line, *literal);
            return;
        }
        const Expr* left = nullptr;
        const Expr* right = nullptr;
        if (expr.kind == ExprKind::Binary && (expr.text == "==" || expr.text == "!=")) {
            left = expr.operands[0].get();
            right = expr.operands[1].get();
        } else if (IsCallOf(expr, "Equals") && CallArguments(expr).size() == 2) {
            left = CallArguments(expr)[0].get();
            right = CallArguments(expr)[1].get();
        }
        if (!left) return;
        if (IsFirstField(*right)) std::swap(left, right);
        auto literal = StringLiteral(*right);
        if (!IsFirstField(*left) || !literal || !IsBareKind(*literal)) return;
        if (c_.contract.IsLineKind(*literal + "|", "received") || c_.contract.IsLineKind(*literal + "~", "received")) return;
        c_.findings.Error(file, right->position, kTag,
                          "a received line's first field is compared with \"" + *literal + "\", which is no received kind of the catalogue");
    }

    void Command(const SourceModule& file, const Expr& line, std::string_view literal) {
        auto head = LeadingCommandHead(line, literal);
        if (!head || c_.contract.IsCommandHead(*head)) return;
        c_.findings.Error(file, line.position, kTag, "a command is sent with the head \"" + *head + "\", which is not in the command list");
    }

    void Received(const SourceModule& file, Position at, const std::string& kind) {
        if (c_.contract.IsLineKind(kind, "received")) return;
        c_.findings.Error(file, at, kTag, "a received line is tested for \"" + kind + "\", which is no received kind of the catalogue");
    }

    const CheckContext& c_;
};

}  // namespace

void CheckLines(const CheckContext& context) {
    LineCheck check(context);
    ForEachFunction(context.scripts.Scripts(), [&](const SourceModule& file, const Function& function) { check.Function(file, function); });
}

}  // namespace Reds
