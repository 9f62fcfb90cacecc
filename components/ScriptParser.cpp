// Parsing a script: the entry points, the program as a whole, the shared type rules and conversions.
#include "components/ScriptParser.h"
#include "components/ScriptLibrary.h"
#include "components/ScriptParserParts.h"
#include "components/ScriptRuntime.h"
#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace script {
namespace parsing {

// Looks n up in three places in turn: the language's own names, the classes, then the library's
// types. The table's keys are lower case, so n must be too. Several names share one object,
// "integer" and "longint" for example, which makes them the same type by address.
const Type* PredefinedType(const std::string& n)
{
    static const std::unordered_map<std::string, const Type*> types = {
        {"integer", &kIntegerType},   {"longint", &kIntegerType},   {"int64", &kInt64Type},
        {"boolean", &kBooleanType},   {"char", &kCharType},         {"ansichar", &kCharType},
        {"string", &kStringType},     {"ansistring", &kStringType}, {"double", &kDoubleType},
        {"extended", &kDoubleType},   {"real", &kDoubleType},       {"single", &kDoubleType},
        {"tdatetime", &kDoubleType},  {"byte", &kByteType},         {"word", &kWordType},
        {"shortint", &kShortIntType}, {"smallint", &kSmallIntType}, {"cardinal", &kCardinalType},
        {"longword", &kCardinalType},
    };
    auto it = types.find(n);
    if (it != types.end())
        return it->second;
    if (const ClassInfo* c = FindClass(n))
        return ClassType(c);
    return LibraryTypes().FindType(n);
}

// Gives the widest type of t's family, so that a coercion to it checks no subrange bounds: for
// 1..9 it is Int64, for a part of an enumeration the whole enumeration. t must be ordinal, because
// whatever the tests above the last line let through counts as Boolean.
const Type* HostType(const Type* t)
{
    if (t->kind == TypeKind::Enum)
        return t->base;
    if (IsInteger(t))
        return &kInt64Type;
    if (t->kind == TypeKind::Char)
        return &kCharType;
    return &kBooleanType;
}

// Integers of any width or range are one family. Enumerations are told apart by base, which
// Subrange copies from the enumeration it cuts, so a part and its whole match here.
bool SameFamily(const Type* a, const Type* b)
{
    if (IsInteger(a) || IsInteger(b))
        return IsInteger(a) && IsInteger(b);
    if (a->kind != b->kind)
        return false;
    return a->kind != TypeKind::Enum || a->base == b->base;
}

std::string OrdText(const Type* t, int64_t v)
{
    // A value without a name, such as one past the last, falls through to its number at the end.
    if (t->kind == TypeKind::Enum && v >= 0 && static_cast<std::size_t>(v) < t->base->names.size())
        return t->base->names[static_cast<std::size_t>(v)];
    // 65 gives 'A', while 10 and the space, 32, give #10 and #32, since neither would show between
    // quotes.
    if (t->kind == TypeKind::Char)
        return v > 32 && v < 127 ? "'" + std::string(1, static_cast<char>(v)) + "'" : "#" + std::to_string(v);
    if (t->kind == TypeKind::Boolean)
        return v ? "True" : "False";
    return std::to_string(v);
}

ExprP MakeConst(const Type* t, Value v, int line, int col)
{
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Const;
    e->type = t;
    e->value = std::move(v);
    e->line = line;
    e->col = col;
    e->isConst = true;
    return e;
}

// Position and depth are read from inner before it is moved into the new node, so the assignments
// must stay ahead of that move.
ExprP Wrap(ExprP inner, Conv conv, const Type* to)
{
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Convert;
    e->conv = conv;
    e->type = to;
    e->line = inner->line;
    e->col = inner->col;
    e->depth = inner->depth + 1;
    e->isConst = inner->isConst;
    e->a = std::move(inner);
    // A constant is converted now and the node dropped for a plain Const. ConstValue and Subrange
    // accept nothing but ExprKind::Const, so without this a converted constant would be refused
    // there. isConst must therefore be set only on a node whose value is filled in.
    if (e->isConst) {
        Value v = Convert(conv, to, e->a->value);
        return MakeConst(to, std::move(v), e->line, e->col);
    }
    return e;
}

void Parser::ProgramText()
{
    if (Is(Tok::kProgram)) {
        Next();
        Ident();
        Expect(Tok::Semi);
    }
    // The host routines are declared first, so that the declarations and bodies that follow can
    // name them.
    DeclareHosts();
    Declarations();
    Expect(Tok::kBegin);
    StatementList(prog_.main.body, Tok::kEnd);
    Expect(Tok::kEnd);
    Expect(Tok::Dot);
    // Runs last, when every body has had its chance to come. RoutineDecl enters local routines in
    // the same list, so theirs are checked too, and Record lets the loop go on to the next one.
    for (auto& r : prog_.routines)
        if (!r->defined)
            Record({r->line, r->col, "Ungelöste Vorwärtsdeklaration '" + r->name + "'"});
}

} // namespace parsing

