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
    // The type a name stands for (without the "()" of an array): a scalar, a class of the
    // program's or of the host's; a syntax error when none.
    Type typeNamed(const Token& name) const;
    // The host's base exception class, the type of a Catch without one.
    static const hostrt::ClassInfo* exceptionBase();

    // A Sub or Function of the program; a syntax error when the name is taken.
    void define(const Token& name, Function* f);
    // A class of the program; a syntax error when the name is taken.
    void defineClass(const Token& name, ClassDef* c);
    ClassDef* programClass(const std::string& lowerName) const;
    // A call of a method whose arguments are checked once the program is read (SuperCall,
    // and names bound to a Sub, Function or shared method).
    void bindLater(SuperCall* call) { superCalls_.push_back(call); }
    // A name to bind once the program is read.
    void bindLater(NameExpr* name) { unresolved_.push_back(name); }
    // A member whose receiver is such a name: a class's shared method or constant when the name
    // is a class.
    void bindLater(MemberExpr* member) { classMembers_.push_back(member); }
    // Binds every name left; a syntax error for the first that stands for nothing.
    void bindAll();

  private:
    std::unordered_map<std::string, Function*> functions_;
    std::unordered_map<std::string, ClassDef*> classes_;
    std::vector<NameExpr*> unresolved_;
    std::vector<MemberExpr*> classMembers_;
    std::vector<SuperCall*> superCalls_;
    // Calls whose ByRef arguments are checked once every name is bound.
    std::vector<std::pair<const Function*, const Args*>> calls_;

    void bindClass(ClassDef& c);
    void bindOneClass(ClassDef& c);  // its base is bound
    bool bindMember(NameExpr& n);
    void checkCall(const Function& f, const Args& args);
};

}  // namespace hostlang
