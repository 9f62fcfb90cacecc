// What the parser's units share and nothing outside them uses: the parser class and the type rules.
#pragma once
#include "components/ScriptParser.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace script::parsing {

using ParseError = CompileError;

// Ends the parse: the errors so far are all it reports.
struct Abandon {};

// More than this many errors and the rest would mostly follow from the first ones.
constexpr std::size_t kMaxErrors = 50;

struct Symbol {
    enum Kind { Var, Const, Routine_, TypeName_, Host } kind = Var;
    const Type* type = nullptr;
    int slot = -1;
    bool global = false;
    bool ref = false;      // var or const parameter
    bool readOnly = false; // const parameter, loop-free constants
    int level = 0;         // of the routine whose frame holds the slot: 0 the main block
    Value value;
    Routine* routine = nullptr;
    int host = -1;
};

// Types named by the language itself.
const Type* PredefinedType(const std::string& n);

// The type the values of an ordinal type are compared in: an enumeration's whole, a character,
// a Boolean, or a 64-bit integer.
const Type* HostType(const Type* t);

// Values of a and b are of one ordinal family (both integers, both characters, one enumeration).
bool SameFamily(const Type* a, const Type* b);

// A value of an ordinal type as a script would write it.
std::string OrdText(const Type* t, int64_t v);
ExprP MakeConst(const Type* t, Value v, int line, int col);
ExprP Wrap(ExprP inner, Conv conv, const Type* to);

class Parser {
public:
    Parser(const std::vector<Token>& toks, Program& prog) : t_(toks), prog_(prog) {}

    void ProgramText();

    // Keeps an error and goes on; throws Abandon when there are too many.
    void Record(const ParseError& e)
    {
        if (!errors_.empty() && errors_.back().line == e.line && errors_.back().col == e.col)
            return; // the same place failing again while the parser finds its feet
        errors_.push_back({e.line, e.col, e.text});
        if (errors_.size() >= kMaxErrors)
            throw Abandon{};
    }
    std::vector<Diagnostic>& Errors() { return errors_; }

    void Header(Routine& r) { RoutineHeader(r); }

private:
    // ---- tokens ----------------------------------------------------------------------
    const Token& Peek(int k = 0) const
    {
        std::size_t i = pos_ + static_cast<std::size_t>(k);
        return i < t_.size() ? t_[i] : t_.back();
    }
    bool Is(Tok k) const { return Peek().kind == k; }
    const Token& Next() { return pos_ < t_.size() - 1 ? t_[pos_++] : t_.back(); }
    bool Accept(Tok k)
    {
        if (!Is(k))
            return false;
        Next();
        return true;
    }
    [[noreturn]] void Fail(int line, int col, std::string text) { throw ParseError{line, col, std::move(text)}; }
    [[noreturn]] void FailHere(std::string text) { Fail(Peek().line, Peek().col, std::move(text)); }
    [[noreturn]] void FailAt(const Expr& e, std::string text) { Fail(e.line, e.col, std::move(text)); }
    void Expect(Tok k)
    {
        if (!Is(k))
            FailHere(TokenSpelling(k) + " erwartet, aber " + Found() + " gefunden");
        Next();
    }
    std::string Found() const
    {
        const Token& t = Peek();
        if (t.kind == Tok::Ident)
            return "'" + t.text + "'";
        return TokenSpelling(t.kind);
    }
    std::string Ident()
    {
        if (!Is(Tok::Ident))
            FailHere("Bezeichner erwartet, aber " + Found() + " gefunden");
        return Next().lower;
    }

    struct NestGuard {
        explicit NestGuard(Parser& p) : p_(p)
        {
            if (++p_.nesting_ > kMaxNesting)
                p_.FailHere("Zu tief verschachtelt");
        }
        ~NestGuard() { --p_.nesting_; }
        Parser& p_;
    };

    // ---- symbols -----------------------------------------------------------------------
    bool InRoutine() const { return !scopes_.empty(); }
    // The innermost routine being parsed; nullptr in the main block.
    Routine* CurRoutine() const { return scopes_.empty() ? nullptr : scopes_.back().routine; }
    int Level() const { return static_cast<int>(scopes_.size()); }
    std::unordered_map<std::string, Symbol>& Scope() { return scopes_.empty() ? globals_ : scopes_.back().symbols; }

