// Parsing and checking a script.
#include "components/ScriptParser.h"
#include "components/ScriptLibrary.h"
#include "components/ScriptRuntime.h"
#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

namespace script {
namespace {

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

// The type the values of an ordinal type are compared in: an enumeration's whole, a character,
// a Boolean, or a 64-bit integer.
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

// Values of a and b are of one ordinal family (both integers, both characters, one enumeration).
bool SameFamily(const Type* a, const Type* b)
{
    if (IsInteger(a) || IsInteger(b))
        return IsInteger(a) && IsInteger(b);
    if (a->kind != b->kind)
        return false;
    return a->kind != TypeKind::Enum || a->base == b->base;
}

// A value of an ordinal type as a script would write it.
std::string OrdText(const Type* t, int64_t v)
{
    if (t->kind == TypeKind::Enum && v >= 0 && static_cast<std::size_t>(v) < t->base->names.size())
        return t->base->names[static_cast<std::size_t>(v)];
    if (t->kind == TypeKind::Char)
        return v > 32 && v < 127 ? "'" + std::string(1, static_cast<char>(v)) + "'" : "#" + std::to_string(v);
    if (t->kind == TypeKind::Boolean)
        return v ? "True" : "False";
    return std::to_string(v);
}

std::string Int128Text(__int128 v)
{
    bool neg = v < 0;
    unsigned __int128 u = neg ? 0 - static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    } while (u);
    return neg ? "-" + s : s;
}

// Folding integer constants: an exact value outside 64 bits, or a shift by more than the operand
// has bits, is an error where it was written, as a constant outside its type is.
void CheckFoldedInteger(const Expr& e)
{
    if (!IsInteger(e.type) || !e.a)
        return;
    __int128 a = e.a->value.i, b = e.b ? e.b->value.i : 0, exact = 0;
    switch (e.op) {
    case Op::NegI: exact = -a; break;
    case Op::AddI: exact = a + b; break;
    case Op::SubI: exact = a - b; break;
    case Op::MulI: exact = a * b; break;
    case Op::DivI:
        if (b == 0)
            return;
        exact = a / b;
        break;
    case Op::ShlI:
    case Op::ShrI:
        if (b < 0 || b > 63)
            throw CompileError{e.line, e.col, "Schiebeweite " + Int128Text(b) + " außerhalb des Bereichs 0..63"};
        return;
    default: return;
    }
    if (exact < INT64_MIN || exact > INT64_MAX)
        throw CompileError{e.line, e.col, "Konstante " + Int128Text(exact) +
                                              " außerhalb des Bereichs von 'Int64' (-9223372036854775808..9223372036854775807)"};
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
    if (e->isConst) {
        Value v = Convert(conv, to, e->a->value);
        return MakeConst(to, std::move(v), e->line, e->col);
    }
    return e;
}

class Parser {
public:
    Parser(const std::vector<Token>& toks, Program& prog) : t_(toks), prog_(prog) {}

    void ProgramText()
    {
        if (Is(Tok::kProgram)) {
            Next();
            Ident();
            Expect(Tok::Semi);
        }
        DeclareHosts();
        Declarations();
        Expect(Tok::kBegin);
        StatementList(prog_.main.body, Tok::kEnd);
        Expect(Tok::kEnd);
        Expect(Tok::Dot);
        for (auto& r : prog_.routines)
            if (!r->defined)
                Record({r->line, r->col, "Ungelöste Vorwärtsdeklaration '" + r->name + "'"});
    }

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

    // ---- declarations ------------------------------------------------------------------
    void Declarations()
    {
        for (;;) {
            if (Accept(Tok::kVar)) {
                do
                    Guarded([this] { VarDecl(); });
                while (Is(Tok::Ident));
            } else if (Accept(Tok::kConst)) {
                do
                    Guarded([this] { ConstDecl(); });
                while (Is(Tok::Ident));
            } else if (Accept(Tok::kType)) {
                do
                    Guarded([this] { TypeDecl(); });
                while (Is(Tok::Ident));
            } else if (Is(Tok::kProcedure) || Is(Tok::kFunction)) {
                RoutineDecl();
            } else if (Is(Tok::Ident) && Peek().lower == "resourcestring") {
                Record({Peek().line, Peek().col, "'resourcestring' wird nicht unterstützt; 'const' nimmt Zeichenketten"});
                Next();
                do // read as constants, so that the rest is checked as usual
                    Guarded([this] { ConstDecl(); });
                while (Is(Tok::Ident));
            } else if (Is(Tok::Ident) && (Peek().lower == "uses" || Peek().lower == "label")) {
                bool uses = Peek().lower == "uses";
                Guarded([&] {
                    FailHere(uses ? "'uses' wird nicht gebraucht: die Bibliothek steht jedem Skript zur Verfügung"
                                  : "Sprungmarken ('label') werden nicht unterstützt");
                });
            } else {
                return;
            }
        }
    }

    void VarDecl()
    {
        std::vector<Token> names;
        do
            names.push_back(IdentToken());
        while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        const Type* t = GuardedType();
        if (Is(Tok::Eq)) {
            if (names.size() != 1)
                FailHere("Nur eine Variable kann vorbelegt werden");
            Next();
            InitializedVar(names[0], t);
        } else {
            for (const Token& n : names) {
                Symbol s;
                s.type = t;
                s.slot = NewSlot(t);
                s.global = !InRoutine();
                Declare(n, n.lower, s);
            }
        }
        Expect(Tok::Semi);
    }

    Token IdentToken()
    {
        if (!Is(Tok::Ident))
            FailHere("Bezeichner erwartet, aber " + Found() + " gefunden");
        return Next();
    }

    void InitializedVar(const Token& name, const Type* t)
    {
        Value v = ConstValue(t);
        Symbol s;
        s.type = t;
        s.slot = NewSlot(t);
        s.global = !InRoutine();
        Routine& r = InRoutine() ? *CurRoutine() : prog_.main;
        r.initial.emplace_back(s.slot, std::move(v));
        Declare(name, name.lower, s);
    }

    // The value of a typed constant: "(a, b)" for an array, "(F: a; G: b)" for a record.
    Value ConstValue(const Type* t)
    {
        if (IsValueAggregate(t) && Is(Tok::LParen)) {
            NestGuard guard(*this);
            Next();
            Value v = DefaultValue(t);
            if (t->kind == TypeKind::StaticArray) {
                for (std::size_t i = 0; i < v.arr->items.size(); ++i) {
                    if (i > 0)
                        Expect(Tok::Comma);
                    v.arr->items[i] = ConstValue(t->elem);
                }
            } else {
                while (Is(Tok::Ident)) {
                    Token f = IdentToken();
                    int k = FindField(t, f.lower);
                    if (k < 0)
                        Fail(f.line, f.col, "Unbekanntes Feld '" + f.text + "'");
                    Expect(Tok::Colon);
                    v.arr->items[static_cast<std::size_t>(k)] = ConstValue(t->fields[static_cast<std::size_t>(k)].type);
                    if (!Accept(Tok::Semi))
                        break;
                }
            }
            Expect(Tok::RParen);
            return v;
        }
        ExprP e = Expression();
        if (!Coerce(e, t))
            FailAt(*e, Mismatch(t, e->type));
        if (e->kind != ExprKind::Const)
            FailAt(*e, "Konstanter Ausdruck erwartet");
        return std::move(e->value);
    }

    void ConstDecl()
    {
        Token name = IdentToken();
        if (Accept(Tok::Colon)) {
            const Type* t = TypeSpec();
            Expect(Tok::Eq);
            InitializedVar(name, t);
        } else {
            Expect(Tok::Eq);
            ExprP e = Expression();
            if (e->kind == ExprKind::ArrayCtor)
                Coerce(e, InferSetType(*e));
            if (e->kind != ExprKind::Const)
                FailAt(*e, "Konstanter Ausdruck erwartet");
            Symbol s;
            s.kind = Symbol::Const;
            s.type = e->type;
            s.value = e->value;
            Declare(name, name.lower, s);
        }
        Expect(Tok::Semi);
    }

    void TypeDecl()
    {
        Token name = IdentToken();
        Expect(Tok::Eq);
        Symbol s;
        s.kind = Symbol::TypeName_;
        s.type = TypeSpec();
        if (s.type->name.empty()) // a type this declaration made: it goes by the name in messages
            const_cast<Type*>(s.type)->name = name.text;
        Declare(name, name.lower, s);
        Expect(Tok::Semi);
    }

    int64_t ConstInt()
    {
        ExprP e = Expression();
        if (e->kind != ExprKind::Const || !IsOrdinal(e->type))
            FailAt(*e, "Konstante Ordinalzahl erwartet");
        return e->value.i;
    }

    // A named type, or nullptr when the name is none.
    const Type* TypeByName(const std::string& n) const
    {
        if (const Symbol* s = Lookup(n))
            return s->kind == Symbol::TypeName_ ? s->type : nullptr;
        return PredefinedType(n);
    }

