#include "platform/scriptvm/returns.h"

namespace ScriptVM {
namespace {

// Walks the reachable statements; remembers whether a reachable `break` leaves the innermost
// loop or switch, which is what decides whether `while true` and a switch complete.
class Reachability {
public:
    bool Block(const Reds::Block& block) {
        for (const Reds::StmtPtr& stmt : block) {
            if (!Statement(*stmt)) return false;  // what follows is unreachable
        }
        return true;
    }

private:
    bool Statement(const Reds::Stmt& stmt) {
        switch (stmt.kind) {
            case Reds::StmtKind::Return:
            case Reds::StmtKind::Continue:
                return false;
            case Reds::StmtKind::Break:
                broken_ = true;
                return false;
            case Reds::StmtKind::If:
                return Branches(stmt);
            case Reds::StmtKind::While:
                return While(stmt);
            case Reds::StmtKind::For:
                Breakable(stmt.body);
                return true;
            case Reds::StmtKind::Switch:
                return Switch(stmt);
            case Reds::StmtKind::Block:
                return Block(stmt.body);
            default:
                return true;
        }
    }

    bool Branches(const Reds::Stmt& stmt) {
        bool then = Block(stmt.body);
        if (stmt.elseBody.empty()) return true;
        return Block(stmt.elseBody) || then;
    }

    static bool IsTrue(const Reds::Expr* condition) {
        return condition && condition->kind == Reds::ExprKind::Bool && condition->integer != 0;
    }

    bool While(const Reds::Stmt& stmt) {
        bool broken = Breakable(stmt.body);
        return !IsTrue(stmt.value.get()) || broken;
    }

    bool Switch(const Reds::Stmt& stmt) {
        bool hasDefault = false;
        bool lastCompletes = true;  // a switch without clauses
        bool broken = false;
        for (const Reds::SwitchClause& clause : stmt.clauses) {
            hasDefault |= clause.label == nullptr;
            bool saved = broken_;
            broken_ = false;
            lastCompletes = Block(clause.body);
            broken |= broken_;
            broken_ = saved;
        }
        return !hasDefault || broken || lastCompletes;
    }

    // Walks a loop's body; whether a reachable `break` leaves this loop.
    bool Breakable(const Reds::Block& body) {
        bool saved = broken_;
        broken_ = false;
        Block(body);
        bool broken = broken_;
        broken_ = saved;
        return broken;
    }

    bool broken_ = false;
};

}  // namespace

bool CanCompleteNormally(const Reds::Block& body) { return Reachability().Block(body); }

}  // namespace ScriptVM
