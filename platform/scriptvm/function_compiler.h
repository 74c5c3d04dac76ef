#pragma once
// The compiler's state for one function body (compiler.h says what it checks).
#include <string>
#include <string_view>
#include <vector>

#include "platform/scriptvm/compiler.h"
#include "platform/scriptvm/nodes.h"

namespace ScriptVM {

class FunctionCompiler {
public:
    FunctionCompiler(ProgramNames& names, FunctionInfo& function, const Reds::SourceModule& file);
    void Compile();

private:
    struct Local {
        std::string name;
        const Slot* slot;
    };

    [[noreturn]] void Fail(Reds::Position position, std::string text) const;
    const Ty* Kind(TyKind kind) const { return names_.program.types.Of(kind); }
    const Slot* NewSlot(const Ty* type, bool indirect = false);
    // A slot for a temporary value, which ends with the statement that made it.
    const Slot* NewTemp(const Ty* type);
    // A slot for a temporary of a non-primitive type; null for a primitive one.
    const Slot* TempFor(const Ty* type);
    const Slot* TempUnlessPlace(const ExprNode& node);
    const Local* FindLocal(std::string_view name) const;

    // --- statements (compile_statements.cpp) ---
    std::vector<StmtPtr> CompileBlock(const Reds::Block& block);
    StmtPtr CompileStatement(const Reds::Stmt& stmt);
    StmtPtr CompileStatementKind(const Reds::Stmt& stmt);
    StmtPtr CompileLet(const Reds::Stmt& stmt);
    StmtPtr CompileAssign(const Reds::Stmt& stmt);
    StmtPtr CompileFor(const Reds::Stmt& stmt);
    StmtPtr CompileSwitch(const Reds::Stmt& stmt);
    StmtPtr CompileReturn(const Reds::Stmt& stmt);

    // --- expressions (compile_expressions.cpp) ---
    ExprPtr CompileValue(const Reds::Expr& expr, const Ty* expected);  // not Void
    ExprPtr CompileExpr(const Reds::Expr& expr, const Ty* expected);
    ExprPtr Convert(ExprPtr node, const Ty* target, Reds::Position position);
    // An integer or float literal, maybe negated.
    ExprPtr CompileNumber(const Reds::Expr& expr, const Ty* expected);
    ExprPtr CompileIdentifier(const Reds::Expr& expr);
    ExprPtr CompileMember(const Reds::Expr& expr);
    ExprPtr CompileIndex(const Reds::Expr& expr);
    ExprPtr CompileNew(const Reds::Expr& expr);
    ExprPtr CompileArray(const Reds::Expr& expr, const Ty* expected);
    ExprPtr CompileAs(const Reds::Expr& expr);
    ExprPtr CompileUnary(const Reds::Expr& expr, const Ty* expected);
    ExprPtr CompileBinary(const Reds::Expr& expr, const Ty* expected);
    ExprPtr CompileOperator(const std::string& text, const Reds::Expr& left, const Reds::Expr& right, Reds::Position position,
                            const Ty* expected);
    ExprPtr CompileConditional(const Reds::Expr& expr, const Ty* expected);
    ExprPtr CompileInterpolated(const Reds::Expr& expr);
    ExprPtr ThisField(const FieldInfo* field, Reds::Position position);
    // A bare name that names a type rather than a variable or field.
    bool NamesType(const Reds::Expr& expr) const;
    // The arguments of a call of `callee` (out ones pass their storage), or of a built-in.
    Arguments MakeArguments(std::vector<ExprPtr> values, const FunctionInfo* callee = nullptr);
    // Values evaluated one by one (an array literal's items), as many as there are.
    Arguments MakeValues(std::vector<ExprPtr> values);

    // --- calls (compile_calls.cpp) ---
    ExprPtr CompileCall(const Reds::Expr& expr, const Ty* expected);
    ExprPtr CallFunction(const FunctionInfo& function, const Reds::Expr& call, ExprPtr receiver);
    ExprPtr CallStatic(const FunctionInfo& function, const Reds::Expr& call);
    std::vector<ExprPtr> CompileArguments(const FunctionInfo& function, const Reds::Expr& call);
    ExprPtr CompileIntrinsic(std::string_view name, const Reds::Expr& call, const Ty* expected);
    ExprPtr CompileArrayIntrinsic(std::string_view name, const Reds::Expr& call);
    ExprPtr CompileGenericIntrinsic(std::string_view name, const Reds::Expr& call);

    ProgramNames& names_;
    FunctionInfo& function_;
    const Reds::SourceModule& file_;
    Code& code_;
    std::vector<std::vector<Local>> scopes_;
    // The temporaries that need ending, made by the statement being compiled (not its inner ones).
    std::vector<const Slot*>* statementTemps_ = nullptr;
    int loops_ = 0;
    int switches_ = 0;
};

}  // namespace ScriptVM