    const Type* TypeSpec(bool openArray = false)
    {
        if (Is(Tok::kFunction) || Is(Tok::kProcedure))
            return ProcType();
        if (Is(Tok::Caret))
            FailHere("Zeigertypen ('^') werden nicht unterstützt");
        if (Is(Tok::Ident) && !Lookup(Peek().lower)) {
            static const std::unordered_map<std::string, const char*> refused = {
                {"class", "Klassendeklarationen ('class') werden nicht unterstützt"},
                {"object", "Objekttypen ('object') werden nicht unterstützt"},
                {"interface", "Interfaces werden nicht unterstützt"},
                {"pointer", "Zeigertypen ('Pointer') werden nicht unterstützt"},
                {"pchar", "Zeigertypen ('PChar') werden nicht unterstützt; 'String' nimmt den Text"},
                {"shortstring", "Kurze Zeichenketten ('ShortString') werden nicht unterstützt; 'String' hat jede Länge"},
                {"variant", "Varianten ('Variant') werden nicht unterstützt"},
                {"file", "Dateitypen ('file') werden nicht unterstützt; TFileStream liest und schreibt Dateien"},
                {"text", "Dateitypen ('Text') werden nicht unterstützt; TFileStream liest und schreibt Dateien"},
            };
            if (auto it = refused.find(Peek().lower); it != refused.end()) {
                const Token& at = Next();
                if (at.lower == "class" || at.lower == "object" || at.lower == "interface")
                    SkipToEnd(); // the parse goes on after the declaration's "end"
                Fail(at.line, at.col, it->second);
            }
        }
        if (Is(Tok::Ident) && Peek().lower == "packed" && (Peek(1).kind == Tok::kRecord || Peek(1).kind == Tok::kArray))
            Next();
        if (Accept(Tok::kArray)) {
            if (Accept(Tok::LBrack)) {
                std::vector<const Type*> dims;
                do {
                    const Token& at = Peek();
                    const Type* index = TypeSpec();
                    if (!IsOrdinal(index))
                        Fail(at.line, at.col, "Ordinaler Typ als Index erwartet");
                    dims.push_back(index);
                } while (Accept(Tok::Comma));
                Expect(Tok::RBrack);
                Expect(Tok::kOf);
                const Type* elem = TypeSpec();
                for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                    // Every element is a value of its own: keep a static array within what an
                    // allocation may take.
                    int64_t lo = OrdLow(*it), hi = OrdHigh(*it);
                    uint64_t count = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
                    uint64_t elemCount = IsValueAggregate(elem) ? ElementCount(elem) : 1;
                    if (count == 0 || count > (uint64_t{1} << 31) / sizeof(Value) / elemCount)
                        FailHere("Array zu groß");
                    Type& t = prog_.types.emplace_back();
                    t.kind = TypeKind::StaticArray;
                    t.lo = lo;
                    t.hi = hi;
                    t.index = IsInteger(*it) ? nullptr : *it;
                    t.elem = elem;
                    elem = &t;
                }
                return elem;
            }
            Expect(Tok::kOf);
            if (Is(Tok::kConst))
                FailHere("'array of const' wird nicht unterstützt");
            const Type* elem = TypeSpec();
            Type& t = prog_.types.emplace_back();
            t.kind = openArray ? TypeKind::OpenArray : TypeKind::DynArray;
            t.elem = elem;
            return &t;
        }
        if (Accept(Tok::kSet)) {
            Expect(Tok::kOf);
            const Token& at = Peek();
            const Type* elem = TypeSpec();
            if (!IsOrdinal(elem) || OrdLow(elem) < 0 || OrdHigh(elem) > 255)
                Fail(at.line, at.col, "Mengen nur von Ordinaltypen mit Werten von 0 bis 255");
            Type& t = prog_.types.emplace_back();
            t.kind = TypeKind::Set;
            t.elem = elem;
            return &t;
        }
        if (Accept(Tok::kRecord))
            return RecordType();
        if (Is(Tok::LParen))
            return EnumType();
        const Token& at = Peek();
        if (at.kind == Tok::Ident) {
            if (const Type* t = TypeByName(at.lower); t && Peek(1).kind != Tok::DotDot) {
                Next();
                if (t->kind == TypeKind::String && Is(Tok::LBrack))
                    FailHere("Kurze Zeichenketten ('string[N]') werden nicht unterstützt; 'String' hat jede Länge");
                return t;
            }
            if (!Lookup(at.lower) && !LibraryTypes().FindConst(at.lower) && at.lower != "true" &&
                at.lower != "false" && FindBuiltin(at.lower) < 0 && at.lower != "maxint")
                Fail(at.line, at.col, "Unbekannter Typ '" + at.text + "'");
        }
        return Subrange();
    }

    const Type* EnumType()
    {
        Expect(Tok::LParen);
        Type& t = prog_.types.emplace_back();
        t.kind = TypeKind::Enum;
        t.base = &t;
        do {
            Token n = IdentToken();
            Symbol s;
            s.kind = Symbol::Const;
            s.type = &t;
            s.value = Value::Int(static_cast<int64_t>(t.names.size()));
            Declare(n, n.lower, s);
            t.names.push_back(n.text);
        } while (Accept(Tok::Comma));
        Expect(Tok::RParen);
        t.hi = static_cast<int64_t>(t.names.size()) - 1;
        return &t;
    }

    // lo..hi of constants of one ordinal type.
    const Type* Subrange()
    {
        const Token& at = Peek();
        ExprP lo = SimpleExpression();
        Expect(Tok::DotDot);
        ExprP hi = SimpleExpression();
        for (const ExprP* e : {&lo, &hi})
            if ((*e)->kind != ExprKind::Const || !IsOrdinal((*e)->type))
                FailAt(**e, "Konstante Ordinalzahl erwartet");
        if (!SameFamily(lo->type, hi->type))
            FailAt(*hi, Mismatch(lo->type, hi->type));
        if (hi->value.i < lo->value.i)
            Fail(at.line, at.col, "Obere Grenze kleiner als untere Grenze");
        Type& t = prog_.types.emplace_back();
        t.kind = lo->type->kind == TypeKind::Int64 ? TypeKind::Integer : lo->type->kind;
        t.subrange = true;
        t.lo = lo->value.i;
        t.hi = hi->value.i;
        t.base = lo->type->kind == TypeKind::Enum ? lo->type->base : nullptr;
        if (IsInteger(lo->type)) {
            // Stored in the width the compiled language gives it, so that run-time values wrap alike.
            t.isUnsigned = t.lo >= 0;
            t.bits = 64;
            for (int bits : {8, 16, 32}) {
                Type probe;
                probe.kind = TypeKind::Integer;
                probe.bits = bits;
                probe.isUnsigned = t.isUnsigned;
                if (t.lo >= OrdLow(&probe) && t.hi <= OrdHigh(&probe)) {
                    t.bits = bits;
                    break;
                }
            }
            if (t.bits == 64) {
                t.kind = TypeKind::Int64;
                t.isUnsigned = false;
            }
        }
        return &t;
    }

    const Type* RecordType()
    {
        Type& t = prog_.types.emplace_back();
        t.kind = TypeKind::Record;
        while (!Is(Tok::kEnd)) {
            if (Is(Tok::kCase))
                FailHere("Variante Records ('case' in einem Record) werden nicht unterstützt");
            std::vector<Token> names;
            do
                names.push_back(IdentToken());
            while (Accept(Tok::Comma));
            Expect(Tok::Colon);
            const Type* ft = GuardedType();
            for (const Token& n : names) {
                if (FindField(&t, n.lower) >= 0)
                    Fail(n.line, n.col, "Feld '" + n.text + "' doppelt deklariert");
                t.fields.push_back({n.lower, n.text, ft});
            }
            if (!Accept(Tok::Semi))
                break;
        }
        if (ElementCount(&t) > (uint64_t{1} << 31) / sizeof(Value))
            FailHere("Record zu groß");
        Expect(Tok::kEnd);
        return &t;
    }

    // The values an aggregate holds, counted down to its simple elements.
    static uint64_t ElementCount(const Type* t)
    {
        if (t->kind == TypeKind::StaticArray)
            return static_cast<uint64_t>(t->hi - t->lo + 1) * ElementCount(t->elem);
        if (t->kind == TypeKind::Record) {
            uint64_t n = 1;
            for (const Field& f : t->fields)
                n += ElementCount(f.type);
            return n;
        }
        return 1;
    }

    void RoutineHeader(Routine& r)
    {
        bool isFunction = Is(Tok::kFunction);
        Next();
        const Token& nameTok = Peek();
        r.name = Ident();
        r.line = nameTok.line;
        r.col = nameTok.col;
        Signature(r, isFunction);
        Expect(Tok::Semi);
    }

    // The parameters and the result of a routine header or a procedural type.
    void Signature(Routine& r, bool isFunction)
    {
        if (Accept(Tok::LParen)) {
            if (!Is(Tok::RParen)) {
                do {
                    ParamMode mode = ParamMode::Value;
                    if (Accept(Tok::kVar)) {
                        mode = ParamMode::Var;
                    } else if (Accept(Tok::kConst)) {
                        mode = ParamMode::Const;
                    } else if (Is(Tok::Ident) && Peek().lower == "out" && Peek(1).kind == Tok::Ident) {
                        Next(); // "out" is a parameter's name where a ':' or ',' follows it
                        mode = ParamMode::Out;
                    }
                    std::vector<std::string> names;
                    do
                        names.push_back(Ident());
                    while (Accept(Tok::Comma));
                    Expect(Tok::Colon);
                    const Type* t = GuardedType(true);
                    if (t->kind == TypeKind::OpenArray && mode == ParamMode::Value)
                        mode = ParamMode::Const; // an open array is read where it lies
                    for (auto& n : names)
                        r.params.push_back({n, t, mode});
                } while (Accept(Tok::Semi));
            }
            Expect(Tok::RParen);
        }
        r.result = &kVoidType;
        if (isFunction) {
            Expect(Tok::Colon);
            r.result = GuardedType();
        }
    }

    // "function(N: Integer): Integer" or "procedure(...)" as a type.
    const Type* ProcType()
    {
        bool isFunction = Is(Tok::kFunction);
        Next();
        Routine& header = prog_.headers.emplace_back();
        header.name = isFunction ? "function" : "procedure";
        Signature(header, isFunction);
        if (Is(Tok::kOf))
            FailHere("Methodenzeiger ('of object') werden nicht unterstützt");
        Type& t = prog_.types.emplace_back();
        t.kind = TypeKind::Proc;
        t.sig = &header;
        return &t;
    }

    // The procedural type of a routine's own header.
    const Type* ProcTypeOf(const Routine& r)
    {
        const Type*& t = routineTypes_[&r];
        if (!t) {
            Type& own = prog_.types.emplace_back();
            own.kind = TypeKind::Proc;
            own.sig = &r;
            t = &own;
        }
        return t;
    }

    // A routine of the script as a procedural value.
    ExprP RoutineRef(const Symbol& s, const Token& at)
    {
        if (s.routine->level > 1)
            Fail(at.line, at.col, "Lokale Routinen wie '" + at.text + "' können nicht als Wert verwendet werden");
        return MakeConst(ProcTypeOf(*s.routine), RoutineValue(s.routine), at.line, at.col);
    }

