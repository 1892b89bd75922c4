// Reading a program into its tree: statements and expressions by recursive descent over the
// tokens. Variables are bound as they are declared (scopes.h), constant operations folded as they
// are read (folding.h), and the other names bound by the binder once the whole program is read
// (binder.h). The program, its classes and its Subs and Functions are read in parser_program.cpp,
// the statements in parser_statements.cpp, the expressions in parser_expressions.cpp, and the
// tokens and types in parser.cpp.
#pragma once

#include <hostlang/syntax.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ast.h"
#include "binder.h"
#include "lexer.h"
#include "scopes.h"

namespace hostlang {

class Parser
{
  public:
    Parser(std::vector<Token> tokens, Program& program) : t_(std::move(tokens)), prog_(program) {}

    void parseProgram();

  private:
    std::vector<Token> t_;
    size_t p_ = 0;
    Program& prog_;
    Scopes scopes_;
    Binder binder_;
    int loopDepth_ = 0;
    Block sharedInits_;  // of the shared properties, run before the main program

    const Token& tokenAt(size_t i) const { return t_[std::min(i, t_.size() - 1)]; }

    // ---- classes

    // The classes are known before anything is read, so that a type may name one defined
    // further down: each "Class Name [Inherits Base]" at the start of a statement, and the
    // names of the members it defines, which hide the main program's variables in its methods.
    void declareClasses();

    // The receiver is a variable of a host class that no class of the program's inherits:
    // none of its objects is the program's.
    bool hostOnly(const Expr* receiver) const;

    static std::string dimensionsMessage(const std::string& name, size_t dimensions, size_t given,
                                         const char* one, const char* many);
    static Type typeOfClass(ClassDef& c);
    void parseClass();
    void parseProperty(ClassDef& c, bool shared);

    // ---- tokens

    const Token& peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    const Token& next() { return t_[p_ < t_.size() - 1 ? p_++ : p_]; }
    bool isWord(const char* w, size_t ahead = 0) const
    {
        return peek(ahead).kind == Tok::Name && peek(ahead).lower == w;
    }
    bool isOp(const char* op, size_t ahead = 0) const
    {
        return peek(ahead).kind == Tok::Op && peek(ahead).text == op;
    }
    bool acceptWord(const char* w)
    {
        if (!isWord(w)) return false;
        ++p_;
        return true;
    }
    bool acceptOp(const char* op)
    {
        if (!isOp(op)) return false;
        ++p_;
        return true;
    }
    [[noreturn]] void fail(const Token& at, const std::string& message) const
    {
        throw SyntaxError(at.line, at.col, message);
    }
    static std::string shown(const Token& t);
    void expectWord(const char* w);
    void expectOp(const char* op);
    const Token& expectName(const char* what);
    void skipNewlines()
    {
        while (peek().kind == Tok::Newline)
            ++p_;
    }
    void endStatement();
    template <class N>
    std::unique_ptr<N> node(const Token& at)
    {
        auto n = std::make_unique<N>();
        n->line = at.line;
        n->col = at.col;
        return n;
    }

    // The Sub or Function being read, or null in the main program.
    Function* fn() const { return scopes_.function(); }
    // A block's statements in a scope of their own.
    Block scopedBlock(std::initializer_list<const char*> ends);

    // ---- types

    Type parseType();
    static Type arrayOf(Type t, size_t dimensions = 1);

    // The commas of "(,)": an array parameter's dimensions less one.
    size_t commas();

    static constexpr size_t kMaxDimensions = 8;

    // The bounds of Dim a(b1, b2, ...) or Redim, after the "(".
    Args parseBounds(const Token& at);

    // ---- statements

    Block parseBlock(std::initializer_list<const char*> ends);
    void expectEnd(const char* what, const Token& opener);
    void parseStatement(Block& out);

    // An assignment or a call.
    StmtPtr parseSimple();

    // Dim, or Static: a variable of a method kept across its calls and set the first time.
    void parseDim(Block& out, bool kept);

