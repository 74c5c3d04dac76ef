// [line]: a server text kind that a script tests a received line against (StrBeginsWith, or
// equality with the first field) or starts a sent line with (SendCharacterPacket) is a kind
// of that direction in the catalogue.
#include "tools/reds/check/checks.h"
#include "tools/reds/check/script_scan.h"

namespace Reds {
namespace {

constexpr const char* kTag = "line";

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