    // "@Name" (after the "@"): a routine of the script; the address of anything else is refused.
    ExprP AddressOf()
    {
        const Token& name = Peek();
        const Symbol* s = Is(Tok::Ident) && !WithMember(name.lower) ? Lookup(name.lower) : nullptr;
        if (s && s->kind == Symbol::Routine_) {
            Next();
            return RoutineRef(*s, name);
        }
        if (!Is(Tok::Ident))
            FailHere("Routine nach '@' erwartet, aber " + Found() + " gefunden");
        if (s && s->kind == Symbol::Host)
            FailHere("Programmroutinen wie '" + name.text + "' können nicht als Wert verwendet werden");
        if (!s && FindBuiltin(name.lower) >= 0)
            FailHere("Bibliotheksroutinen wie '" + name.text + "' können nicht als Wert verwendet werden");
        FailHere("Zeiger ('@' vor einer Variablen) werden nicht unterstützt");
    }

    // An expression where a value of type want goes: there the bare name of a routine stands for
    // the routine itself when want is a procedural type it fits.
    ExprP ValueFor(const Type* want)
    {
        if (want && want->kind == TypeKind::Proc && Is(Tok::Ident) && Peek(1).kind != Tok::LParen &&
            Peek(1).kind != Tok::Dot && Peek(1).kind != Tok::LBrack && !WithMember(Peek().lower))
            if (const Symbol* s = Lookup(Peek().lower);
                s && s->kind == Symbol::Routine_ && SameType(ProcTypeOf(*s->routine), want))
                return RoutineRef(*s, Next());
        return Expression();
    }

    void RoutineDecl()
    {
        auto r = std::make_unique<Routine>();
        RoutineHeader(*r);
        r->level = Level() + 1;
        Routine* target = r.get();
        auto& scope = Scope();
        auto it = scope.find(r->name);
        if (it != scope.end()) {
            // The body of a forward declaration must repeat its header.
            Routine* prev = it->second.kind == Symbol::Routine_ ? it->second.routine : nullptr;
            if (!prev || prev->defined || !SameHeader(*prev, *r))
                Fail(r->line, r->col, "Bezeichner '" + r->name + "' doppelt deklariert");
            target = prev;
        } else {
            Symbol s;
            s.kind = Symbol::Routine_;
            s.routine = r.get();
            s.level = Level();
            scope[r->name] = s;
            prog_.routines.push_back(std::move(r));
        }
        if (Is(Tok::Ident) && Peek().lower == "forward") {
            Next();
            Expect(Tok::Semi);
            return;
        }
        RoutineBody(*target);
    }


    void RoutineBody(Routine& r)
    {
        NestGuard guard(*this);
        struct Enter { // the routine's scope, left however its parse ends
            explicit Enter(Parser& p, Routine& r) : p_(p) { p_.scopes_.push_back({&r, {}}); }
            ~Enter() { p_.scopes_.pop_back(); }
            Parser& p_;
        } enter(*this, r);
        auto& locals = Scope();
        r.slotTypes.clear();
        for (const Param& p : r.params) {
            Symbol s;
            s.type = p.type;
            s.slot = NewSlot(p.type);
            s.ref = p.mode != ParamMode::Value;
            s.readOnly = p.mode == ParamMode::Const;
            s.level = Level();
            if (locals.count(p.name))
                Fail(r.line, r.col, "Parameter '" + p.name + "' doppelt deklariert");
            locals[p.name] = s;
        }
        if (r.result->kind != TypeKind::Void) {
            r.resultSlot = NewSlot(r.result);
            Symbol s;
            s.type = r.result;
            s.slot = r.resultSlot;
            s.level = Level();
            locals["result"] = s;
        }
        Declarations();
        Expect(Tok::kBegin);
        r.defined = true; // recursion is allowed from here on
        StatementList(r.body, Tok::kEnd);
        Expect(Tok::kEnd);
        Expect(Tok::Semi);
    }

    // ---- statements --------------------------------------------------------------------
    void StatementList(std::vector<StmtP>& list, Tok end1, Tok end2 = Tok::Eof, Tok end3 = Tok::Eof)
    {
        auto atEnd = [&] { return Is(end1) || (end2 != Tok::Eof && Is(end2)) || (end3 != Tok::Eof && Is(end3)); };
        for (;;) {
            if (atEnd())
                return;
            int loops = loops_, handlers = handlerDepth_;
            std::size_t from = pos_;
            try {
                StmtP s = Statement();
                if (s->kind != StmtKind::Empty)
                    list.push_back(std::move(s));
                if (Accept(Tok::Semi))
                    continue;
                if (atEnd())
                    return;
                if (Is(Tok::Eof) || Is(Tok::Dot))
                    FailHere(TokenSpelling(end1) + " erwartet, aber " + Found() + " gefunden");
                FailHere("';' erwartet, aber " + Found() + " gefunden");
            } catch (const ParseError& e) {
                Record(e);
                loops_ = loops;
                handlerDepth_ = handlers;
                SkipStatement(from);
                Accept(Tok::Semi);
                if (pos_ == from) // a token no statement takes, where a list cannot end either
                    Next();
            }
        }
    }

    // A statement that ends at a ';' inside a construct (a case branch, an exception handler): an
    // error in it is kept and the construct goes on with its next part.
    StmtP GuardedStatement()
    {
        int loops = loops_, handlers = handlerDepth_;
        std::size_t from = pos_;
        try {
            return Statement();
        } catch (const ParseError& e) {
            Record(e);
            loops_ = loops;
            handlerDepth_ = handlers;
            SkipStatement(from);
            return NewStmt(StmtKind::Empty);
        }
    }

    // Past the rest of a statement that failed (it began at token from): to its ';' or the end of
    // the list it stands in, stepping over the blocks inside it, those it had opened too.
    void SkipStatement(std::size_t from)
    {
        auto opens = [](Tok k) {
            return k == Tok::kBegin || k == Tok::kCase || k == Tok::kTry || k == Tok::kRecord || k == Tok::kRepeat;
        };
        int depth = 0;
        for (std::size_t i = from; i < pos_; ++i)
            if (opens(t_[i].kind))
                ++depth;
            else if ((t_[i].kind == Tok::kEnd || t_[i].kind == Tok::kUntil) && depth > 0)
                --depth;
        for (;; Next()) {
            switch (Peek().kind) {
            case Tok::Eof:
                throw Abandon{};
            case Tok::Dot:
                if (depth == 0)
                    throw Abandon{};
                break;
            case Tok::kBegin:
            case Tok::kCase:
            case Tok::kTry:
            case Tok::kRecord:
            case Tok::kRepeat:
                ++depth;
                break;
            case Tok::kEnd:
            case Tok::kUntil:
                if (depth == 0)
                    return;
                --depth;
                break;
            case Tok::kExcept:
            case Tok::kFinally:
            case Tok::Semi:
                if (depth == 0)
                    return;
                break;
            default:
                break;
            }
        }
    }

    // To the "end" of a structured declaration being read (a class), when it has a body.
    void SkipToEnd()
    {
        if (Is(Tok::Semi) || Is(Tok::kOf))
            return;
        for (int depth = 0; !Is(Tok::Eof) && !Is(Tok::kBegin); Next()) {
            Tok k = Peek().kind;
            if (k == Tok::kRecord || k == Tok::kCase)
                ++depth;
            else if (k == Tok::kEnd && depth-- == 0)
                return;
        }
    }

    // Past the rest of a declaration that failed, and its ';'.
    void SkipDeclaration()
    {
        int depth = 0;
        for (;; Next()) {
            Tok k = Peek().kind;
            if (k == Tok::Eof)
                throw Abandon{};
            if (k == Tok::kBegin && depth == 0)
                return;
            if (k == Tok::kRecord || k == Tok::kBegin || k == Tok::kCase || k == Tok::kTry || k == Tok::LParen)
                ++depth;
            else if ((k == Tok::kEnd || k == Tok::RParen) && depth > 0)
                --depth;
            else if (k == Tok::Semi && depth == 0) {
                Next();
                return;
            }
        }
    }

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
    const Type* GuardedType(bool openArray = false)
    {
        try {
            return TypeSpec(openArray);
        } catch (const ParseError& e) {
            Record(e);
            int depth = 0;
            for (; !Is(Tok::Eof); Next()) {
                Tok k = Peek().kind;
                if (k == Tok::LParen || k == Tok::LBrack || k == Tok::kRecord)
                    ++depth;
                else if ((k == Tok::RParen || k == Tok::RBrack || k == Tok::kEnd) && depth > 0)
                    --depth;
                else if (depth == 0 && (k == Tok::Semi || k == Tok::RParen || k == Tok::Eq || k == Tok::kEnd))
                    break;
            }
            return &kIntegerType;
        }
    }

