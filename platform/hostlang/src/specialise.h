// Typed nodes, put in place once the whole program is bound. Every expression learns the kind
// its declared types fix (Expr::known); an operator whose operands are of number kinds or
// Boolean then computes without making a Value (reading an operand that is a variable or a
// literal in place), a condition of such a kind is tested without one, and an assignment of such
// a value to a variable of a number type or Boolean stores it straight into the slot. The
// typed nodes answer what the general ones would, raising the same exceptions.
#pragma once

#include "ast.h"

namespace hostlang {

// The kind a variable of the declared type always holds: a scalar's kind; Kind::Null for
// Variant, objects and arrays.
inline Kind kindOf(const Type& t)
{
    // The scalar bases come in the order of their kinds, from Integer to String.
    static_assert(Type::String - Type::Integer == int(Kind::String) - int(Kind::Integer));
    if (t.isArray || t.base > Type::String) return Kind::Null;
    return static_cast<Kind>(int(Kind::Integer) + (t.base - Type::Integer));
}

// Sets the known kinds and puts the typed nodes into the program's blocks and functions.
void specialise(Program& program);

}  // namespace hostlang
