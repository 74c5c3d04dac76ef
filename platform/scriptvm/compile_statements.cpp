// Statements and blocks, with their scopes.
#include <set>
#include <utility>

#include "platform/scriptvm/expr_nodes.h"
#include "platform/scriptvm/function_compiler.h"
#include "platform/scriptvm/stmt_nodes.h"

namespace ScriptVM {
namespace {

using Reds::ExprKind;
using Reds::StmtKind;

// An integer literal, maybe negated.
bool IsIntegerLiteral(const Reds::Expr& expr) {
    if (expr.kind == ExprKind::Integer) return true;
    return expr.kind == ExprKind::Unary && expr.text == "-" && expr.operands[0]->kind == ExprKind::Integer;
}

// Whether the expression uses the name anywhere.
bool Mentions(const Reds::Expr& expr, const std::string& name) {
    // Only Identifier nodes count. In obj.s the s is the text of a Member node, so it is no
    // mention of a variable s, whereas s.x is one through its base.
    if (expr.kind == ExprKind::Identifier && expr.text == name) return true;
    for (const auto& operand : expr.operands) {
        if (Mentions(*operand, name)) return true;
    }
    return false;
}

// The text appended to a string variable by `s += e` or `s = s + e`, when `e` cannot reach the
// variable (a call reaches a caller's variable only as an argument), so that appending in place
// gives what building the sum would; null otherwise.
const Reds::Expr* AppendedText(const Reds::Stmt& stmt) {
    const Reds::Expr& target = *stmt.target;
    if (target.kind != ExprKind::Identifier) return nullptr;
    const Reds::Expr* appended = nullptr;
    if (stmt.op == "+=") appended = stmt.value.get();
    const Reds::Expr& value = *stmt.value;
    bool sum = stmt.op == "=" && value.kind == ExprKind::Binary && value.text == "+";
    // Only the direct form matches. In s = (s + a) + b the left operand is itself a sum, so the
    // assignment takes the general way.
    if (sum && value.operands[0]->kind == ExprKind::Identifier && value.operands[0]->text == target.text) {
        appended = value.operands[1].get();
    }
    // s += s is turned away here, because the text to append would be read from the very variable
    // being changed.
    if (!appended || Mentions(*appended, target.text)) return nullptr;
    return appended;
}

// A case constant's bits as the switch compares them: sign- or zero-extended by its type.
int64_t CaseValue(const Ty* type, uint64_t bits) {
    switch (type->kind) {
        case TyKind::Int32: return static_cast<int32_t>(bits);
        case TyKind::Int16: return static_cast<int16_t>(bits);
        case TyKind::Int8: return static_cast<int8_t>(bits);
        // Unsigned types widen with zeros: a Uint32 of 4294967295 stays that number in the 64-bit
        // result and does not become -1.
        case TyKind::Uint32: return static_cast<uint32_t>(bits);
        case TyKind::Uint16: return static_cast<uint16_t>(bits);
        case TyKind::Uint8: return static_cast<uint8_t>(bits);
        default: return static_cast<int64_t>(bits);  // 64-bit integers, enumerations' values, names' hashes
    }
}

}  // namespace

// Names declared inside live in the scope pushed here and vanish with it. Statements compile in
// order, so a let is seen only by those after it. An empty block, such as a missing else, gives an
// empty body.
std::vector<StmtPtr> FunctionCompiler::CompileBlock(const Reds::Block& block) {
    scopes_.emplace_back();
    std::vector<StmtPtr> body;
    for (const Reds::StmtPtr& stmt : block) body.push_back(CompileStatement(*stmt));
    scopes_.pop_back();
    return body;
}

StmtPtr FunctionCompiler::CompileStatement(const Reds::Stmt& stmt) {
    std::vector<const Slot*> temps;
    // Gives the statement its own list of temporary slots. Blocks nest statements, so the outer
    // list is saved and put back afterwards; otherwise the pointer would be left on a local that
    // is gone.
    std::vector<const Slot*>* outer = std::exchange(statementTemps_, &temps);
    StmtPtr node = CompileStatementKind(stmt);
    statementTemps_ = outer;
    // Must be read before the next line moves the list away.
    node->hasTemps = !temps.empty();
    node->temps = std::move(temps);
    return node;
}

StmtPtr FunctionCompiler::CompileStatementKind(const Reds::Stmt& stmt) {
    const Ty* boolean = Kind(TyKind::Bool);
    switch (stmt.kind) {
        case StmtKind::Let: return CompileLet(stmt);
        case StmtKind::Assign: return CompileAssign(stmt);
        case StmtKind::Expression: {
            // CompileExpr and not CompileValue, so that a call without a result can stand as a
            // statement.
            ExprPtr value = CompileExpr(*stmt.value, nullptr);
            const Slot* temp = TempFor(value->type);
            return std::make_unique<ExpressionNode>(stmt.position, std::move(value), temp);
        }
        case StmtKind::If: {
            ExprPtr condition = Convert(CompileValue(*stmt.value, boolean), boolean, stmt.value->position);
            std::vector<StmtPtr> then = CompileBlock(stmt.body);
            std::vector<StmtPtr> otherwise = CompileBlock(stmt.elseBody);
            return std::make_unique<IfNode>(stmt.position, std::move(condition), std::move(then), std::move(otherwise));
        }
        case StmtKind::While: {
            ExprPtr condition = Convert(CompileValue(*stmt.value, boolean), boolean, stmt.value->position);
            // Counted around the body alone, so 'break' and 'continue' inside it pass their checks
            // and are refused again once it is done.
            ++loops_;
            std::vector<StmtPtr> body = CompileBlock(stmt.body);
            --loops_;
            return std::make_unique<WhileNode>(stmt.position, std::move(condition), std::move(body));
        }
        case StmtKind::For: return CompileFor(stmt);
        case StmtKind::Switch: return CompileSwitch(stmt);
        case StmtKind::Break:
            if (loops_ == 0 && switches_ == 0) Fail(stmt.position, "'break' outside a loop or switch");
            return std::make_unique<JumpNode>(stmt.position, Flow::Break);
        case StmtKind::Continue:
            // Switches do not count for 'continue', but a switch inside a loop leaves loops_
            // raised, so 'continue' in a case goes with the loop.
            if (loops_ == 0) Fail(stmt.position, "'continue' outside a loop");
            return std::make_unique<JumpNode>(stmt.position, Flow::Continue);
        case StmtKind::Return: return CompileReturn(stmt);
        case StmtKind::Block: return std::make_unique<BlockNode>(stmt.position, CompileBlock(stmt.body));
    }
    Fail(stmt.position, "a statement the machine does not know");
}

// A written type guides and converts the value: let x: Float = 5 stores 5.0, while let x = 5 makes
// an Int32. With a type but no value, LetNode gets a null value.
StmtPtr FunctionCompiler::CompileLet(const Reds::Stmt& stmt) {
    const Ty* declared = stmt.type ? names_.TypeOf(*stmt.type) : nullptr;
    ExprPtr value;
    if (stmt.value) {
        value = CompileValue(*stmt.value, declared);
        if (!declared) {
            declared = value->type;
            if (declared->kind == TyKind::Null) Fail(stmt.position, "let " + stmt.name + " = null needs a type");
        }
        value = Convert(std::move(value), declared, stmt.value->position);
    }
    if (!declared) Fail(stmt.position, "let " + stmt.name + " needs a type or a value");
    // Declared after its value, which cannot see it.
    const Slot* slot = NewSlot(declared);
    scopes_.back().push_back({stmt.name, slot});
    return std::make_unique<LetNode>(stmt.position, slot, std::move(value));
}

StmtPtr FunctionCompiler::CompileAssign(const Reds::Stmt& stmt) {
    // Tries two special forms, a literal step on an integer local and text appended to a string
    // local, before the general assignment. Fields, indirect slots and names that are no local
    // fall through to the general one.
    if ((stmt.op == "+=" || stmt.op == "-=") && stmt.target->kind == ExprKind::Identifier && IsIntegerLiteral(*stmt.value)) {
        const Local* local = FindLocal(stmt.target->text);
        if (local && !local->slot->indirect && local->slot->type->IsInteger()) {
            ExprPtr step = CompileValue(*stmt.value, local->slot->type);  // a literal that does not fit fails here
            // The cast holds because an integer literal compiled with an integer hint comes back
            // from CompileNumber as a ConstNode.
            uint64_t bits = static_cast<const ConstNode&>(*step).Bits();
            // Subtraction becomes addition of the two's complement: i -= 3 adds 2^64 - 3, which
            // wraps round to i - 3 at the variable's width.
            return std::make_unique<CounterNode>(stmt.position, local->slot, stmt.op == "+=" ? bits : uint64_t{0} - bits);
        }
    }
    if (const Reds::Expr* appended = AppendedText(stmt)) {
        const Local* local = FindLocal(stmt.target->text);
        // AppendedText looks only at the form of the statement, so the variable's type is checked
        // here; a numeric n += m has the same form and goes on to the general way.
        if (local && !local->slot->indirect && local->slot->type->kind == TyKind::String) {
            ExprPtr text = Convert(CompileValue(*appended, local->slot->type), local->slot->type, appended->position);
            const Slot* temp = TempUnlessPlace(*text);
            return std::make_unique<AppendNode>(stmt.position, local->slot, std::move(text), temp);
        }
    }
    ExprPtr target = CompileValue(*stmt.target, nullptr);
    if (!target->IsPlace()) Fail(stmt.target->position, "only a variable, a field or an element can be assigned");
    const Ty* type = target->type;
    ExprPtr value;
    // The compound branch keeps just the first character of the operator, turning "+=" into "+",
    // which works for one-character operators only.
    if (stmt.op == "=") {
        value = Convert(CompileValue(*stmt.value, type), type, stmt.value->position);
    } else {
        // a op= b is a = a op b (the target's expression runs twice).
        value = Convert(CompileOperator(stmt.op.substr(0, 1), *stmt.target, *stmt.value, stmt.position, type), type,
                        stmt.value->position);
    }
    const Slot* temp = TempFor(type);
    return std::make_unique<AssignNode>(stmt.position, std::move(target), std::move(value), temp);
}

StmtPtr FunctionCompiler::CompileFor(const Reds::Stmt& stmt) {
    // Compiled before the loop's scope opens, so in for x in x the second x is an outer variable.
    // The body gets a further scope of its own inside that one, and a let there may hide the loop
    // variable.
    ExprPtr array = CompileValue(*stmt.value, nullptr);
    if (array->type->kind != TyKind::Array) Fail(stmt.value->position, "for ... in takes an array, not a " + array->type->Spell());
    const Slot* arrayTemp = NewTemp(array->type);
    scopes_.emplace_back();
    const Slot* variable = NewSlot(array->type->element);
    scopes_.back().push_back({stmt.name, variable});
    ++loops_;
    std::vector<StmtPtr> body = CompileBlock(stmt.body);
    --loops_;
    scopes_.pop_back();
    return std::make_unique<ForNode>(stmt.position, variable, std::move(array), arrayTemp, std::move(body));
}

StmtPtr FunctionCompiler::CompileSwitch(const Reds::Stmt& stmt) {
    ExprPtr value = CompileValue(*stmt.value, nullptr);
    const Ty* type = value->type;
    bool byText = type->kind == TyKind::String;
    if (!type->IsInteger() && type->kind != TyKind::Enum && type->kind != TyKind::CName && !byText) {
        Fail(stmt.value->position, "switch takes an integer, an enumeration, a string or a name");
    }
    std::vector<SwitchCase> cases;
    std::set<int64_t> seen;
    std::set<std::string> seenTexts;
    // Raises switches_ and not loops_, which permits 'break' in the clauses but not 'continue'.
    ++switches_;
    for (const Reds::SwitchClause& clause : stmt.clauses) {
        SwitchCase entry;
        entry.isDefault = !clause.label;
        if (clause.label) {
            // The switched type is the hint, so a literal label takes it: case 1 on a Uint8 is a
            // Uint8 constant. Enumeration values also arrive as ConstNode, through CompileMember.
            ExprPtr label = CompileValue(*clause.label, type);
            auto* text = dynamic_cast<const StringConstNode*>(label.get());
            auto* constant = dynamic_cast<const ConstNode*>(label.get());
            // Also guards the lines below, which use text or constant without testing them for
            // null.
            if (label->type != type || (byText ? !text : !constant)) Fail(clause.label->position, "a case takes a constant " + type->Spell());
            // Only the side of the ?: that is chosen runs, so either the text or the number is
            // stored in the entry. insert reports false in second for a value already seen, which
            // marks a repeated label.
            bool fresh = byText ? seenTexts.insert(entry.text = text->Text()).second
                                : seen.insert(entry.value = CaseValue(type, constant->Bits())).second;
            if (!fresh) Fail(clause.label->position, "a second case for one value");
        }
        // Each clause has its own scope, so a let in one case is not visible in the next.
        scopes_.emplace_back();
        for (const Reds::StmtPtr& inner : clause.body) entry.body.push_back(CompileStatement(*inner));
        scopes_.pop_back();
        cases.push_back(std::move(entry));
    }
    --switches_;
    return std::make_unique<SwitchNode>(stmt.position, std::move(value), std::move(cases), byText ? NewTemp(type) : nullptr);
}

StmtPtr FunctionCompiler::CompileReturn(const Reds::Stmt& stmt) {
    const Ty* result = function_.result;
    if (!stmt.value) {
        if (result->kind != TyKind::Void) Fail(stmt.position, "return without the " + result->Spell() + " result");
        return std::make_unique<ReturnNode>(stmt.position, nullptr);
    }
    if (result->kind == TyKind::Void) Fail(stmt.position, "return with a value in a function without a result");
    // The result type is both hint and target, so return 1 from a Float function yields 1.0, and a
    // derived object can be returned as its base class.
    ExprPtr value = Convert(CompileValue(*stmt.value, result), result, stmt.value->position);
    return std::make_unique<ReturnNode>(stmt.position, std::move(value));
}

}  // namespace ScriptVM