    void Declare(const Token& at, const std::string& name, Symbol sym)
    {
        auto& scope = Scope();
        if (scope.count(name) || (InRoutine() && name == "result" && CurRoutine()->result->kind != TypeKind::Void))
            Fail(at.line, at.col, "Bezeichner '" + at.text + "' doppelt deklariert");
        sym.level = Level();
        scope.emplace(name, std::move(sym));
    }

    // Inner scopes first: a nested routine sees the names of the routines around it.
    const Symbol* Lookup(const std::string& name) const
    {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
            if (auto found = it->symbols.find(name); found != it->symbols.end())
                return &found->second;
        auto it = globals_.find(name);
        return it != globals_.end() ? &it->second : nullptr;
    }

    int NewSlot(const Type* t)
    {
        Routine& r = InRoutine() ? *CurRoutine() : prog_.main;
        r.slotTypes.push_back(t);
        return static_cast<int>(r.slotTypes.size()) - 1;
    }

    void DeclareHosts()
    {
        if (!prog_.hosts)
            return;
        for (std::size_t i = 0; i < prog_.hosts->size(); ++i) {
            Symbol s;
            s.kind = Symbol::Host;
            s.host = static_cast<int>(i);
            globals_[(*prog_.hosts)[i].decl.name] = s;
        }
    }

    // ---- declarations: ScriptParserDeclarations.cpp ------------------------------------
    void Declarations();
    void VarDecl();
    Token IdentToken();
    void InitializedVar(const Token& name, const Type* t);

    // The value of a typed constant: "(a, b)" for an array, "(F: a; G: b)" for a record.
    Value ConstValue(const Type* t);

    void ConstDecl();
    void TypeDecl();
    int64_t ConstInt();

    // A named type, or nullptr when the name is none.
    const Type* TypeByName(const std::string& n) const;

    const Type* TypeSpec(bool openArray = false);
    const Type* EnumType();

    // lo..hi of constants of one ordinal type.
    const Type* Subrange();

    const Type* RecordType();

    // The values an aggregate holds, counted down to its simple elements.
    static uint64_t ElementCount(const Type* t);

    void RoutineHeader(Routine& r);

    // The parameters and the result of a routine header or a procedural type.
    void Signature(Routine& r, bool isFunction);

    // "function(N: Integer): Integer" or "procedure(...)" as a type.
    const Type* ProcType();

    // The procedural type of a routine's own header.
    const Type* ProcTypeOf(const Routine& r);

    // A routine of the script as a procedural value.
    ExprP RoutineRef(const Symbol& s, const Token& at);

    // "@Name" (after the "@"): a routine of the script; the address of anything else is refused.
    ExprP AddressOf();

    // An expression where a value of type want goes: there the bare name of a routine stands for
    // the routine itself when want is a procedural type it fits.
    ExprP ValueFor(const Type* want);

    void RoutineDecl();
    void RoutineBody(Routine& r);

    // ---- statements: ScriptParserStatements.cpp ----------------------------------------
    void StatementList(std::vector<StmtP>& list, Tok end1, Tok end2 = Tok::Eof, Tok end3 = Tok::Eof);

    // A statement that ends at a ';' inside a construct (a case branch, an exception handler): an
    // error in it is kept and the construct goes on with its next part.
    StmtP GuardedStatement();

    // Past the rest of a statement that failed (it began at token from): to its ';' or the end of
    // the list it stands in, stepping over the blocks inside it, those it had opened too.
    void SkipStatement(std::size_t from);

    // To the "end" of a structured declaration being read (a class), when it has a body.
    void SkipToEnd();

    // Past the rest of a declaration that failed, and its ';'.
    void SkipDeclaration();

    // A declaration; an error in it is kept and the parse goes on after it.
    template <typename F> void Guarded(F declare)
    {
        try {
            declare();
        } catch (const ParseError& e) {
            Record(e);
            SkipDeclaration();
        }
    }

    // A type where an error in it need not end the declaration around it: the error is kept and
    // the type taken as Integer.
    const Type* GuardedType(bool openArray = false);

    StmtP NewStmt(StmtKind k);
    StmtP Statement();
    StmtP SimpleStatement();

    // What a statement may begin with that the language does not have, and the message naming it.
    static const char* RefusedStatement(const std::string& name);

    // A name that stands for a constant of the script or the library.
    bool IsConstantName(const std::string& name) const;