using namespace parsing;

// Calls SameType for each parameter, which calls back here for procedural types. The recursion
// ends because TypeDecl declares a name only after its type is read, so a type cannot contain
// itself.
bool SameHeader(const Routine& a, const Routine& b)
{
    if (a.params.size() != b.params.size() || !SameType(a.result, b.result))
        return false;
    for (std::size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].mode != b.params[i].mode || !SameType(a.params[i].type, b.params[i].type))
            return false;
    return true;
}

// Arrays and sets are compared by structure, classes, enumerations and records by identity. Bounds
// of a subrange don't count, only its width and sign: 0..9 and 0..200 are both unsigned 8-bit and
// so the same type.
bool SameType(const Type* a, const Type* b)
{
    if (a == b)
        return true;
    if (a->kind != b->kind)
        return false;
    switch (a->kind) {
    case TypeKind::Integer:
        return a->bits == b->bits && a->isUnsigned == b->isUnsigned;
    // The index type is left out: arrays indexed by Boolean and by 0..1 match if their elements
    // do.
    case TypeKind::StaticArray:
        return a->lo == b->lo && a->hi == b->hi && SameType(a->elem, b->elem);
    case TypeKind::DynArray:
    case TypeKind::OpenArray:
        return SameType(a->elem, b->elem);
    case TypeKind::Class:
    case TypeKind::ClassRef:
        return a->cls == b->cls;
    case TypeKind::Enum:
        return a->base == b->base;
    // A set type without an element type matches every set.
    case TypeKind::Set:
        return !a->elem || !b->elem || SameFamily(a->elem, b->elem);
    // The same record was already accepted by address above, so two declarations with equal fields
    // stay different types.
    case TypeKind::Record:
        return false;
    case TypeKind::Proc:
        return SameHeader(*a->sig, *b->sig);
    default:
        return true;
    }
}

namespace {
// What "[...]" becomes, where it stood.
ExprP CtorAs(ExprKind k, const Expr& ctor, const Type* t)
{
    auto c = std::make_unique<Expr>();
    c->kind = k;
    c->type = t;
    c->line = ctor.line;
    c->col = ctor.col;
    c->depth = ctor.depth;
    return c;
}

// "[...]" as a value of the set type t.
bool CtorToSet(ExprP& e, const Type* t)
{
    // The arguments come in pairs, an element and its upper bound, the latter null for a single
    // element. An empty "[]" skips the loop and ends as a constant empty set.
    ExprP c = CtorAs(ExprKind::SetCtor, *e, t);
    c->isConst = true;
    for (ExprP& x : e->args) {
        if (!x)
            continue;
        // Coercing to the family's widest type leaves a subrange's own bounds unchecked; the limit
        // that counts is 0..255 below.
        if (!t->elem || !IsOrdinal(x->type) || !SameFamily(x->type, t->elem) || !Coerce(x, HostType(t->elem)))
            return false;
        if (x->kind == ExprKind::Const && (x->value.i < 0 || x->value.i > 255))
            throw CompileError{x->line, x->col, "Mengenelement " + OrdText(x->type, x->value.i) +
                                                    " außerhalb des Bereichs 0..255"};
        c->isConst = c->isConst && x->kind == ExprKind::Const;
    }
    c->args = std::move(e->args);
    // One element known only at run time keeps the whole constructor as a SetCtor node.
    if (c->isConst) {
        Value v;
        // 32 bytes hold 256 bits, one for each value from 0 to 255.
        v.s.assign(32, '\0');
        // "[1, 3..5]" arrives as 1, null, 3, 5 and sets 1, 3, 4 and 5. A range such as 5..3 adds
        // nothing.
        for (std::size_t k = 0; k + 1 < c->args.size(); k += 2) {
            int64_t lo = c->args[k]->value.i;
            int64_t hi = c->args[k + 1] ? c->args[k + 1]->value.i : lo;
            for (int64_t i = std::max<int64_t>(lo, 0); i <= std::min<int64_t>(hi, 255); ++i)
                SetAdd(v.s, i);
        }
        e = MakeConst(t, std::move(v), c->line, c->col);
        return true;
    }
    e = std::move(c);
    return true;
}

// "[...]" as the elements of the open array t.
bool CtorToArray(ExprP& e, const Type* t)
{
    ExprP c = CtorAs(ExprKind::ArrayLit, *e, t);
    for (std::size_t k = 0; k < e->args.size(); k += 2) {
        ExprP& x = e->args[k];
        if (e->args[k + 1])
            throw CompileError{e->args[k + 1]->line, e->args[k + 1]->col, "Bereich in einem Array-Konstruktor"};
        // Kept for the message, because Coerce may put another node in x.
        const Type* got = x->type;
        if (!Coerce(x, t->elem))
            throw CompileError{x->line, x->col, TypeMismatch(t->elem, got)};
        c->args.push_back(std::move(x));
    }
    e = std::move(c);
    return true;
}
} // namespace

