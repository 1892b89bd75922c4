// Variables and constants in their scopes while a program is read. A variable is bound to a slot
// of its frame as it is declared: the globals for the main program's top level (which Subs and
// Functions see too), the frame of the Sub or Function being read otherwise. Every block opens a
// scope of its own.
#pragma once

#include <hostlang/syntax.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ast.h"
#include "lexer.h"

namespace hostlang {

class Scopes
{
  public:
    // What a name stands for: a constant's value, or a variable's slot and type.
    struct Binding
    {
        bool isConst = false;
        Value constant;
        bool global = false;
        int slot = 0;
        int refIndex = -1;  // a ByRef parameter
        Type type;
    };

    Scopes();

    // A block's scope, opened before its statements are read and closed after them.
    void open();
    void close();
    // The Sub or Function being read, with its parameters' scope; null in the main program.
    void enterFunction(Function* f);
    void leaveFunction();
    Function* function() const { return fn_; }
    int globalCount() const { return globalCount_; }
    // The global slots of variables of number types and Boolean, with their types.
    const std::vector<std::pair<int, Type>>& scalarGlobals() const { return scalarGlobals_; }

    // The innermost binding of the lower-cased name, or null.
    const Binding* lookup(const std::string& name) const;
    // A new variable in the innermost scope, and a reference to it at the declaration.
    std::unique_ptr<VarRef> declare(const Token& name, const Type& type);
    // A ByRef parameter, the place of index `refIndex` in its call.
    std::unique_ptr<VarRef> declareByRef(const Token& name, const Type& type, int refIndex);
    // A variable of the innermost scope kept in a global slot (Static, shared properties).
    std::unique_ptr<VarRef> declareKept(const Token& name, const Type& type);
    // Self and Me, one slot of the method's frame; answers the slot.
    int declareSelf(const Type& type);
    // A global slot no name stands for.
    Slot hiddenGlobal() { return {true, globalCount_++}; }
    // The names of the members of the class whose method is read: they hide the main
    // program's variables there. Null outside a class.
    void setMembers(const std::unordered_set<std::string>* names) { members_ = names; }
    void declareConstant(const Token& name, Value value);
    // A reference to a declared variable; a syntax error for a constant or an unknown name.
    std::unique_ptr<VarRef> variable(const Token& at) const;
    static std::unique_ptr<VarRef> reference(const Token& at, const Binding& b);

  private:
    using Scope = std::unordered_map<std::string, Binding>;
    std::vector<Scope>& current() { return fn_ ? funcScopes_ : mainScopes_; }
    const std::vector<Scope>& current() const { return fn_ ? funcScopes_ : mainScopes_; }
    Scope& innermostFor(const Token& name);

    std::vector<Scope> mainScopes_;
    std::vector<Scope> funcScopes_;
    Function* fn_ = nullptr;
    int globalCount_ = 0;
    std::vector<std::pair<int, Type>> scalarGlobals_;
    const std::unordered_set<std::string>* members_ = nullptr;
    std::unique_ptr<VarRef> bind(const Token& name, Binding b);
    void noteGlobal(int slot, const Type& type);
};

}  // namespace hostlang
