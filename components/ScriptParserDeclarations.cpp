// Parsing declarations: variables, constants and types, and routines with their headers and bodies.
#include "components/ScriptParserParts.h"
#include "components/ScriptLibrary.h"
#include <cstdint>

namespace script::parsing {

// Reads sections in any order and number until a token opens none of them. The caller then expects
// "begin", so an unknown word is reported there. RoutineBody calls this again for local
// declarations, which is how routines nest.
void Parser::Declarations()
{
    for (;;) {
        if (Accept(Tok::kVar)) {
            // Each declaration is guarded by itself, so that an error in one does not take the
            // rest of the section with it. A section needs at least one declaration and lasts as
            // long as an identifier follows.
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
            // Recorded rather than thrown, so that the names still get declared and their uses
            // don't bring up further errors.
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

// The names are collected first because their type follows them. They are declared after it has
// been read, so a variable is not yet visible in its own type.
void Parser::VarDecl()
{
    std::vector<Token> names;
    do
        names.push_back(IdentToken());
    while (Accept(Tok::Comma));
    Expect(Tok::Colon);
    const Type* t = GuardedType();
    if (Is(Tok::Eq)) {
        // Checked before the value is read: "a, b: Integer = 1" is refused at the "=".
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

// Hands back the whole token: callers look names up by lower, show text in messages and report at
// its position.
Token Parser::IdentToken()
{
    if (!Is(Tok::Ident))
        FailHere("Bezeichner erwartet, aber " + Found() + " gefunden");
    return Next();
}

// Serves variables with a value and typed constants alike. The value is read before the name is
// declared, so it cannot refer to itself.
void Parser::InitializedVar(const Token& name, const Type* t)
{
    Value v = ConstValue(t);
    Symbol s;
    s.type = t;
    s.slot = NewSlot(t);
    s.global = !InRoutine();
    // The value is kept with the routine that owns the slot, or with the main program for a
    // global.
    Routine& r = InRoutine() ? *CurRoutine() : prog_.main;
    r.initial.emplace_back(s.slot, std::move(v));
    Declare(name, name.lower, s);
}

// Reads a constant for t, calling itself for the parts of arrays and records. "((1, 2), (3, 4))"
// for a 2 by 2 array makes one call for the whole, one for each row and one for each number.
Value Parser::ConstValue(const Type* t)
{
    // The parenthesis opens a list only for an array or record; for any other type, "(1 + 2) * 3"
    // is an ordinary expression.
    if (IsValueAggregate(t) && Is(Tok::LParen)) {
        NestGuard guard(*this);
        Next();
        // The default value already has all its items, so the code below only replaces them.
        Value v = DefaultValue(t);
        if (t->kind == TypeKind::StaticArray) {
            // The number of items is fixed by the type: array[1..3] takes exactly three values,
            // and a missing one fails at the comma, an extra one at the closing parenthesis.
            for (std::size_t i = 0; i < v.arr->items.size(); ++i) {
                if (i > 0)
                    Expect(Tok::Comma);
                v.arr->items[i] = ConstValue(t->elem);
            }
        } else {
            // Fields are found by name, so they may come in any order, and those left out keep
            // their default. "()" and a semicolon after the last field are accepted.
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
    // Coerce folds the conversion of a constant, so an integer 5 for a Double passes the Const
    // test that follows. The test has to come after it, since a constant set is a constructor
    // until then.
    if (!Coerce(e, t))
        FailAt(*e, Mismatch(t, e->type));
    if (e->kind != ExprKind::Const)
        FailAt(*e, "Konstanter Ausdruck erwartet");
    return std::move(e->value);
}

void Parser::ConstDecl()
{
    Token name = IdentToken();
    // With a type, the constant gets a slot and an initial value like a variable; without one, it
    // is a Const symbol that carries its value and takes no slot.
    if (Accept(Tok::Colon)) {
        const Type* t = TypeSpec();
        Expect(Tok::Eq);
        InitializedVar(name, t);
    } else {
        Expect(Tok::Eq);
        ExprP e = Expression();
        // A constructor takes its type from where it is used, and here nothing gives one, so it is
        // inferred from the elements. The result of Coerce can be ignored: if it fails, e is still
        // a constructor and the next test refuses it.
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

void Parser::TypeDecl()
{
    Token name = IdentToken();
    Expect(Tok::Eq);
    Symbol s;
    s.kind = Symbol::TypeName_;
    s.type = TypeSpec();
    if (s.type->name.empty()) // a type this declaration made: it goes by the name in messages
        const_cast<Type*>(s.type)->name = name.text;
    // Comes after TypeSpec, so the name is unknown inside its own type. SameType and ElementCount
    // recurse through types and rely on there being no cycles.
    Declare(name, name.lower, s);
    Expect(Tok::Semi);
}

// Gives the ordinal value whatever the type: a character's code, or an enumeration value's
// position.
int64_t Parser::ConstInt()
{
    ExprP e = Expression();
    if (e->kind != ExprKind::Const || !IsOrdinal(e->type))
        FailAt(*e, "Konstante Ordinalzahl erwartet");
    return e->value.i;
}

const Type* Parser::TypeByName(const std::string& n) const
{
    // A declared name hides a predefined one even when it is no type: with a variable called
    // "word", that name gives null here.
    if (const Symbol* s = Lookup(n))
        return s->kind == Symbol::TypeName_ ? s->type : nullptr;
    return PredefinedType(n);
}

// Tries the forms that a keyword or sign announces first, then type names, and takes what is left
// for a subrange. openArray is set for parameters and turns the outermost "array of" into an open
// array. It is not passed on, so in "array of array of Byte" the inner one is a dynamic array.
const Type* Parser::TypeSpec(bool openArray)
{
    if (Is(Tok::kFunction) || Is(Tok::kProcedure))
        return ProcType();
    if (Is(Tok::Caret))
        FailHere("Zeigertypen ('^') werden nicht unterstützt");
    // These words are not keywords. A script that has declared one of them itself gets its own
    // meaning.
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
    // "packed" is skipped only before a record or array; elsewhere it stays an ordinary name.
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
            // Works from the last dimension to the first, each array becoming the element of the
            // next: "array[1..2, 1..3] of Byte" ends as two elements of array[1..3] of Byte.
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                // Every element is a value of its own: keep a static array within what an
                // allocation may take.
                int64_t lo = OrdLow(*it), hi = OrdHigh(*it);
                // Unsigned arithmetic, because hi - lo can overflow int64_t. The full Int64 range
                // has 2^64 values and wraps to 0, which the test below therefore refuses.
                uint64_t count = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
                uint64_t elemCount = IsValueAggregate(elem) ? ElementCount(elem) : 1;
                // Dividing the limit instead of multiplying the counts keeps the test itself from
                // overflowing. If a single element is already over the limit, the quotient is 0
                // and any count is refused.
                if (count == 0 || count > (uint64_t{1} << 31) / sizeof(Value) / elemCount)
                    FailHere("Array zu groß");
                // Types refer to each other by address, so prog_.types must keep its elements in
                // place as it grows.
                Type& t = prog_.types.emplace_back();
                t.kind = TypeKind::StaticArray;
                t.lo = lo;
                t.hi = hi;
                // Set only for a character, Boolean or enumeration index; null stands for an
                // integer one.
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
        // Matches the 256 bits of a set value: "set of Byte" fits, "set of -1..5" does not.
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
        // A name followed by ".." is the lower bound of a subrange, not a type.
        if (const Type* t = TypeByName(at.lower); t && Peek(1).kind != Tok::DotDot) {
            Next();
            if (t->kind == TypeKind::String && Is(Tok::LBrack))
                FailHere("Kurze Zeichenketten ('string[N]') werden nicht unterstützt; 'String' hat jede Länge");
            return t;
        }
        // A name that could not begin a constant expression either is reported as an unknown type.
        // Without this test Subrange would read it and complain about an expression.
        if (!Lookup(at.lower) && !LibraryTypes().FindConst(at.lower) && at.lower != "true" &&
            at.lower != "false" && FindBuiltin(at.lower) < 0 && at.lower != "maxint")
            Fail(at.line, at.col, "Unbekannter Typ '" + at.text + "'");
    }
    return Subrange();
}

// The values are declared in the scope around the type, not inside it, so "Red" is used without a
// prefix and clashes with another "Red" there.
const Type* Parser::EnumType()
{
    Expect(Tok::LParen);
    Type& t = prog_.types.emplace_back();
    t.kind = TypeKind::Enum;
    // An enumeration is its own base, and its subranges copy that pointer. SameFamily, SameType
    // and OrdText all rely on it.
    t.base = &t;
    do {
        Token n = IdentToken();
        Symbol s;
        s.kind = Symbol::Const;
        s.type = &t;
        // The value is the number of names so far, so the name must be added after it is taken:
        // (Red, Green) gives 0 and 1.
        s.value = Value::Int(static_cast<int64_t>(t.names.size()));
        Declare(n, n.lower, s);
        t.names.push_back(n.text);
    } while (Accept(Tok::Comma));
    Expect(Tok::RParen);
    t.hi = static_cast<int64_t>(t.names.size()) - 1;
    return &t;
}

const Type* Parser::Subrange()
{
    const Token& at = Peek();
    // A simple expression ends before a comparison, which leaves the "=" in "x: 1..5 = 3" to the
    // declaration.
    ExprP lo = SimpleExpression();
    Expect(Tok::DotDot);
    ExprP hi = SimpleExpression();
    for (const ExprP* e : {&lo, &hi})
        if ((*e)->kind != ExprKind::Const || !IsOrdinal((*e)->type))
            FailAt(**e, "Konstante Ordinalzahl erwartet");
    if (!SameFamily(lo->type, hi->type))
        FailAt(*hi, Mismatch(lo->type, hi->type));
    // Equal bounds are allowed and make a range of one value.
    if (hi->value.i < lo->value.i)
        Fail(at.line, at.col, "Obere Grenze kleiner als untere Grenze");
    Type& t = prog_.types.emplace_back();
    // Int64 bounds start as Integer, so that the loop below can choose a width; the other kinds
    // keep their own.
    t.kind = lo->type->kind == TypeKind::Int64 ? TypeKind::Integer : lo->type->kind;
    t.subrange = true;
    t.lo = lo->value.i;
    t.hi = hi->value.i;
    t.base = lo->type->kind == TypeKind::Enum ? lo->type->base : nullptr;
    if (IsInteger(lo->type)) {
        // Stored in the width the compiled language gives it, so that run-time values wrap alike.
        t.isUnsigned = t.lo >= 0;
        t.bits = 64;
        // Takes the smallest width that holds both bounds. 0..200 is unsigned and fits 8 bits;
        // -1..200 is signed, misses the 8-bit top of 127 and gets 16.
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
        // Bounds that 32 bits cannot hold, such as 0..5000000000, make a plain Int64, which is
        // signed even if the lower bound is not negative.
        if (t.bits == 64) {
            t.kind = TypeKind::Int64;
            t.isUnsigned = false;
        }
    }
    return &t;
}

const Type* Parser::RecordType()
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
            // Fields are added one at a time, so a name repeated within one list, as in "a, a:
            // Byte", is found as well.
            if (FindField(&t, n.lower) >= 0)
                Fail(n.line, n.col, "Feld '" + n.text + "' doppelt deklariert");
            t.fields.push_back({n.lower, n.text, ft});
        }
        // The semicolon after the last field may be left out.
        if (!Accept(Tok::Semi))
            break;
    }
    // Measured once all fields are known, since each may be small enough and the whole still too
    // large.
    if (ElementCount(&t) > (uint64_t{1} << 31) / sizeof(Value))
        FailHere("Record zu groß");
    Expect(Tok::kEnd);
    return &t;
}

// Counts the values that t takes up, nested ones included. A record counts itself and its fields,
// so ten records of two integers make 10 * 3 = 30. The sum hi - lo + 1 relies on TypeSpec having
// refused oversized arrays. A dynamic array counts as one, whatever its length.
uint64_t Parser::ElementCount(const Type* t)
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

void Parser::RoutineHeader(Routine& r)
{
    bool isFunction = Is(Tok::kFunction);
    Next();
    // Taken before Ident moves on, so that errors about the routine point at its name.
    const Token& nameTok = Peek();
    r.name = Ident();
    r.line = nameTok.line;
    r.col = nameTok.col;
    Signature(r, isFunction);
    Expect(Tok::Semi);
}

// Shared by routine headers and procedural types, which is why the closing semicolon is left to
// the caller. Empty parentheses mean the same as none.
void Parser::Signature(Routine& r, bool isFunction)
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
                // Const makes RoutineBody treat it as a read-only reference, so the body cannot
                // assign to it.
                if (t->kind == TypeKind::OpenArray && mode == ParamMode::Value)
                    mode = ParamMode::Const; // an open array is read where it lies
                for (auto& n : names)
                    r.params.push_back({n, t, mode});
            } while (Accept(Tok::Semi));
        }
        Expect(Tok::RParen);
    }
    // A procedure has kVoidType rather than null, so SameHeader and RoutineBody can look at result
    // without a test.
    r.result = &kVoidType;
    if (isFunction) {
        Expect(Tok::Colon);
        r.result = GuardedType();
    }
}

const Type* Parser::ProcType()
{
    bool isFunction = Is(Tok::kFunction);
    Next();
    // The type keeps a pointer to this header, so it has to live in the program and not on the
    // stack.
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

// Makes one type for each routine and hands the same one out again, so that repeated uses don't
// add to prog_.types. The type's signature is the routine itself.
const Type* Parser::ProcTypeOf(const Routine& r)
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

ExprP Parser::RoutineRef(const Symbol& s, const Token& at)
{
    // A routine's level is one above that of the scope declaring it, so anything over 1 was
    // declared inside another routine.
    if (s.routine->level > 1)
        Fail(at.line, at.col, "Lokale Routinen wie '" + at.text + "' können nicht als Wert verwendet werden");
    // The result is a Const node, so a routine can also be the initial value of a procedural
    // variable.
    return MakeConst(ProcTypeOf(*s.routine), RoutineValue(s.routine), at.line, at.col);
}

// Takes "@" before a routine of the script and nothing else. The cases after it differ only in
// their message, and each of them throws, so the function needs no return at its end.
ExprP Parser::AddressOf()
{
    const Token& name = Peek();
    // Inside a "with", a member of that name hides the routine, just as it does without "@".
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

// Where a procedural type is wanted, a bare routine name means the routine and not a call of it.
// If its header differs from want, the name is read as an ordinary expression, so a function that
// returns such a routine is still called. want may be null.
ExprP Parser::ValueFor(const Type* want)
{
    if (want && want->kind == TypeKind::Proc && Is(Tok::Ident) && Peek(1).kind != Tok::LParen &&
        Peek(1).kind != Tok::Dot && Peek(1).kind != Tok::LBrack && !WithMember(Peek().lower))
        if (const Symbol* s = Lookup(Peek().lower);
            s && s->kind == Symbol::Routine_ && SameType(ProcTypeOf(*s->routine), want))
            return RoutineRef(*s, Next());
    return Expression();
}

void Parser::RoutineDecl()
{
    auto r = std::make_unique<Routine>();
    RoutineHeader(*r);
    r->level = Level() + 1;
    // Taken now because r is empty once it has been moved into the program.
    Routine* target = r.get();
    auto& scope = Scope();
    auto it = scope.find(r->name);
    if (it != scope.end()) {
        // The body of a forward declaration must repeat its header.
        Routine* prev = it->second.kind == Symbol::Routine_ ? it->second.routine : nullptr;
        if (!prev || prev->defined || !SameHeader(*prev, *r))
            Fail(r->line, r->col, "Bezeichner '" + r->name + "' doppelt deklariert");
        // The body goes into the routine first declared, since calls parsed in between already
        // point to it. The new object served only for comparing headers and is dropped.
        target = prev;
    } else {
        Symbol s;
        s.kind = Symbol::Routine_;
        s.routine = r.get();
        s.level = Level();
        // Declared before the body is parsed, so that the routine can call itself.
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

// Slots are given out in a fixed order: the parameters as declared, then the result, then the
// locals that Declarations finds. The scope must be entered first, as Scope and Level refer to the
// innermost one.
void Parser::RoutineBody(Routine& r)
{
    NestGuard guard(*this);
    struct Enter { // the routine's scope, left however its parse ends
        explicit Enter(Parser& p, Routine& r) : p_(p) { p_.scopes_.push_back({&r, {}}); }
        // A destructor does this so that a parse error thrown from the body also leaves the scope;
        // otherwise what follows would be declared inside the broken routine.
        ~Enter() { p_.scopes_.pop_back(); }
        Parser& p_;
    } enter(*this, r);
    auto& locals = Scope();
    r.slotTypes.clear();
    for (const Param& p : r.params) {
        Symbol s;
        s.type = p.type;
        s.slot = NewSlot(p.type);
        // Var, const and out parameters are all references; only a const one is read-only too.
        s.ref = p.mode != ParamMode::Value;
        s.readOnly = p.mode == ParamMode::Const;
        s.level = Level();
        if (locals.count(p.name))
            Fail(r.line, r.col, "Parameter '" + p.name + "' doppelt deklariert");
        locals[p.name] = s;
    }
    // "result" is entered before the local declarations are read. A procedure gets neither the
    // name nor a slot for it.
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

} // namespace script::parsing
