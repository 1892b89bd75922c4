// Constant folding while a program is read.
#include "folding.h"

#include <sstream>

#include "interp.h"

namespace hostlang {

namespace {

// Evaluates a constant expression in an interpreter of its own, which has no program, no
// variables and no output.
Value evaluate(Expr& e)
{
    static const Program none;
    static const Options options;
    std::ostringstream sink;
    Interp scratch(none, options, sink, sink);
    return e.eval(scratch);
}

}  // namespace

ExprPtr fold(ExprPtr e)
{
    if (!e->isConstant() || dynamic_cast<Literal*>(e.get())) return e;
    try {
        auto lit = std::make_unique<Literal>();
        lit->line = e->line;
        lit->col = e->col;
        lit->value = evaluate(*e);
        return lit;
    } catch (const Raised&) {
        return e;
    }
}

Value constantValue(Expr& e, const Token& at)
{
    if (!e.isConstant())
        throw SyntaxError(at.line, at.col, "a constant's value must be computed from literals");
    try {
        return evaluate(e);
    } catch (const Raised&) {
        throw SyntaxError(at.line, at.col, "the constant's value cannot be computed");
    }
}

Value convertedConstant(Value v, const Type& t, const Token& at, const std::string& what)
{
    try {
        return coerce(std::move(v), t, at.line);
    } catch (const Raised&) {
        throw SyntaxError(at.line, at.col, what + " is not a " + t.name);
    }
}

}  // namespace hostlang