    StmtP NewStmt(StmtKind k)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = k;
        s->line = Peek().line;
        s->col = Peek().col;
        return s;
    }

    StmtP Statement()
    {
        NestGuard guard(*this);
        switch (Peek().kind) {
        case Tok::kBegin: {
            StmtP s = NewStmt(StmtKind::Compound);
            Next();
            StatementList(s->body, Tok::kEnd);
            Expect(Tok::kEnd);
            return s;
        }
        case Tok::kIf: {
            StmtP s = NewStmt(StmtKind::If);
            Next();
            s->value = Condition();
            Expect(Tok::kThen);
            s->then = Statement();
            if (Accept(Tok::kElse))
                s->els = Statement();
            return s;
        }
        case Tok::kWhile: {
            StmtP s = NewStmt(StmtKind::While);
            Next();
            s->value = Condition();
            Expect(Tok::kDo);
            ++loops_;
            s->then = Statement();
            --loops_;
            return s;
        }
        case Tok::kRepeat: {
            StmtP s = NewStmt(StmtKind::Repeat);
            Next();
            ++loops_;
            StatementList(s->body, Tok::kUntil);
            --loops_;
            Expect(Tok::kUntil);
            s->value = Condition();
            return s;
        }
        case Tok::kFor: return ForStatement();
        case Tok::kWith: Next(); return WithStatement();
        case Tok::kCase: return CaseStatement();
        case Tok::kTry: return TryStatement();
        case Tok::kRaise: {
            StmtP s = NewStmt(StmtKind::Raise);
            Next();
            if (!Is(Tok::Semi) && !Is(Tok::kEnd) && !Is(Tok::kElse) && !Is(Tok::kUntil) && !Is(Tok::kExcept) &&
                !Is(Tok::kFinally)) {
                s->value = Expression();
                if (s->value->type->kind != TypeKind::Class || !s->value->type->cls->InheritsFrom(&kExceptionClass))
                    FailAt(*s->value, "Exception-Objekt erwartet");
            } else if (handlerDepth_ == 0) {
                FailHere("'raise' ohne Exception ist nur in einem except-Teil erlaubt");
            }
            return s;
        }
        case Tok::Semi:
        case Tok::kEnd:
        case Tok::kElse:
        case Tok::kUntil:
        case Tok::kExcept:
        case Tok::kFinally:
            return NewStmt(StmtKind::Empty);
        case Tok::Ident:
            if (Peek().lower == "asm" && !Lookup("asm")) { // past its block, which holds no Pascal
                const Token& at = Next();
                while (!Is(Tok::kEnd) && !Is(Tok::Eof))
                    Next();
                Accept(Tok::kEnd);
                Fail(at.line, at.col, RefusedStatement("asm"));
            }
            return SimpleStatement();
        case Tok::LParen: return SimpleStatement();
        default:
            FailHere("Anweisung erwartet, aber " + Found() + " gefunden");
        }
    }

    StmtP SimpleStatement()
    {
        const Token& first = Peek();
        if (first.lower == "break" || first.lower == "continue") {
            if (!Lookup(first.lower)) {
                StmtP s = NewStmt(first.lower == "break" ? StmtKind::Break : StmtKind::Continue);
                if (loops_ == 0)
                    FailHere("'" + first.text + "' außerhalb einer Schleife");
                Next();
                return s;
            }
        }
        if (first.lower == "exit" && !Lookup("exit")) {
            StmtP s = NewStmt(StmtKind::Exit);
            Next();
            if (Accept(Tok::LParen)) {
                Routine* cur = CurRoutine();
                if (!cur || cur->result->kind == TypeKind::Void)
                    FailHere("Exit mit Wert nur in einer Funktion");
                ExprP v = Expression();
                if (!Coerce(v, cur->result))
                    FailAt(*v, Mismatch(cur->result, v->type));
                auto target = std::make_unique<Expr>();
                target->kind = ExprKind::Local;
                target->type = cur->result;
                target->slot = cur->resultSlot;
                s->target = std::move(target);
                s->value = std::move(v);
                Expect(Tok::RParen);
            }
            return s;
        }
        StmtP s = NewStmt(StmtKind::Eval);
        // Assignment to the name of the function (or of one around a nested routine) sets its result.
        if (const Symbol* f = Peek(1).kind == Tok::Assign && !WithMember(first.lower) ? Lookup(first.lower) : nullptr;
            f && f->kind == Symbol::Routine_ && f->routine->resultSlot >= 0)
            for (std::size_t k = scopes_.size(); k-- > 0;)
                if (scopes_[k].routine == f->routine) {
                    Symbol result;
                    result.type = f->routine->result;
                    result.slot = f->routine->resultSlot;
                    result.level = static_cast<int>(k) + 1;
                    ExprP target = VarExpr(result, Next());
                    return Assignment(std::move(s), std::move(target));
                }
        if (Peek(1).kind == Tok::Assign && IsConstantName(first.lower))
            Fail(first.line, first.col, "Der Konstanten '" + first.text + "' kann nichts zugewiesen werden");
        ExprP d = Is(Tok::LParen) ? Factor() : Designator();
        if (Is(Tok::Assign))
            return Assignment(std::move(s), std::move(d));
        if (d->type->kind == TypeKind::Proc && d->kind != ExprKind::Call && d->type->sig->params.empty())
            d = CallThrough(std::move(d), false); // a procedure variable standing alone calls it
        if (d->kind != ExprKind::Call && d->kind != ExprKind::CallPtr && d->kind != ExprKind::Builtin && d->kind != ExprKind::Host &&
            d->kind != ExprKind::Method && d->kind != ExprKind::Create && d->kind != ExprKind::Intrinsic)
            FailAt(*d, "Anweisung erwartet");
        if (d->kind == ExprKind::Method && !MemberIsCallable(*d))
            FailAt(*d, "Anweisung erwartet");
        s->value = std::move(d);
        return s;
    }

    // What a statement may begin with that the language does not have, and the message naming it.
    static const char* RefusedStatement(const std::string& name)
    {
        static const std::unordered_map<std::string, const char*> refused = {
            {"goto", "Sprünge ('goto') werden nicht unterstützt"},
            {"asm", "Assembler ('asm') wird nicht unterstützt"},
            {"writeln", "Textausgabe ('WriteLn') gibt es in Skripten nicht; SetBuffer schreibt den Text"},
            {"write", "Textausgabe ('Write') gibt es in Skripten nicht; SetBuffer schreibt den Text"},
            {"readln", "Texteingabe ('ReadLn') gibt es in Skripten nicht; GetBuffer liest den Text"},
            {"read", "Texteingabe ('Read') gibt es in Skripten nicht; GetBuffer liest den Text"},
        };
        auto it = refused.find(name);
        return it != refused.end() ? it->second : nullptr;
    }

    // A name that stands for a constant of the script or the library.
    bool IsConstantName(const std::string& name) const
    {
        if (WithMember(name))
            return false;
        if (const Symbol* s = Lookup(name))
            return s->kind == Symbol::Const;
        return name == "true" || name == "false" || name == "maxint" || LibraryTypes().FindConst(name);
    }

    static bool MemberIsCallable(const Expr& e)
    {
        // Reading a property alone is no statement; calling a method is.
        return e.value.i == 1;
    }

    StmtP Assignment(StmtP s, ExprP target)
    {
        const Token& at = Peek();
        Expect(Tok::Assign);
        if (!target->isVariable)
            FailAt(*target, "Der linken Seite kann nichts zugewiesen werden");
        const Type* to = target->kind == ExprKind::Method ? target->b->type : target->type;
        ExprP v = ValueFor(to);
        if (!Coerce(v, to))
            Fail(at.line, at.col, Mismatch(to, v->type));
        s->kind = StmtKind::Assign;
        s->append = AppendsTo(*target, *v);
        s->target = std::move(target);
        s->value = std::move(v);
        return s;
    }

    // "S := S + ...": a string joined onto the variable it is stored in.
    static bool AppendsTo(const Expr& target, const Expr& value)
    {
        if (target.type->kind != TypeKind::String || !LiesInPlace(target) || value.kind != ExprKind::Binary ||
            value.op != Op::AddS)
            return false;
        const Expr* left = &value;
        while (left->kind == ExprKind::Binary && left->op == Op::AddS)
            left = left->a.get();
        return SameVariable(target, *left);
    }

    // Both name one variable, and naming it twice has no effect of its own (no calls in an index).
    static bool SameVariable(const Expr& a, const Expr& b)
    {
        if (a.kind != b.kind || a.type != b.type || a.slot != b.slot || a.id != b.id)
            return false;
        switch (a.kind) {
        case ExprKind::Local:
        case ExprKind::Global:
        case ExprKind::LocalRef:
        case ExprKind::Outer:
        case ExprKind::OuterRef: return true;
        case ExprKind::Field: return SameVariable(*a.a, *b.a);
        case ExprKind::Index: return SameVariable(*a.a, *b.a) && SameValue(*a.b, *b.b);
        default: return false;
        }
    }

    static bool SameValue(const Expr& a, const Expr& b)
    {
        if (a.kind != b.kind || a.type != b.type)
            return false;
        switch (a.kind) {
        case ExprKind::Const: return a.value.i == b.value.i && a.value.s == b.value.s;
        case ExprKind::Unary:
        case ExprKind::Convert: return a.op == b.op && a.conv == b.conv && SameValue(*a.a, *b.a);
        case ExprKind::Binary: return a.op == b.op && SameValue(*a.a, *b.a) && SameValue(*a.b, *b.b);
        default: return SameVariable(a, b);
        }
    }

    ExprP Condition()
    {
        ExprP e = Expression();
        if (e->type->kind != TypeKind::Boolean)
            FailAt(*e, Mismatch(&kBooleanType, e->type));
        return e;
    }

    StmtP ForStatement()
    {
        StmtP s = NewStmt(StmtKind::For);
        Next();
        const Token& at = Peek();
        std::string name = Ident();
        const Symbol* sym = Lookup(name);
        if (!sym)
            Fail(at.line, at.col, "Unbekannter Bezeichner '" + at.text + "'");
        if (sym->kind != Symbol::Var || sym->ref || !IsOrdinal(sym->type))
            Fail(at.line, at.col, "Ordinale lokale Variable als Schleifenzähler erwartet");
        auto var = VarExpr(*sym, at);
        Expect(Tok::Assign);
        ExprP from = Expression();
        if (!Coerce(from, var->type))
            FailAt(*from, Mismatch(var->type, from->type));
        if (Accept(Tok::kDownto))
            s->downto = true;
        else
            Expect(Tok::kTo);
        ExprP to = Expression();
        if (!Coerce(to, var->type))
            FailAt(*to, Mismatch(var->type, to->type));
        Expect(Tok::kDo);
        ++loops_;
        s->then = Statement();
        --loops_;
        s->target = std::move(var);
        s->value = std::move(from);
        s->limit = std::move(to);
        return s;
    }

    // "with A, B do S" (after "with"): the fields or members of A, then of B, name themselves in S.
    StmtP WithStatement()
    {
        NestGuard guard(*this);
        StmtP s = NewStmt(StmtKind::With);
        const Token& at = Peek();
        ExprP e = Expression();
        if (e->type->kind != TypeKind::Record && e->type->kind != TypeKind::Class)
            FailAt(*e, "Record oder Objekt erwartet");
        // A record variable is bound where it lies; anything else is held in the slot.
        Symbol hidden;
        hidden.type = e->type;
        hidden.slot = NewSlot(e->type);
        hidden.global = !InRoutine();
        hidden.level = Level();
        hidden.ref = e->type->kind == TypeKind::Record && LiesInPlace(*e);
        hidden.readOnly = hidden.ref && !e->isVariable;
        s->target = VarExpr(hidden, at);
        s->value = std::move(e);
        struct Open {
            Open(std::vector<Symbol>& withs, const Symbol& sym) : withs_(withs) { withs_.push_back(sym); }
            ~Open() { withs_.pop_back(); }
            std::vector<Symbol>& withs_;
        } open(withs_, hidden);
        if (Accept(Tok::Comma)) {
            s->then = WithStatement();
        } else {
            Expect(Tok::kDo);
            s->then = Statement();
        }
        return s;
    }

    // The innermost open "with" whose record has a field, or whose object a member, of the name.
    const Symbol* WithMember(const std::string& name) const
    {
        for (auto it = withs_.rbegin(); it != withs_.rend(); ++it)
            if (it->type->kind == TypeKind::Record ? FindField(it->type, name) >= 0 : FindMember(it->type->cls, name) >= 0)
                return &*it;
        return nullptr;
    }

    StmtP CaseStatement()
    {
        StmtP s = NewStmt(StmtKind::Case);
        Next();
        s->value = Expression();
        s->textCase = s->value->type->kind == TypeKind::String;
        if (!IsOrdinal(s->value->type) && !s->textCase)
            FailAt(*s->value, "Ordinaler Ausdruck erwartet");
        Expect(Tok::kOf);
        while (!Is(Tok::kElse) && !Is(Tok::kEnd)) {
            CaseBranch b;
            do {
                if (s->textCase) {
                    std::string lo = TextLabel(), hi = Accept(Tok::DotDot) ? TextLabel() : lo;
                    b.texts.emplace_back(std::move(lo), std::move(hi));
                    continue;
                }
                b.labels.emplace_back(CaseLabel(s->value->type), 0);
                b.labels.back().second = b.labels.back().first;
                if (Accept(Tok::DotDot))
                    b.labels.back().second = CaseLabel(s->value->type);
            } while (Accept(Tok::Comma));
            Expect(Tok::Colon);
            b.body = GuardedStatement();
            s->branches.push_back(std::move(b));
            if (!Accept(Tok::Semi))
                break;
        }
        if (Accept(Tok::kElse))
            StatementList(s->other, Tok::kEnd);
        Expect(Tok::kEnd);
        return s;
    }

    int64_t CaseLabel(const Type* selector)
    {
        ExprP e = SimpleExpression();
        if (!Coerce(e, selector) || e->kind != ExprKind::Const)
            FailAt(*e, "Konstante vom Typ " + TypeName(selector) + " erwartet");
        return e->value.i;
    }

    std::string TextLabel()
    {
        ExprP e = SimpleExpression();
        if (!Coerce(e, &kStringType) || e->kind != ExprKind::Const)
            FailAt(*e, "Konstante vom Typ String erwartet");
        return e->value.s;
    }

    StmtP TryStatement()
    {
        StmtP s = NewStmt(StmtKind::TryExcept);
        Next();
        StatementList(s->body, Tok::kExcept, Tok::kFinally);
        if (Accept(Tok::kFinally)) {
            s->kind = StmtKind::TryFinally;
            StatementList(s->other, Tok::kEnd);
            Expect(Tok::kEnd);
            return s;
        }
        Expect(Tok::kExcept);
        ++handlerDepth_;
        if (Is(Tok::Ident) && Peek().lower == "on") {
            while (Is(Tok::Ident) && Peek().lower == "on") {
                Next();
                Handler h;
                std::string var;
                Token varTok;
                if (Peek(1).kind == Tok::Colon) {
                    varTok = IdentToken();
                    var = varTok.lower;
                    Next();
                }
                const Token& at = Peek();
                const ClassInfo* cls = FindClass(Ident());
                if (!cls || !cls->InheritsFrom(&kExceptionClass))
                    Fail(at.line, at.col, "Exception-Klasse erwartet");
                h.cls = cls;
                Expect(Tok::kDo);
                // The variable lives in a slot of its own, seen only by the handler.
                std::unordered_map<std::string, Symbol>& scope = Scope();
                std::optional<Symbol> hidden;
                if (!var.empty()) {
                    if (auto it = scope.find(var); it != scope.end()) {
                        hidden = it->second;
                        scope.erase(it);
                    }
                    Symbol sym;
                    sym.type = ClassType(cls);
                    sym.slot = NewSlot(sym.type);
                    sym.global = !InRoutine();
                    sym.level = Level();
                    h.slot = sym.slot;
                    h.global = sym.global;
                    scope[var] = sym;
                }
                h.body = GuardedStatement();
                if (!var.empty()) {
                    scope.erase(var);
                    if (hidden)
                        scope[var] = *hidden;
                }
                s->handlers.push_back(std::move(h));
                if (!Accept(Tok::Semi))
                    break;
            }
            if (Accept(Tok::kElse))
                StatementList(s->other, Tok::kEnd);
        } else {
            s->bareExcept = true;
            StatementList(s->other, Tok::kEnd);
        }
        --handlerDepth_;
        Expect(Tok::kEnd);
        return s;
    }

    // ---- expressions -------------------------------------------------------------------
    static std::string Mismatch(const Type* want, const Type* got)
    {
        if (got->kind == TypeKind::Void)
            return "Ausdruck erwartet: die Prozedur liefert keinen Wert";
        return "Typen nicht kompatibel: '" + TypeName(want) + "' erwartet, aber '" + TypeName(got) + "' gefunden";
    }

    ExprP Node(ExprKind k, const Type* t, int line, int col)
    {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->type = t;
        e->line = line;
        e->col = col;
        return e;
    }

    void SetDepth(Expr& e)
    {
        int d = 0;
        if (e.a)
            d = std::max(d, e.a->depth);
        if (e.b)
            d = std::max(d, e.b->depth);
        for (auto& x : e.args)
            if (x)
                d = std::max(d, x->depth);
        e.depth = d + 1;
        if (e.depth > kMaxExprDepth)
            FailAt(e, "Ausdruck zu tief verschachtelt");
    }

    ExprP Expression()
    {
        NestGuard guard(*this);
        ExprP left = SimpleExpression();
        for (;;) {
            Tok k = Peek().kind;
            if (k != Tok::Eq && k != Tok::Ne && k != Tok::Lt && k != Tok::Le && k != Tok::Gt && k != Tok::Ge &&
                k != Tok::kIn && k != Tok::kIs)
                return left;
            const Token& at = Next();
            if (k == Tok::kIn) {
                left = InSet(std::move(left), at);
                continue;
            }
            if (k == Tok::kIs) {
                left = ClassTest(std::move(left), at, false);
                continue;
            }
            ExprP right = SimpleExpression();
            left = Binary(k, std::move(left), std::move(right), at);
        }
    }

    // "O is C" and "O as C": C names a class related to O's.
    ExprP ClassTest(ExprP obj, const Token& at, bool as)
    {
        if (obj->type->kind != TypeKind::Class)
            FailAt(*obj, "Objekt vor '" + at.text + "' erwartet");
        const Token& name = Peek();
        const Type* t = Is(Tok::Ident) ? TypeByName(name.lower) : nullptr;
        if (!t || t->kind != TypeKind::Class)
            FailHere("Klasse erwartet, aber " + Found() + " gefunden");
        Next();
        const ClassInfo* from = obj->type->cls;
        if (!from->InheritsFrom(t->cls) && !t->cls->InheritsFrom(from))
            Fail(name.line, name.col, "Die Klassen '" + from->name + "' und '" + t->cls->name + "' sind nicht verwandt");
        if (as)
            return CastTo(t, std::move(obj), at);
        auto e = Node(ExprKind::IsClass, &kBooleanType, at.line, at.col);
        e->b = Node(ExprKind::Const, t, name.line, name.col);
        e->a = std::move(obj);
        SetDepth(*e);
        return e;
    }

    // An object as one of class t; checked when it runs.
    ExprP CastTo(const Type* t, ExprP obj, const Token& at)
    {
        auto e = Node(ExprKind::AsClass, t, at.line, at.col);
        e->a = std::move(obj);
        SetDepth(*e);
        return e;
    }

    ExprP InSet(ExprP left, const Token& at)
    {
        if (!IsOrdinal(left->type))
            FailAt(*left, "Ordinaler Ausdruck vor 'in' erwartet");
        ExprP set = SimpleExpression();
        if (set->kind == ExprKind::ArrayCtor) {
            // A constructor tested directly: its ranges are compared, whatever their width.
            for (auto& x : set->args)
                if (x && (!IsOrdinal(x->type) || !SameFamily(left->type, x->type) || !Coerce(x, HostType(left->type))))
                    FailAt(*x, Mismatch(left->type, x->type));
            auto e = Node(ExprKind::InSet, &kBooleanType, at.line, at.col);
            e->a = std::move(left);
            e->args = std::move(set->args);
            SetDepth(*e);
            return e;
        }
        if (set->type->kind != TypeKind::Set)
            FailAt(*set, "Menge nach 'in' erwartet");
        if (set->type->elem && !SameFamily(left->type, set->type->elem))
            FailAt(*left, Mismatch(set->type->elem, left->type));
        auto e = Node(ExprKind::Binary, &kBooleanType, at.line, at.col);
        e->op = Op::InS;
        return Finish(std::move(e), std::move(left), std::move(set));
    }

    ExprP SimpleExpression()
    {
        ExprP left;
        const Token& first = Peek();
        if (Is(Tok::Plus) || Is(Tok::Minus)) {
            bool neg = Is(Tok::Minus);
            Next();
            left = Term();
            if (!IsNumeric(left->type))
                FailAt(*left, "Zahl erwartet");
            if (neg)
                left = Unary(Tok::Minus, std::move(left), first);
        } else {
            left = Term();
        }
        for (;;) {
            Tok k = Peek().kind;
            if (k != Tok::Plus && k != Tok::Minus && k != Tok::kOr && k != Tok::kXor)
                return left;
            const Token& at = Next();
            ExprP right = Term();
            left = Binary(k, std::move(left), std::move(right), at);
        }
    }

    ExprP Term()
    {
        ExprP left = Factor();
        for (;;) {
            Tok k = Peek().kind;
            if (k != Tok::Star && k != Tok::Slash && k != Tok::kDiv && k != Tok::kMod && k != Tok::kAnd &&
                k != Tok::kShl && k != Tok::kShr && k != Tok::kAs)
                return left;
            const Token& at = Next();
            if (k == Tok::kAs) {
                left = ClassTest(std::move(left), at, true);
                continue;
            }
            ExprP right = Factor();
            left = Binary(k, std::move(left), std::move(right), at);
        }
    }

    ExprP Unary(Tok k, ExprP a, const Token& at)
    {
        auto e = Node(ExprKind::Unary, a->type, at.line, at.col);
        if (k == Tok::Minus) {
            if (a->type->kind == TypeKind::Double)
                e->op = Op::NegD;
            else if (IsInteger(a->type))
                e->op = Op::NegI;
            else
                FailAt(*a, "Zahl erwartet");
            if (a->type->kind == TypeKind::Integer)
                e->type = &kIntegerType;
        } else {
            if (a->type->kind == TypeKind::Boolean)
                e->op = Op::NotB;
            else if (IsInteger(a->type))
                e->op = Op::NotI;
            else
                FailAt(*a, "Boolescher oder ganzzahliger Ausdruck erwartet");
        }
        e->isConst = a->isConst;
        e->a = std::move(a);
        SetDepth(*e);
        if (e->isConst) {
            CheckFoldedInteger(*e);
            return MakeConst(e->type, UnaryOp(e->op, e->a->value), e->line, e->col);
        }
        return e;
    }

    // The common type of two integer operands.
    static const Type* IntResult(const Type* a, const Type* b)
    {
        return (a->kind == TypeKind::Int64 || b->kind == TypeKind::Int64) ? &kInt64Type : &kIntegerType;
    }

    static bool IsSetOperand(const Expr& e) { return e.type->kind == TypeKind::Set || e.kind == ExprKind::ArrayCtor; }

    // The set type of "[...]" standing alone: a set of its first element's type.
    const Type* InferSetType(const Expr& ctor)
    {
        static const Type empty = [] {
            Type t;
            t.kind = TypeKind::Set;
            return t;
        }();
        if (ctor.args.empty())
            return &empty;
        const Type* first = ctor.args[0]->type;
        if (!IsOrdinal(first))
            FailAt(*ctor.args[0], "Ordinaler Ausdruck erwartet");
        const Type* elem = IsInteger(first) ? &kByteType : HostType(first);
        const Type*& set = inferredSets_[elem];
        if (!set) {
            Type& t = prog_.types.emplace_back();
            t.kind = TypeKind::Set;
            t.elem = elem;
            set = &t;
        }
        return set;
    }

    ExprP SetBinary(Tok k, ExprP a, ExprP b, const Token& at)
    {
        const Type* t = a->type->kind == TypeKind::Set && a->type->elem ? a->type
                        : b->type->kind == TypeKind::Set                 ? b->type
                        : a->kind == ExprKind::ArrayCtor && !a->args.empty() ? InferSetType(*a)
                                                                             : InferSetType(*b);
        for (ExprP* x : {&a, &b}) {
            const Type* own = (*x)->kind == ExprKind::ArrayCtor ? InferSetType(**x) : (*x)->type;
            if (!Coerce(*x, t))
                FailAt(**x, "Operator " + TokenSpelling(k) + " nicht anwendbar auf '" + TypeName(t) + "' und '" +
                                TypeName(own) + "'");
        }
        auto e = Node(ExprKind::Binary, &kBooleanType, at.line, at.col);
        switch (k) {
        case Tok::Plus: e->op = Op::UnionS; break;
        case Tok::Minus: e->op = Op::DiffS; break;
        case Tok::Star: e->op = Op::InterS; break;
        case Tok::Eq: e->op = Op::EqSet; break;
        case Tok::Ne: e->op = Op::NeSet; break;
        case Tok::Le: e->op = Op::SubSet; break;
        case Tok::Ge: e->op = Op::SuperSet; break;
        default:
            FailAt(*e, "Operator " + TokenSpelling(k) + " nicht anwendbar auf Mengen");
        }
        if (k == Tok::Plus || k == Tok::Minus || k == Tok::Star)
            e->type = a->type->elem ? a->type : b->type;
        return Finish(std::move(e), std::move(a), std::move(b));
    }

    ExprP Finish(ExprP e, ExprP a, ExprP b)
    {
        e->isConst = a->isConst && b->isConst && e->kind == ExprKind::Binary;
        e->a = std::move(a);
        e->b = std::move(b);
        SetDepth(*e);
        if (e->isConst) {
            CheckFoldedInteger(*e);
            try {
                Value v = BinaryOp(e->op, e->a->value, e->b->value);
                if ((e->op == Op::ShlI || e->op == Op::ShrI) && (v.i < INT32_MIN || v.i > INT32_MAX))
                    e->type = &kInt64Type;
                return MakeConst(e->type, std::move(v), e->line, e->col);
            } catch (const Fault& f) {
                FailAt(*e, f.message);
            }
        }
        return e;
    }

    ExprP Binary(Tok k, ExprP a, ExprP b, const Token& at)
    {
        if (IsSetOperand(*a) && IsSetOperand(*b))
            return SetBinary(k, std::move(a), std::move(b), at);
        if (a->type->kind == TypeKind::Void || b->type->kind == TypeKind::Void)
            FailAt(a->type->kind == TypeKind::Void ? *a : *b, Mismatch(&kIntegerType, &kVoidType));
        auto e = Node(ExprKind::Binary, &kBooleanType, at.line, at.col);
        const Type* ta = a->type;
        const Type* tb = b->type;
        auto mismatch = [&]() -> std::string {
            return "Operator " + TokenSpelling(k) + " nicht anwendbar auf '" + TypeName(ta) + "' und '" +
                   TypeName(tb) + "'";
        };
        bool ints = IsInteger(ta) && IsInteger(tb);
        bool nums = IsNumeric(ta) && IsNumeric(tb);
        bool strs = IsStringLike(ta) && IsStringLike(tb);
        bool bools = ta->kind == TypeKind::Boolean && tb->kind == TypeKind::Boolean;
        auto toDouble = [&] {
            if (IsInteger(a->type))
                a = Wrap(std::move(a), Conv::IntToDbl, &kDoubleType);
            if (IsInteger(b->type))
                b = Wrap(std::move(b), Conv::IntToDbl, &kDoubleType);
        };
        auto toString = [&] {
            if (a->type->kind == TypeKind::Char)
                a = Wrap(std::move(a), Conv::CharToStr, &kStringType);
            if (b->type->kind == TypeKind::Char)
                b = Wrap(std::move(b), Conv::CharToStr, &kStringType);
        };
        switch (k) {
        case Tok::Plus:
        case Tok::Minus:
        case Tok::Star:
            if (ints) {
                e->type = IntResult(ta, tb);
                e->op = k == Tok::Plus ? Op::AddI : k == Tok::Minus ? Op::SubI : Op::MulI;
            } else if (nums) {
                toDouble();
                e->type = &kDoubleType;
                e->op = k == Tok::Plus ? Op::AddD : k == Tok::Minus ? Op::SubD : Op::MulD;
            } else if (k == Tok::Plus && strs) {
                toString();
                e->type = &kStringType;
                e->op = Op::AddS;
            } else {
                FailAt(*e, mismatch());
            }
            break;
        case Tok::Slash:
            if (!nums)
                FailAt(*e, mismatch());
            toDouble();
            e->type = &kDoubleType;
            e->op = Op::DivD;
            break;
        case Tok::kDiv:
        case Tok::kMod:
        case Tok::kShl:
        case Tok::kShr:
            if (!ints)
                FailAt(*e, mismatch());
            e->type = IntResult(ta, tb);
            if (k == Tok::kDiv)
                e->op = Op::DivI;
            else if (k == Tok::kMod)
                e->op = Op::ModI;
            else if (e->type->kind == TypeKind::Int64 || (a->isConst && b->isConst))
                e->op = k == Tok::kShl ? Op::ShlI : Op::ShrI; // constants shift in 64 bits
            else
                e->op = k == Tok::kShl ? Op::Shl32 : Op::Shr32;
            break;
        case Tok::kAnd:
        case Tok::kOr:
        case Tok::kXor:
            if (bools) {
                if (k == Tok::kXor) {
                    e->op = Op::XorB;
                } else {
                    e->kind = k == Tok::kAnd ? ExprKind::AndThen : ExprKind::OrElse;
                }
            } else if (ints) {
                e->type = IntResult(ta, tb);
                e->op = k == Tok::kAnd ? Op::AndI : k == Tok::kOr ? Op::OrI : Op::XorI;
            } else {
                FailAt(*e, mismatch());
            }
            break;
        default: { // comparisons
            int rel = k == Tok::Eq ? 0 : k == Tok::Ne ? 1 : k == Tok::Lt ? 2 : k == Tok::Le ? 3 : k == Tok::Gt ? 4 : 5;
            auto pick = [rel](Op first) { return static_cast<Op>(static_cast<int>(first) + rel); };
            bool charPair = ta->kind == TypeKind::Char && tb->kind == TypeKind::Char;
            bool enumPair = ta->kind == TypeKind::Enum && tb->kind == TypeKind::Enum && ta->base == tb->base;
            bool ordPair = IsOrdinal(ta) && IsOrdinal(tb) && (ints || charPair || bools || enumPair);
            if (ordPair) {
                e->op = pick(Op::EqI);
            } else if (nums) {
                toDouble();
                e->op = pick(Op::EqD);
            } else if (strs) {
                toString();
                e->op = pick(Op::EqS);
            } else if (rel <= 1 && (ta->kind == TypeKind::Class || ta->kind == TypeKind::Nil) &&
                       (tb->kind == TypeKind::Class || tb->kind == TypeKind::Nil)) {
                e->op = rel == 0 ? Op::EqO : Op::NeO;
            } else if (rel <= 1 && (ta->kind == TypeKind::Proc || tb->kind == TypeKind::Proc) &&
                       (ta->kind == TypeKind::Nil || tb->kind == TypeKind::Nil || SameType(ta, tb))) {
                e->op = rel == 0 ? Op::EqI : Op::NeI; // the routines named, or nil
            } else {
                FailAt(*e, mismatch());
            }
        }
        }
        return Finish(std::move(e), std::move(a), std::move(b));
    }

    ExprP Factor()
    {
        NestGuard guard(*this);
        const Token& t = Peek();
        switch (t.kind) {
        case Tok::IntLit:
            Next();
            return MakeConst(t.ival >= INT32_MIN && t.ival <= INT32_MAX ? &kIntegerType : &kInt64Type,
                             Value::Int(t.ival), t.line, t.col);
        case Tok::RealLit:
            Next();
            return MakeConst(&kDoubleType, Value::Dbl(t.rval), t.line, t.col);
        case Tok::StrLit: {
            Next();
            if (t.text.size() == 1)
                return MakeConst(&kCharType, Value::Int(static_cast<unsigned char>(t.text[0])), t.line, t.col);
            return MakeConst(&kStringType, Value::Str(t.text), t.line, t.col);
        }
        case Tok::kNil:
            Next();
            return MakeConst(&kNilType, Value(), t.line, t.col);
        case Tok::LParen: {
            Next();
            ExprP e = Expression();
            Expect(Tok::RParen);
            return Postfix(std::move(e));
        }
        case Tok::kNot: {
            Next();
            ExprP a = Factor();
            return Unary(Tok::kNot, std::move(a), t);
        }
        case Tok::Minus:
        case Tok::Plus: {
            Next();
            ExprP a = Factor();
            if (!IsNumeric(a->type))
                FailAt(*a, "Zahl erwartet");
            return t.kind == Tok::Minus ? Unary(Tok::Minus, std::move(a), t) : std::move(a);
        }
        case Tok::LBrack: {
            Next();
            auto e = Node(ExprKind::ArrayCtor, &kVoidType, t.line, t.col);
            if (!Is(Tok::RBrack)) {
                do {
                    e->args.push_back(Expression());
                    if (e->args.back()->type->kind == TypeKind::Void)
                        FailAt(*e->args.back(), Mismatch(&kIntegerType, &kVoidType));
                    if (Accept(Tok::DotDot)) {
                        if (!IsOrdinal(e->args.back()->type))
                            FailAt(*e->args.back(), "Ordinaler Ausdruck erwartet");
                        e->args.push_back(Expression());
                    } else {
                        e->args.push_back(nullptr);
                    }
                } while (Accept(Tok::Comma));
            }
            Expect(Tok::RBrack);
            SetDepth(*e);
            return e;
        }
        case Tok::Ident: return Designator();
        case Tok::At: Next(); return AddressOf();
        case Tok::Caret: FailHere("Zeiger ('^') werden nicht unterstützt");
        default:
            FailHere("Ausdruck erwartet, aber " + Found() + " gefunden");
        }
    }

    // "(a, b)"; with the header of the routine called, each argument as a value of its parameter.
    std::vector<ExprP> Arguments(const Routine* callee = nullptr)
    {
        std::vector<ExprP> args;
        if (Accept(Tok::LParen)) {
            if (!Is(Tok::RParen)) {
                do {
                    std::size_t k = args.size();
                    args.push_back(ValueFor(callee && k < callee->params.size() ? callee->params[k].type : nullptr));
                } while (Accept(Tok::Comma));
            }
            Expect(Tok::RParen);
        }
        return args;
    }

    ExprP VarExpr(const Symbol& s, const Token& at)
    {
        ExprKind k = s.ref ? ExprKind::LocalRef : s.global ? ExprKind::Global : ExprKind::Local;
        int hops = s.global ? 0 : Level() - s.level;
        if (hops > 0)
            k = s.ref ? ExprKind::OuterRef : ExprKind::Outer;
        auto e = Node(k, s.type, at.line, at.col);
        e->slot = s.slot;
        e->id = hops;
        e->isVariable = !s.readOnly;
        return e;
    }

    ExprP Designator()
    {
        const Token& at = Peek();
        std::string name = Ident();
        if (const Symbol* w = WithMember(name))
            return Postfix(Select(VarExpr(*w, at), at));
        const Symbol* s = Lookup(name);
        ExprP e;
        if (s) {
            switch (s->kind) {
            case Symbol::Var:
                e = VarExpr(*s, at);
                break;
            case Symbol::Const:
                e = MakeConst(s->type, s->value, at.line, at.col);
                break;
            case Symbol::Routine_:
                e = CallRoutine(*s->routine, at);
                break;
            case Symbol::Host: {
                const Routine& decl = (*prog_.hosts)[static_cast<std::size_t>(s->host)].decl;
                e = CallRoutine(decl, at);
                e->kind = ExprKind::Host;
                e->id = s->host;
                break;
            }
            case Symbol::TypeName_:
                e = Cast(s->type, at);
                break;
            }
        } else if (name == "true" || name == "false") {
            e = MakeConst(&kBooleanType, Value::Int(name == "true"), at.line, at.col);
        } else if (name == "maxint") {
            e = MakeConst(&kIntegerType, Value::Int(INT32_MAX), at.line, at.col);
        } else if (name == "low" || name == "high") {
            e = LowHigh(name == "high", at);
        } else if (name == "sizeof") {
            e = SizeOf(at);
        } else if (name == "include" || name == "exclude") {
            e = IncludeExclude(name == "include", at);
        } else if (const TypeRegistry::Constant* c = LibraryTypes().FindConst(name)) {
            e = MakeConst(c->type, c->value, at.line, at.col);
        } else if (const ClassInfo* cls = FindClass(name)) {
            e = ClassUse(cls, at);
        } else if (const Type* t = PredefinedType(name)) {
            e = Cast(t, at);
        } else if (int id = FindBuiltin(name); id >= 0) {
            e = Node(ExprKind::Builtin, &kVoidType, at.line, at.col);
            e->id = id;
            e->args = Arguments();
            std::string error;
            if (!CheckBuiltin(id, e->args, e->type, error))
                FailAt(*e, "'" + at.text + "': " + error);
            SetDepth(*e);
        } else if (const char* refused = RefusedStatement(name)) {
            Fail(at.line, at.col, refused);
        } else {
            Fail(at.line, at.col, "Unbekannter Bezeichner '" + at.text + "'");
        }
        return Postfix(std::move(e));
    }

    // The argument of Low, High and SizeOf: a type when it names one, else an expression.
    const Type* TypeArgument(ExprP& expr)
    {
        Expect(Tok::LParen);
        const Type* t = nullptr;
        if (Is(Tok::Ident) && Peek(1).kind == Tok::RParen) {
            t = TypeByName(Peek().lower);
            if (t && t->kind == TypeKind::Class)
                t = nullptr;
            if (t)
                Next();
        }
        if (!t)
            expr = Expression();
        Expect(Tok::RParen);
        return t ? t : expr->type;
    }

    ExprP LowHigh(bool high, const Token& at)
    {
        ExprP arg;
        const Type* t = TypeArgument(arg);
        if (IsOrdinal(t))
            return MakeConst(t, Value::Int(high ? OrdHigh(t) : OrdLow(t)), at.line, at.col);
        if (t->kind == TypeKind::StaticArray) {
            int64_t v = high ? t->hi : t->lo;
            const Type* it = t->index ? t->index : v >= INT32_MIN && v <= INT32_MAX ? &kIntegerType : &kInt64Type;
            return MakeConst(it, Value::Int(v), at.line, at.col);
        }
        if (!arg)
            Fail(at.line, at.col, "'" + at.text + "': Ordinaltyp, Array oder String erwartet");
        auto e = Node(ExprKind::Builtin, &kVoidType, at.line, at.col);
        e->id = FindBuiltin(high ? "high" : "low");
        e->args.push_back(std::move(arg));
        std::string error;
        if (!CheckBuiltin(e->id, e->args, e->type, error))
            FailAt(*e, "'" + at.text + "': " + error);
        SetDepth(*e);
        return e;
    }

    ExprP SizeOf(const Token& at)
    {
        // The real types that are narrower or wider here than in the compiled language.
        static const std::unordered_map<std::string, int64_t> reals = {{"single", 4}, {"extended", 10}};
        if (Peek(1).kind == Tok::Ident && Peek(2).kind == Tok::RParen && !Lookup(Peek(1).lower))
            if (auto it = reals.find(Peek(1).lower); it != reals.end()) {
                Next();
                Next();
                Next();
                return MakeConst(&kIntegerType, Value::Int(it->second), at.line, at.col);
            }
        ExprP arg;
        const Type* t = TypeArgument(arg);
        if (t->kind == TypeKind::Void || t->kind == TypeKind::OpenArray || t->kind == TypeKind::ClassRef)
            Fail(at.line, at.col, "'SizeOf': Typ oder Variable erwartet");
        return MakeConst(&kIntegerType, Value::Int(SizeOfType(t)), at.line, at.col);
    }

    ExprP IncludeExclude(bool include, const Token& at)
    {
        auto e = Node(ExprKind::Intrinsic, &kVoidType, at.line, at.col);
        e->id = static_cast<int>(include ? Intrinsic::Include : Intrinsic::Exclude);
        e->args = Arguments();
        if (e->args.size() != 2)
            FailAt(*e, "'" + at.text + "': Falsche Anzahl von Parametern: 2 erwartet, " +
                           std::to_string(e->args.size()) + " angegeben");
        ExprP& set = e->args[0];
        if (set->type->kind != TypeKind::Set || !set->isVariable || set->kind == ExprKind::Method)
            FailAt(*set, "'" + at.text + "': Mengenvariable erwartet");
        ExprP& elem = e->args[1];
        const Type* et = set->type->elem;
        if (!IsOrdinal(elem->type) || !SameFamily(elem->type, et) || !Coerce(elem, HostType(et)))
            FailAt(*elem, Mismatch(et, elem->type));
        SetDepth(*e);
        return e;
    }

    ExprP CallRoutine(const Routine& r, const Token& at)
    {
        auto e = Node(ExprKind::Call, r.result, at.line, at.col);
        e->routine = &r;
        e->args = Arguments(&r);
        CheckArguments(*e, r, at.text);
        return e;
    }

    // A call through the procedural value fn, its arguments next.
    ExprP CallThrough(ExprP fn, bool withArguments)
    {
        const Routine& r = *fn->type->sig;
        auto e = Node(ExprKind::CallPtr, r.result, fn->line, fn->col);
        e->routine = &r;
        if (withArguments)
            e->args = Arguments(&r);
        CheckArguments(*e, r, TypeName(fn->type));
        e->a = std::move(fn);
        SetDepth(*e);
        return e;
    }

    // The arguments of a call of r checked against its parameters.
    void CheckArguments(Expr& e, const Routine& r, const std::string& name)
    {
        if (e.args.size() != r.params.size())
            FailAt(e, "Falsche Anzahl von Parametern für '" + name + "': " + std::to_string(r.params.size()) +
                          " erwartet, " + std::to_string(e.args.size()) + " angegeben");
        for (std::size_t i = 0; i < r.params.size(); ++i) {
            const Param& p = r.params[i];
            ExprP& arg = e.args[i];
            if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
                if (!arg->isVariable || arg->kind == ExprKind::StrIndex || arg->kind == ExprKind::Method)
                    FailAt(*arg, "Variable als Parameter '" + p.name + "' erwartet");
                if (!SameType(p.type, arg->type) && !(p.type->kind == TypeKind::OpenArray && Coerce(arg, p.type)))
                    FailAt(*arg, Mismatch(p.type, arg->type));
            } else if (p.mode == ParamMode::Const && LiesInPlace(*arg) &&
                       SameType(p.type, arg->type)) {
                // passed where it lies
            } else if (!Coerce(arg, p.type)) {
                FailAt(*arg, Mismatch(p.type, arg->type));
            }
        }
        SetDepth(e);
    }

    ExprP Cast(const Type* t, const Token& at)
    {
        if (!Is(Tok::LParen))
            Fail(at.line, at.col, "Typbezeichner '" + at.text + "' ist hier kein Ausdruck");
        std::vector<ExprP> args = Arguments();
        if (args.size() != 1)
            Fail(at.line, at.col, "Typumwandlung mit genau einem Argument erwartet");
        ExprP a = std::move(args[0]);
        if (t->kind == TypeKind::Class && (a->type->kind == TypeKind::Class || a->type->kind == TypeKind::Nil))
            return CastTo(t, std::move(a), at);
        if (IsOrdinal(t) && IsOrdinal(a->type)) {
            auto e = Node(ExprKind::Convert, t, at.line, at.col);
            e->conv = Conv::Wrap;
            e->isConst = a->isConst;
            e->a = std::move(a);
            SetDepth(*e);
            if (e->isConst)
                return MakeConst(t, Convert(Conv::Wrap, t, e->a->value), at.line, at.col);
            return e;
        }
        if (!Coerce(a, t))
            FailAt(*a, "Ungültige Typumwandlung von '" + TypeName(a->type) + "' nach '" + TypeName(t) + "'");
        return a;
    }

    ExprP ClassUse(const ClassInfo* cls, const Token& at)
    {
        if (Is(Tok::LParen))
            return Cast(ClassType(cls), at);
        if (!Is(Tok::Dot))
            Fail(at.line, at.col, "'.Create' erwartet");
        Next();
        const Token& m = Peek();
        std::string method = Ident();
        bool fmt = method == "createfmt" && cls->InheritsFrom(&kExceptionClass);
        if (method != "create" && !fmt)
            Fail(m.line, m.col, "Unbekannte Klassenmethode '" + m.text + "'");
        auto e = Node(ExprKind::Create, ClassType(cls), at.line, at.col);
        e->args = Arguments();
        if (fmt) { // CreateFmt(F, [...]) is Create(Format(F, [...]))
            auto text = Node(ExprKind::Builtin, &kVoidType, m.line, m.col);
            text->id = FindBuiltin("format");
            text->args = std::move(e->args);
            std::string error;
            if (!CheckBuiltin(text->id, text->args, text->type, error))
                FailAt(*text, "'" + m.text + "': " + error);
            SetDepth(*text);
            e->args.clear();
            e->args.push_back(std::move(text));
        }
        std::string error;
        if (!CheckCreate(cls, e->args, error))
            FailAt(*e, error);
        SetDepth(*e);
        return e;
    }

    ExprP Postfix(ExprP e)
    {
        for (;;) {
            if (Is(Tok::LBrack)) {
                const Token& at = Next();
                std::vector<ExprP> idx;
                do
                    idx.push_back(Expression());
                while (Accept(Tok::Comma));
                Expect(Tok::RBrack);
                for (auto& i : idx)
                    e = Index(std::move(e), std::move(i), at);
            } else if (Is(Tok::Dot)) {
                Next();
                const Token& m = Peek();
                Ident();
                e = Select(std::move(e), m);
            } else if (Is(Tok::LParen) && e->type->kind == TypeKind::Proc) {
                e = CallThrough(std::move(e), true);
            } else if (Is(Tok::Caret)) {
                FailHere("Zeiger ('^') werden nicht unterstützt");
            } else {
                return e;
            }
        }
    }

    // The field or member m (its name read already) of the record or object e, with the
    // arguments that follow it.
    ExprP Select(ExprP e, const Token& m)
    {
        if (e->type->kind == TypeKind::Record) {
            int k = FindField(e->type, m.lower);
            if (k < 0)
                Fail(m.line, m.col, "Unbekanntes Feld '" + m.text + "' in " + TypeName(e->type));
            auto f = Node(ExprKind::Field, e->type->fields[static_cast<std::size_t>(k)].type, m.line, m.col);
            f->slot = k;
            f->isVariable = e->isVariable;
            f->a = std::move(e);
            SetDepth(*f);
            return f;
        }
        if (e->type->kind != TypeKind::Class)
            Fail(m.line, m.col, "Objekt vor '.' erwartet");
        int id = FindMember(e->type->cls, m.lower);
        if (id < 0)
            Fail(m.line, m.col, "Unbekannter Bezeichner '" + m.text + "' in " + e->type->cls->name);
        std::vector<ExprP> args;
        if (Is(Tok::LBrack)) {
            Next();
            args.push_back(Expression());
            Expect(Tok::RBrack);
        } else {
            args = Arguments();
        }
        return Member(std::move(e), id, std::move(args), m);
    }

    ExprP Member(ExprP obj, int id, std::vector<ExprP> args, const Token& at)
    {
        auto e = Node(ExprKind::Method, &kVoidType, at.line, at.col);
        e->id = id;
        e->args = std::move(args);
        bool settable = false;
        const Type* valueType = nullptr;
        std::string error;
        if (!CheckMember(id, e->args, e->type, settable, valueType, error))
            FailAt(*e, "'" + at.text + "': " + error);
        e->isVariable = settable;
        e->value.i = e->type->kind == TypeKind::Void || !settable ? 1 : 0;
        if (settable) // the type an assignment takes, carried by a placeholder
            e->b = Node(ExprKind::Const, valueType, at.line, at.col);
        e->a = std::move(obj);
        SetDepth(*e);
        return e;
    }

    ExprP Index(ExprP base, ExprP idx, const Token& at)
    {
        const Type* bt = base->type;
        if (bt->kind == TypeKind::Class) {
            int id = DefaultMember(bt->cls);
            if (id < 0)
                Fail(at.line, at.col, "Objekt hat keine Standardeigenschaft");
            std::vector<ExprP> args;
            args.push_back(std::move(idx));
            return Member(std::move(base), id, std::move(args), at);
        }
        if (bt->kind == TypeKind::StaticArray && bt->index) {
            if (!IsOrdinal(idx->type) || !SameFamily(idx->type, bt->index))
                FailAt(*idx, Mismatch(bt->index, idx->type));
        } else if (!IsInteger(idx->type) && !(IsOrdinal(idx->type) && bt->kind == TypeKind::StaticArray)) {
            FailAt(*idx, "Ganzzahliger Index erwartet");
        }
        if (bt->kind == TypeKind::StaticArray && idx->kind == ExprKind::Const &&
            (idx->value.i < bt->lo || idx->value.i > bt->hi))
            FailAt(*idx, "Index " + OrdText(idx->type, idx->value.i) + " außerhalb der Grenzen des Arrays (" +
                             OrdText(idx->type, bt->lo) + ".." + OrdText(idx->type, bt->hi) + ")");
        ExprP e;
        if (IsArray(bt)) {
            e = Node(ExprKind::Index, bt->elem, at.line, at.col);
            e->isVariable = base->isVariable;
        } else if (bt->kind == TypeKind::String) {
            e = Node(ExprKind::StrIndex, &kCharType, at.line, at.col);
            e->isVariable = base->isVariable;
        } else {
            Fail(at.line, at.col, "Array oder String vor '[' erwartet");
        }
        e->a = std::move(base);
        e->b = std::move(idx);
        SetDepth(*e);
        return e;
    }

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

} // namespace