    static bool MemberIsCallable(const Expr& e);
    StmtP Assignment(StmtP s, ExprP target);

    // "S := S + ...": a string joined onto the variable it is stored in.
    static bool AppendsTo(const Expr& target, const Expr& value);

    // Both name one variable, and naming it twice has no effect of its own (no calls in an index).
    static bool SameVariable(const Expr& a, const Expr& b);

    static bool SameValue(const Expr& a, const Expr& b);
    ExprP Condition();
    StmtP ForStatement();

    // "with A, B do S" (after "with"): the fields or members of A, then of B, name themselves in S.
    StmtP WithStatement();

    // The innermost open "with" whose record has a field, or whose object a member, of the name.
    const Symbol* WithMember(const std::string& name) const;

    StmtP CaseStatement();
    int64_t CaseLabel(const Type* selector);
    std::string TextLabel();
    StmtP TryStatement();

    // ---- expressions: ScriptParserExpressions.cpp --------------------------------------
    static std::string Mismatch(const Type* want, const Type* got);
    ExprP Node(ExprKind k, const Type* t, int line, int col);
    void SetDepth(Expr& e);
    ExprP Expression();

    // "O is C" and "O as C": C names a class related to O's.
    ExprP ClassTest(ExprP obj, const Token& at, bool as);

    // An object as one of class t; checked when it runs.
    ExprP CastTo(const Type* t, ExprP obj, const Token& at);

    ExprP InSet(ExprP left, const Token& at);
    ExprP SimpleExpression();
    ExprP Term();
    ExprP Unary(Tok k, ExprP a, const Token& at);

    // The common type of two integer operands.
    static const Type* IntResult(const Type* a, const Type* b);

    static bool IsSetOperand(const Expr& e);

    // The set type of "[...]" standing alone: a set of its first element's type.
    const Type* InferSetType(const Expr& ctor);

    ExprP SetBinary(Tok k, ExprP a, ExprP b, const Token& at);
    ExprP Finish(ExprP e, ExprP a, ExprP b);
    ExprP Binary(Tok k, ExprP a, ExprP b, const Token& at);
    ExprP Factor();

    // "(a, b)"; with the header of the routine called, each argument as a value of its parameter.
    std::vector<ExprP> Arguments(const Routine* callee = nullptr);

    ExprP VarExpr(const Symbol& s, const Token& at);
    ExprP Designator();

    // The argument of Low, High and SizeOf: a type when it names one, else an expression.
    const Type* TypeArgument(ExprP& expr);

    ExprP LowHigh(bool high, const Token& at);
    ExprP SizeOf(const Token& at);
    ExprP IncludeExclude(bool include, const Token& at);
    ExprP CallRoutine(const Routine& r, const Token& at);

    // A call through the procedural value fn, its arguments next.
    ExprP CallThrough(ExprP fn, bool withArguments);

    // The arguments of a call of r checked against its parameters.
    void CheckArguments(Expr& e, const Routine& r, const std::string& name);

    ExprP Cast(const Type* t, const Token& at);
    ExprP ClassUse(const ClassInfo* cls, const Token& at);
    ExprP Postfix(ExprP e);

    // The field or member m (its name read already) of the record or object e, with the
    // arguments that follow it.
    ExprP Select(ExprP e, const Token& m);

    ExprP Member(ExprP obj, int id, std::vector<ExprP> args, const Token& at);
    ExprP Index(ExprP base, ExprP idx, const Token& at);

    const std::vector<Token>& t_;
    Program& prog_;
    std::size_t pos_ = 0;
    std::unordered_map<std::string, Symbol> globals_;
    struct RoutineScope {
        Routine* routine;
        std::unordered_map<std::string, Symbol> symbols;
    };
    std::deque<RoutineScope> scopes_; // the routines being parsed, innermost last (symbols stay put)
    std::vector<Symbol> withs_;        // the hidden slots of the open "with" statements, innermost last
    int nesting_ = 0;
    int loops_ = 0;
    int handlerDepth_ = 0;
    std::unordered_map<const Type*, const Type*> inferredSets_; // set of each element type "[...]" took
    std::unordered_map<const Routine*, const Type*> routineTypes_; // the type of each routine taken as a value
    std::vector<Diagnostic> errors_;
};

} // namespace script::parsing