// The order of the tests matters: constructors first, as they take their type from t, then the
// range of constants, then integer widths, and only then equal types.
bool Coerce(ExprP& e, const Type* t)
{
    const Type* s = e->type;
    if (e->kind == ExprKind::ArrayCtor)
        return (t->kind == TypeKind::Set && CtorToSet(e, t)) || (t->kind == TypeKind::OpenArray && CtorToArray(e, t));
    // Must come before the wrapping below, which would otherwise fold 300 for a Byte into a wrong
    // value without a message.
    if (e->kind == ExprKind::Const && IsOrdinal(t) && IsOrdinal(s) && SameFamily(s, t) &&
        (e->value.i < OrdLow(t) || e->value.i > OrdHigh(t)))
        throw CompileError{e->line, e->col, "Konstante " + OrdText(s, e->value.i) + " außerhalb des Bereichs von '" +
                                                TypeName(t) + "' (" + OrdText(t, OrdLow(t)) + ".." +
                                                OrdText(t, OrdHigh(t)) + ")"};
    if (t->kind == TypeKind::Integer && IsInteger(s)) {
        // A variable of the very type needs no wrapping; a widened result or another width does.
        bool exact = SameType(t, s) && e->kind != ExprKind::Binary && e->kind != ExprKind::Unary &&
                     e->kind != ExprKind::Builtin && e->kind != ExprKind::Host && e->kind != ExprKind::Call;
        if (!exact)
            e = Wrap(std::move(e), Conv::Wrap, t);
        return true;
    }
    if (SameType(t, s))
        return true;
    switch (t->kind) {
    // A narrower integer needs no node here, since no bits are cut off.
    case TypeKind::Int64:
        return IsInteger(s);
    case TypeKind::Double:
        if (IsInteger(s))
            e = Wrap(std::move(e), Conv::IntToDbl, t);
        return IsNumeric(s);
    case TypeKind::String:
        if (s->kind == TypeKind::Char) {
            e = Wrap(std::move(e), Conv::CharToStr, t);
            return true;
        }
        return false;
    case TypeKind::Class:
        return s->kind == TypeKind::Nil || (s->kind == TypeKind::Class && s->cls->InheritsFrom(t->cls));
    // A value of the same type has returned above, so nil is all that is left to accept.
    case TypeKind::DynArray:
    case TypeKind::Proc:
        return s->kind == TypeKind::Nil;
    case TypeKind::OpenArray:
        return IsArray(s) && SameType(t->elem, s->elem);
    default:
        return false;
    }
}

bool ParseProgram(std::string_view src, Program& prog, std::vector<Diagnostic>& errors)
{
    errors.clear();
    std::vector<Token> tokens;
    Diagnostic error;
    if (!Tokenize(src, tokens, error)) {
        errors.push_back(error);
        return false;
    }
    // prog is filled as the parse goes on, so after a false result it may hold part of a program.
    Parser p(tokens, prog);
    try {
        p.ProgramText();
    } catch (const ParseError& e) {
        // Record can itself throw Abandon, and a handler does not catch what its neighbour throws,
        // hence the inner try.
        try {
            p.Record(e);
        } catch (const Abandon&) {
        }
    } catch (const Abandon&) {
    }
    errors = std::move(p.Errors());
    return errors.empty();
}

bool ParseProgram(std::string_view src, Program& prog, Diagnostic& error)
{
    std::vector<Diagnostic> errors;
    if (ParseProgram(src, prog, errors))
        return true;
    // A false result comes with at least one error, so front() has something to return.
    error = errors.front();
    return false;
}

bool ParseRoutineDeclaration(std::string_view decl, Routine& r, Diagnostic& error)
{
    std::vector<Token> tokens;
    if (!Tokenize(decl, tokens, error))
        return false;
    try {
        // Declared before the parser that writes into it, and gone when the try block ends. A type
        // made here would leave r with a dangling pointer, which is why the checks below compare
        // addresses with scratch.types.
        Program scratch;
        Parser p(tokens, scratch);
        p.Header(r);
        // The types of a scratch program die with it: a host routine takes simple types only.
        auto scratchType = [&](const Type* t) {
            for (const Type& own : scratch.types)
                if (&own == t)
                    return true;
            return false;
        };
        for (Param& prm : r.params)
            if (scratchType(prm.type))
                throw ParseError{1, 1, "Nur einfache Typen für Programmroutinen"};
        if (scratchType(r.result))
            throw ParseError{1, 1, "Nur einfache Typen für Programmroutinen"};
        return true;
    } catch (const ParseError& e) {
        error = {e.line, e.col, e.text};
        return false;
    }
}

} // namespace script