bool SameHeader(const Routine& a, const Routine& b)
{
    if (a.params.size() != b.params.size() || !SameType(a.result, b.result))
        return false;
    for (std::size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].mode != b.params[i].mode || !SameType(a.params[i].type, b.params[i].type))
            return false;
    return true;
}

bool SameType(const Type* a, const Type* b)
{
    if (a == b)
        return true;
    if (a->kind != b->kind)
        return false;
    switch (a->kind) {
    case TypeKind::Integer:
        return a->bits == b->bits && a->isUnsigned == b->isUnsigned;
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
    case TypeKind::Set:
        return !a->elem || !b->elem || SameFamily(a->elem, b->elem);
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
    ExprP c = CtorAs(ExprKind::SetCtor, *e, t);
    c->isConst = true;
    for (ExprP& x : e->args) {
        if (!x)
            continue;
        if (!t->elem || !IsOrdinal(x->type) || !SameFamily(x->type, t->elem) || !Coerce(x, HostType(t->elem)))
            return false;
        if (x->kind == ExprKind::Const && (x->value.i < 0 || x->value.i > 255))
            throw CompileError{x->line, x->col, "Mengenelement " + OrdText(x->type, x->value.i) +
                                                    " außerhalb des Bereichs 0..255"};
        c->isConst = c->isConst && x->kind == ExprKind::Const;
    }
    c->args = std::move(e->args);
    if (c->isConst) {
        Value v;
        v.s.assign(32, '\0');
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
        const Type* got = x->type;
        if (!Coerce(x, t->elem))
            throw CompileError{x->line, x->col, TypeMismatch(t->elem, got)};
        c->args.push_back(std::move(x));
    }
    e = std::move(c);
    return true;
}
} // namespace

bool Coerce(ExprP& e, const Type* t)
{
    const Type* s = e->type;
    if (e->kind == ExprKind::ArrayCtor)
        return (t->kind == TypeKind::Set && CtorToSet(e, t)) || (t->kind == TypeKind::OpenArray && CtorToArray(e, t));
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
    Parser p(tokens, prog);
    try {
        p.ProgramText();
    } catch (const ParseError& e) {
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
    error = errors.front();
    return false;
}

bool ParseRoutineDeclaration(std::string_view decl, Routine& r, Diagnostic& error)
{
    std::vector<Token> tokens;
    if (!Tokenize(decl, tokens, error))
        return false;
    try {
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
