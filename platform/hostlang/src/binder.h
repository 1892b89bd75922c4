// The binder: what the names that are not variables stand for. Type names are bound as they are
// read, to a scalar type or a class of the host's registry. Other names are bound once the whole
// program is read, so that Subs and Functions can be called before their definition: to a Sub or
// Function of the program, a built-in, or a host class (the receiver of its shared methods and
// constants, which are bound to the class's members then too).
#pragma once

#include <hostrt/model.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ast.h"
#include "lexer.h"

namespace hostlang {

class Binder
{
  public:
    // The type a name stands for (without the "()" of an array); a syntax error when none.
    static Type typeNamed(const Token& name);
    // The host's base exception class, the type of a Catch without one.
    static const hostrt::ClassInfo* exceptionBase();

    // A Sub or Function of the program; a syntax error when the name is taken.
    void define(const Token& name, Function* f);
    // A name to bind once the program is read.
    void bindLater(NameExpr* name) { unresolved_.push_back(name); }
    // A member whose receiver is such a name: a class's shared method or constant when the name
    // is a class.
    void bindLater(MemberExpr* member) { classMembers_.push_back(member); }
    // Binds every name left; a syntax error for the first that stands for nothing.
    void bindAll();

  private:
    std::unordered_map<std::string, Function*> functions_;
    std::vector<NameExpr*> unresolved_;
    std::vector<MemberExpr*> classMembers_;
};

}  // namespace hostlang
