// Constant folding while a program is read: an operator whose operands are literals becomes the
// literal of its value, and the values of constants and declared defaults are computed once.
// The operators are computed by the interpreter's own code, so a folded value is the value the
// run would have computed.
#pragma once

#include <string>

#include "ast.h"
#include "lexer.h"

namespace hostlang {

// The expression, or the literal of its value when its operands are literals. An operation that
// raises is kept as it is: it raises when the program runs there.
ExprPtr fold(ExprPtr e);

// The value of a constant expression; a syntax error at `at` when the expression is not made of
// literals or raises.
Value constantValue(Expr& e, const Token& at);

// The constant converted to the declared type; a syntax error "<what> is not a <type>" when it
// cannot be.
Value convertedConstant(Value v, const Type& t, const Token& at, const std::string& what);

}  // namespace hostlang