    void parseConst();
    StmtPtr parseRedim();
    StmtPtr parseIf();
    void parseInline(Block& b);
    StmtPtr parseFor();
    StmtPtr parseForEach(const Token& opener);
    // The body of a For or For Each up to its Next (which may repeat the loop variable's name),
    // closing the loop's scope; `what` names the loop in the error of a missing Next.
    Block parseLoopBody(const Token& opener, const Token& name, const char* what);
    StmtPtr parseWhile();
    StmtPtr parseDo();
    StmtPtr parseSelect();
    StmtPtr parseTry();
    StmtPtr parseReturn();
    StmtPtr parseJump();

    // A Sub or Function of the program, or a method of a class (`owner`).
    void parseFunction(ClassDef* owner = nullptr, bool shared = false);

    // ---- expressions, from the loosest binding to the tightest

    ExprPtr parseExpr();

    // The head of a call statement is being read (parseSimple): there a parenthesis after the
    // callee opens its argument list only when nothing but the end of the statement, '=' or '.'
    // follows its closing one; otherwise it opens the first argument (g.fillRect (n - 1) * 30, 0).
    bool head_ = false;

    // Takes the "(" of an argument list or index.
    bool acceptCallParen();

    // Blocks and expressions nest by recursion: a program nested beyond any sensible depth is
    // refused rather than allowed to exhaust the stack.
    struct Nesting
    {
        explicit Nesting(Parser& p) : p(p)
        {
            if (++p.nesting_ > kMaxNesting) p.fail(p.peek(), "nested too deeply");
        }
        ~Nesting() { --p.nesting_; }
        Parser& p;
    };
    static constexpr int kMaxNesting = 200;
    int nesting_ = 0;

    // Evaluation recurses along the longest path of an expression's tree, and so does its
    // destruction; operator chains (a + b + c ..., a.b.c ...) grow it without nesting, so a tree
    // deeper than this is refused too.
    static constexpr int kMaxHeight = 1000;

    // Sets the node's height over its operands and arguments; "nested too deeply" at `at` when
    // it is beyond kMaxHeight.
    void measure(Expr& e, const Token& at, std::initializer_list<const Expr*> operands,
                 const Args& args = Args());

    ExprPtr binary(const Token& at, Binary::Op op, ExprPtr l, ExprPtr r);

    // The arguments of a name or Super call, if a "(" follows; then the node measured and left
    // to be bound once the whole program has been read.
    template <class N>
    void finishCall(N& n, const Token& at)
    {
        if (acceptCallParen()) {
            n.parens = true;
            n.args = parseArgs();
        }
        measure(n, at, {}, n.args);
        binder_.bindLater(&n);
    }

    // The binary operators by precedence, loosest first. Not and the comparisons sit between
    // And and &; the unary minus and ^ bind tighter than *.
    enum Level
    {
        kOr,
        kAnd,
        kConcat,
        kAdd,
        kMod,
        kIntDiv,
        kMul,
    };

    const Binary::Op* operatorAt(Level level) const;
    ExprPtr operand(Level level);
    ExprPtr parseLevel(Level level);

    // A prefix operator applied to what `operand` reads.
    ExprPtr prefix(const char* op, ExprPtr (Parser::*operand)());

    ExprPtr parseNot();
    ExprPtr parseCompare();
    ExprPtr parseUnary();
    ExprPtr parsePow();
    Args parseArgs();  // after "(", up to and including ")"

    // The program's text of the tokens from `from` up to `to`, for messages: as written when
    // they are on one line, joined by spaces otherwise.
    std::string textBetween(size_t from, size_t to) const;

    // A member named on a variable of a plugin's class is one the class has: the program is
    // refused before it runs otherwise, as the host's compiler refuses it.
    void checkMember(const Type& type, const Token& name) const;

    ExprPtr parsePostfix();

    // The name after a ".".
    const Token& memberName();

    // Super.name [(args)] in a method of a class.
    ExprPtr parseSuper();

    ExprPtr parsePrimary();
};

}  // namespace hostlang
