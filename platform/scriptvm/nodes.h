#pragma once
// The compiled form of script code: a tree of expression and statement nodes. An expression
// writes its value into memory of its type that the caller made (for a primitive type, any
// 8-byte buffer); an expression that names storage (a variable, a field, an element) also gives
// its address, so that writes change that storage. Statements say how control goes on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scriptvm/runtime.h"

namespace ScriptVM {


class ExprNode {
public:
    ExprNode(const Ty* type, Reds::Position position) : type(type), position(position) {}
    virtual ~ExprNode() = default;

    virtual void Eval(Runtime& rt, void* out) const = 0;
    // A primitive value without memory in between: its low bytes, as many as the type's size,
    // are the value; the others are unspecified.
    virtual uint64_t Bits(Runtime& rt) const {
        uint64_t bits = 0;
        Eval(rt, &bits);
        return bits;
    }
    // The storage the expression names; null for a plain value.
    virtual void* Place(Runtime&) const { return nullptr; }
    virtual bool IsPlace() const { return false; }

    const Ty* type;
    Reds::Position position;
};

class StmtNode {
public:
    explicit StmtNode(Reds::Position position) : position(position) {}
    virtual ~StmtNode() = default;
    virtual Flow Run(Runtime& rt) const = 0;

    Reds::Position position;
    // Temporaries of the statement's own expressions, ended once it has run (a condition's end
    // once the condition has been read), so that no object outlives its last reference.
    std::vector<const Slot*> temps;
    bool hasTemps = false;
};

// Ends the temporaries: each goes back to its type's default.
void EndTemporaries(Runtime& rt, const std::vector<const Slot*>& temps);

// A value of a primitive type, evaluated into a local.
template <class T>
T EvalAs(const ExprNode& node, Runtime& rt) {
    uint64_t bits = node.Bits(rt);
    T value;
    __builtin_memcpy(&value, &bits, sizeof(T));
    return value;
}


// Where a temporary value of a non-primitive type lives: a slot of the running frame.
inline void* TempOf(Runtime& rt, const Slot* slot) { return rt.base + slot->offset; }

// The arguments of a call: each evaluated into a frame slot (non-primitive) or a buffer; an out
// argument is the storage it names.
struct Arguments {
    std::vector<ExprPtr> values;
    std::vector<const Slot*> temps;  // null for a primitive value and an out argument
    std::vector<bool> out;           // empty when none is out

    // Evaluates every argument in order; pointers[i] then points at argument i.
    void Evaluate(Runtime& rt, uint64_t* buffers, void** pointers) const;
};

inline constexpr size_t kMaxArguments = 32;

}  // namespace ScriptVM
