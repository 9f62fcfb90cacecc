// Parsing and checking expressions: operators and constant folding, factors, designators, calls, casts.
#include "components/ScriptParserParts.h"
#include "components/ScriptLibrary.h"
#include "components/ScriptRuntime.h"
#include <algorithm>
#include <cstdint>

namespace script::parsing {

namespace {

// Peels decimal digits off from the right and inserts them at the front. The do-while runs once
// even for zero, so 0 prints as "0" and not as an empty string.
std::string Int128Text(__int128 v)
{
    bool neg = v < 0;
    // Negating in the unsigned type is well defined for the most negative value as well, where a
    // plain -v would overflow.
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
    // A comparison of two integers has a Boolean result and leaves here, since its outcome cannot
    // go out of range.
    if (!IsInteger(e.type) || !e.a)
        return;
    // Widening both 64-bit operands first keeps the exact result within 128 bits; the largest
    // product, the square of -2^63, is 2^126. So 9223372036854775807 + 1 is computed as
    // 9223372036854775808 and then rejected by the range check at the end.
    __int128 a = e.a->value.i, b = e.b ? e.b->value.i : 0, exact = 0;
    switch (e.op) {
    case Op::NegI: exact = -a; break;
    case Op::AddI: exact = a + b; break;
    case Op::SubI: exact = a - b; break;
    case Op::MulI: exact = a * b; break;
    case Op::DivI:
        // A zero divisor has no exact value to check, and dividing here would be undefined. Finish
        // goes on to evaluate the operator itself and reports a Fault from it. The smallest Int64
        // div -1 does get through to the range check, as 2^63.
        if (b == 0)
            return;
        exact = a / b;
        break;
    // For shifts the width alone is checked, and the range check below is skipped, so bits pushed
    // out of the 64-bit result raise no error here.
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

} // namespace

std::string Parser::Mismatch(const Type* want, const Type* got)
{
    // A call to a procedure has type Void, so using it as an operand or argument ends up here and
    // gets a message about the missing value instead of a type name.
    if (got->kind == TypeKind::Void)
        return "Ausdruck erwartet: die Prozedur liefert keinen Wert";
    return "Typen nicht kompatibel: '" + TypeName(want) + "' erwartet, aber '" + TypeName(got) + "' gefunden";
}

// Sets kind, type and position; the caller attaches the children and then calls SetDepth, which
// reads their depths.
ExprP Parser::Node(ExprKind k, const Type* t, int line, int col)
{
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->type = t;
    e->line = line;
    e->col = col;
    return e;
}

// Depth is one more than that of the deepest direct child. It does not recurse, so children must
// be finished first, and it has to run again when a child is attached later, as CallThrough does.
// An expression like a+b+c+d is built in a loop, adding a tree level per operator without deeper
// parser recursion, which is why the limit is enforced on the tree as well.
void Parser::SetDepth(Expr& e)
{
    int d = 0;
    if (e.a)
        d = std::max(d, e.a->depth);
    if (e.b)
        d = std::max(d, e.b->depth);
    // Set and array constructors store null entries among their arguments, so these must be
    // skipped.
    for (auto& x : e.args)
        if (x)
            d = std::max(d, x->depth);
    e.depth = d + 1;
    if (e.depth > kMaxExprDepth)
        FailAt(e, "Ausdruck zu tief verschachtelt");
}

// Lowest precedence level: comparisons, 'in' and 'is' over SimpleExpression, grouped from the
// left. Thus a = b = c means (a = b) = c, which type checks when c is Boolean.
ExprP Parser::Expression()
{
    NestGuard guard(*this);
    ExprP left = SimpleExpression();
    for (;;) {
        Tok k = Peek().kind;
        if (k != Tok::Eq && k != Tok::Ne && k != Tok::Lt && k != Tok::Le && k != Tok::Gt && k != Tok::Ge &&
            k != Tok::kIn && k != Tok::kIs)
            return left;
        // The token reference is used after further tokens have been read, to give the node the
        // operator's position, so token storage must not move while parsing.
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

// Handles both 'is' and 'as'. The right side must be a class name, not an expression, so it is
// looked up while still unread and consumed once it has proved to be a class.
ExprP Parser::ClassTest(ExprP obj, const Token& at, bool as)
{
    if (obj->type->kind != TypeKind::Class)
        FailAt(*obj, "Objekt vor '" + at.text + "' erwartet");
    const Token& name = Peek();
    const Type* t = Is(Tok::Ident) ? TypeByName(name.lower) : nullptr;
    if (!t || t->kind != TypeKind::Class)
        FailHere("Klasse erwartet, aber " + Found() + " gefunden");
    Next();
    const ClassInfo* from = obj->type->cls;
    // Either class may be the ancestor, which admits casts up and down the hierarchy. Two siblings
    // under a common parent are rejected at compile time, since no object can be both.
    if (!from->InheritsFrom(t->cls) && !t->cls->InheritsFrom(from))
        Fail(name.line, name.col, "Die Klassen '" + from->name + "' und '" + t->cls->name + "' sind nicht verwandt");
    if (as)
        return CastTo(t, std::move(obj), at);
    auto e = Node(ExprKind::IsClass, &kBooleanType, at.line, at.col);
    // The class to test against travels as the type of a constant node; that node's value is not
    // set.
    e->b = Node(ExprKind::Const, t, name.line, name.col);
    e->a = std::move(obj);
    SetDepth(*e);
    return e;
}

// Common end of 'obj as T' and 'T(obj)', so both forms yield the same AsClass node. Checks on the
// operand are the caller's job.
ExprP Parser::CastTo(const Type* t, ExprP obj, const Token& at)
{
    auto e = Node(ExprKind::AsClass, t, at.line, at.col);
    e->a = std::move(obj);
    SetDepth(*e);
    return e;
}

// Builds one of two nodes: a constructor written in place keeps its list of ranges, while a real
// set value becomes a Binary node with Op::InS, which Finish can fold.
ExprP Parser::InSet(ExprP left, const Token& at)
{
    if (!IsOrdinal(left->type))
        FailAt(*left, "Ordinaler Ausdruck vor 'in' erwartet");
    ExprP set = SimpleExpression();
    // The constructor's arguments lie in pairs of low and high, with null for a missing high. They
    // are converted to the host type of the left operand, so both sides are compared in one type.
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
    // A set type without an element type belongs to the empty set and matches a left operand of
    // any ordinal type.
    if (set->type->elem && !SameFamily(left->type, set->type->elem))
        FailAt(*left, Mismatch(set->type->elem, left->type));
    auto e = Node(ExprKind::Binary, &kBooleanType, at.line, at.col);
    e->op = Op::InS;
    return Finish(std::move(e), std::move(left), std::move(set));
}

// Adding level: a sign, then terms joined by +, -, 'or' and 'xor' from the left.
ExprP Parser::SimpleExpression()
{
    ExprP left;
    const Token& first = Peek();
    // A leading sign covers the entire first term, not just its first factor: -8 shr 1 is -(8 shr
    // 1) = -4. A sign further inside a term is taken by Factor and binds to that factor alone.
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

// Multiplying level, grouped from the left. 'as' belongs here too, but its right side is a class
// name, so ClassTest reads it instead of Factor.
ExprP Parser::Term()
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

// Checks the operand, picks the operator by its type and folds constants at once, so a negated
// literal leaves a plain constant in the tree. A token other than Minus is treated as 'not'.
ExprP Parser::Unary(Tok k, ExprP a, const Token& at)
{
    auto e = Node(ExprKind::Unary, a->type, at.line, at.col);
    if (k == Tok::Minus) {
        if (a->type->kind == TypeKind::Double)
            e->op = Op::NegD;
        else if (IsInteger(a->type))
            e->op = Op::NegI;
        else
            FailAt(*a, "Zahl erwartet");
        // Negation can leave the range of a narrower integer type, so an operand of Integer kind
        // gives plain Integer. 'not' keeps the operand's type.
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
    // The range check must come before the evaluation, because the 64-bit result no longer shows
    // that the exact value did not fit.
    if (e->isConst) {
        CheckFoldedInteger(*e);
        return MakeConst(e->type, UnaryOp(e->op, e->a->value), e->line, e->col);
    }
    return e;
}

// Int64 on either side makes the result Int64; other integer pairs give plain Integer, however
// narrow the operands are.
const Type* Parser::IntResult(const Type* a, const Type* b)
{
    return (a->kind == TypeKind::Int64 || b->kind == TypeKind::Int64) ? &kInt64Type : &kIntegerType;
}

// A constructor carries type Void until it is coerced, so it has to be recognised by its node
// kind.
bool Parser::IsSetOperand(const Expr& e) { return e.type->kind == TypeKind::Set || e.kind == ExprKind::ArrayCtor; }

// Gives a bracketed list a set type judged by its first element alone; the remaining elements are
// checked when the constructor is coerced to that type. An empty list gets one shared type without
// an element type.
const Type* Parser::InferSetType(const Expr& ctor)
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
    // One set type is created per element type and reused, so [1] and [2, 3] share the same Type
    // object. The map stores its address, so growing prog_.types must not move existing entries.
    const Type*& set = inferredSets_[elem];
    if (!set) {
        Type& t = prog_.types.emplace_back();
        t.kind = TypeKind::Set;
        t.elem = elem;
        set = &t;
    }
    return set;
}

ExprP Parser::SetBinary(Tok k, ExprP a, ExprP b, const Token& at)
{
    // Picks the type both operands are brought to: a set with a known element type on the left
    // wins, then a set on the right, then what a non-empty left constructor suggests, and finally
    // the right constructor. So s + [1] uses the type of s, and [] + [1] takes its type from [1].
    const Type* t = a->type->kind == TypeKind::Set && a->type->elem ? a->type
                    : b->type->kind == TypeKind::Set                 ? b->type
                    : a->kind == ExprKind::ArrayCtor && !a->args.empty() ? InferSetType(*a)
                                                                         : InferSetType(*b);
    for (ExprP* x : {&a, &b}) {
        // Taken before Coerce, as the message needs the operand's own set type and a constructor's
        // node type is still Void.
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
    // Union, difference and intersection yield a set, replacing the Boolean that suits the
    // comparisons. If the left operand is an empty set without an element type, the right one
    // supplies it.
    if (k == Tok::Plus || k == Tok::Minus || k == Tok::Star)
        e->type = a->type->elem ? a->type : b->type;
    return Finish(std::move(e), std::move(a), std::move(b));
}

// Attaches the operands and folds the node when both are constant, in which case a new constant
// replaces it. Callers must have set op and type already, since folding reads both.
ExprP Parser::Finish(ExprP e, ExprP a, ExprP b)
{
    // Binary turns Boolean 'and' and 'or' into AndThen and OrElse without setting an op, so they
    // must be kept out of BinaryOp by this test on the kind.
    e->isConst = a->isConst && b->isConst && e->kind == ExprKind::Binary;
    e->a = std::move(a);
    e->b = std::move(b);
    SetDepth(*e);
    if (e->isConst) {
        CheckFoldedInteger(*e);
        try {
            Value v = BinaryOp(e->op, e->a->value, e->b->value);
            // Constant shifts run in 64 bits while their type may still be Integer. 1 shl 40 gives
            // 1099511627776 and is retyped to Int64, whereas 1 shl 4 = 16 stays as it was.
            if ((e->op == Op::ShlI || e->op == Op::ShrI) && (v.i < INT32_MIN || v.i > INT32_MAX))
                e->type = &kInt64Type;
            return MakeConst(e->type, std::move(v), e->line, e->col);
        } catch (const Fault& f) {
            // A fault raised while folding becomes a compile error at the operator's position.
            FailAt(*e, f.message);
        }
    }
    return e;
}

// Checks two operands against an operator, inserts the conversions they need and selects the typed
// operation. The node starts out as Boolean, so branches with another result type must set it.
ExprP Parser::Binary(Tok k, ExprP a, ExprP b, const Token& at)
{
    // Must precede the Void test, because a bracketed constructor has type Void and would be
    // refused as a procedure without a value.
    if (IsSetOperand(*a) && IsSetOperand(*b))
        return SetBinary(k, std::move(a), std::move(b), at);
    if (a->type->kind == TypeKind::Void || b->type->kind == TypeKind::Void)
        FailAt(a->type->kind == TypeKind::Void ? *a : *b, Mismatch(&kIntegerType, &kVoidType));
    auto e = Node(ExprKind::Binary, &kBooleanType, at.line, at.col);
    // The types are saved as written. The conversions below replace a and b, and a message must
    // still name the original types.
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
        // Integers count as numeric too, so this test has to come first; otherwise integer sums
        // would be carried out in Double.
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
        // The slash always divides in Double, so 6 / 3 is 2.0 and not an Integer; 'div' is the
        // integer form.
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
        // With two constants the 64-bit shift is used even for type Integer, and Finish then
        // decides from the value whether Int64 is needed. Otherwise an Integer shift uses the
        // 32-bit operation.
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
                // On Booleans these become node kinds of their own instead of a Binary operation;
                // 'xor' always needs both sides and remains one.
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
        // The offset relies on Op listing equal, not equal, less, less or equal, greater, greater
        // or equal in this order and without gaps after EqI, EqD and EqS. For <= the offset is 3,
        // so pick(Op::EqI) is the fourth entry of the integer group. Reordering the enum would
        // silently change comparisons.
        int rel = k == Tok::Eq ? 0 : k == Tok::Ne ? 1 : k == Tok::Lt ? 2 : k == Tok::Le ? 3 : k == Tok::Gt ? 4 : 5;
        auto pick = [rel](Op first) { return static_cast<Op>(static_cast<int>(first) + rel); };
        bool charPair = ta->kind == TypeKind::Char && tb->kind == TypeKind::Char;
        // Comparing the base lets distinct Enum types be compared with each other as long as they
        // share one.
        bool enumPair = ta->kind == TypeKind::Enum && tb->kind == TypeKind::Enum && ta->base == tb->base;
        // Two characters are compared by ordinal here, before the string branch; a character
        // against a string goes on to that branch and is converted.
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
            // Routine values are compared for equality as integers. Ordering them is refused, as
            // it is for objects, through the test rel <= 1.
            e->op = rel == 0 ? Op::EqI : Op::NeI; // the routines named, or nil
        } else {
            FailAt(*e, mismatch());
        }
    }
    }
    return Finish(std::move(e), std::move(a), std::move(b));
}

// Highest precedence level. Operands of 'not' and of an inner sign are again single factors, so
// 'not a = b' means (not a) = b.
ExprP Parser::Factor()
{
    NestGuard guard(*this);
    const Token& t = Peek();
    switch (t.kind) {
    case Tok::IntLit:
        Next();
        // The literal's value decides its type: 2147483647 is Integer, 2147483648 is Int64.
        return MakeConst(t.ival >= INT32_MIN && t.ival <= INT32_MAX ? &kIntegerType : &kInt64Type,
                         Value::Int(t.ival), t.line, t.col);
    case Tok::RealLit:
        Next();
        return MakeConst(&kDoubleType, Value::Dbl(t.rval), t.line, t.col);
    case Tok::StrLit: {
        Next();
        // A literal of one character is a Char, and Binary converts it where a string is needed.
        // The cast to unsigned char keeps bytes from 128 up from becoming negative ordinals.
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
    // Elements are stored in pairs, low then high, with null where no range was written: [1, 5..9]
    // becomes 1, null, 5, 9. InSet depends on this layout. The type stays Void because only the
    // context tells whether a set or an array is meant.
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

// Parentheses are optional, so a bare name gives an empty list. Each argument is parsed with its
// parameter's type in view; surplus ones get no type and are still parsed, which lets
// CheckArguments report the true count.
std::vector<ExprP> Parser::Arguments(const Routine* callee)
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

ExprP Parser::VarExpr(const Symbol& s, const Token& at)
{
    ExprKind k = s.ref ? ExprKind::LocalRef : s.global ? ExprKind::Global : ExprKind::Local;
    // Counts how many routine levels lie between the use and the declaration. A routine at level 3
    // naming a variable of level 1 gets 2 hops and an Outer or OuterRef node; with 0 hops the slot
    // belongs to the current routine. Globals need no hops.
    int hops = s.global ? 0 : Level() - s.level;
    if (hops > 0)
        k = s.ref ? ExprKind::OuterRef : ExprKind::Outer;
    auto e = Node(k, s.type, at.line, at.col);
    e->slot = s.slot;
    e->id = hops;
    e->isVariable = !s.readOnly;
    return e;
}

// Resolves a name in a fixed order: members opened by 'with', declared symbols, then built-in
// names. A script's own declaration of, say, maxint therefore hides the built-in one. Reordering
// the branches changes which meaning wins.
ExprP Parser::Designator()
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
            // CallRoutine has built and checked an ordinary call; it is relabelled here so that
            // the host's index identifies the target.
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
        // CheckBuiltin also fills in the result type, and it receives the argument list itself, so
        // the depth is computed afterwards.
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

// Accepts a type name or an expression in parentheses. On return expr is set just for an
// expression, which is how LowHigh tells a value from a bare type.
const Type* Parser::TypeArgument(ExprP& expr)
{
    Expect(Tok::LParen);
    const Type* t = nullptr;
    // A type name must be the sole token before the closing parenthesis; anything longer is an
    // expression. A class name is also handed to Expression instead of being taken as a type.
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

// Bounds known from the type become constants, and an argument expression is then discarded:
// High(b) for a Boolean b never evaluates b. Other types fall back on the built-in routine, which
// needs a value.
ExprP Parser::LowHigh(bool high, const Token& at)
{
    ExprP arg;
    const Type* t = TypeArgument(arg);
    if (IsOrdinal(t))
        return MakeConst(t, Value::Int(high ? OrdHigh(t) : OrdLow(t)), at.line, at.col);
    if (t->kind == TypeKind::StaticArray) {
        int64_t v = high ? t->hi : t->lo;
        // Bounds take the array's index type if it has one, so they can serve directly as indexes;
        // otherwise the smaller of Integer and Int64 that holds the bound.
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

ExprP Parser::SizeOf(const Token& at)
{
    // The real types that are narrower or wider here than in the compiled language.
    static const std::unordered_map<std::string, int64_t> reals = {{"single", 4}, {"extended", 10}};
    // Looks ahead without consuming, so that an unmatched name can still go through TypeArgument.
    // A declared symbol of the same name takes precedence. The three Next calls consume the
    // opening parenthesis, the name and the closing one.
    if (Peek(1).kind == Tok::Ident && Peek(2).kind == Tok::RParen && !Lookup(Peek(1).lower))
        if (auto it = reals.find(Peek(1).lower); it != reals.end()) {
            Next();
            Next();
            Next();
            return MakeConst(&kIntegerType, Value::Int(it->second), at.line, at.col);
        }
    ExprP arg;
    // Just the type is used; an argument expression is dropped and the size becomes a constant.
    const Type* t = TypeArgument(arg);
    if (t->kind == TypeKind::Void || t->kind == TypeKind::OpenArray || t->kind == TypeKind::ClassRef)
        Fail(at.line, at.col, "'SizeOf': Typ oder Variable erwartet");
    return MakeConst(&kIntegerType, Value::Int(SizeOfType(t)), at.line, at.col);
}

ExprP Parser::IncludeExclude(bool include, const Token& at)
{
    auto e = Node(ExprKind::Intrinsic, &kVoidType, at.line, at.col);
    e->id = static_cast<int>(include ? Intrinsic::Include : Intrinsic::Exclude);
    e->args = Arguments();
    if (e->args.size() != 2)
        FailAt(*e, "'" + at.text + "': Falsche Anzahl von Parametern: 2 erwartet, " +
                       std::to_string(e->args.size()) + " angegeben");
    ExprP& set = e->args[0];
    // Settable members are marked as variables too, but they are reached through a member call and
    // not as storage that could be changed in place, so Method nodes are excluded.
    if (set->type->kind != TypeKind::Set || !set->isVariable || set->kind == ExprKind::Method)
        FailAt(*set, "'" + at.text + "': Mengenvariable erwartet");
    ExprP& elem = e->args[1];
    const Type* et = set->type->elem;
    if (!IsOrdinal(elem->type) || !SameFamily(elem->type, et) || !Coerce(elem, HostType(et)))
        FailAt(*elem, Mismatch(et, elem->type));
    SetDepth(*e);
    return e;
}

ExprP Parser::CallRoutine(const Routine& r, const Token& at)
{
    auto e = Node(ExprKind::Call, r.result, at.line, at.col);
    e->routine = &r;
    e->args = Arguments(&r);
    CheckArguments(*e, r, at.text);
    return e;
}

// Calls a routine held in a procedural value. Without withArguments no list is read, and the call
// passes the check only if the signature has no parameters.
ExprP Parser::CallThrough(ExprP fn, bool withArguments)
{
    const Routine& r = *fn->type->sig;
    auto e = Node(ExprKind::CallPtr, r.result, fn->line, fn->col);
    e->routine = &r;
    if (withArguments)
        e->args = Arguments(&r);
    CheckArguments(*e, r, TypeName(fn->type));
    // Moved last because the signature and the message above are read through fn. The depth set by
    // CheckArguments did not include this child, hence the second SetDepth.
    e->a = std::move(fn);
    SetDepth(*e);
    return e;
}

// Matches arguments to parameters and converts them in place. The count is compared first, since
// the loop indexes both lists by the same position.
void Parser::CheckArguments(Expr& e, const Routine& r, const std::string& name)
{
    if (e.args.size() != r.params.size())
        FailAt(e, "Falsche Anzahl von Parametern für '" + name + "': " + std::to_string(r.params.size()) +
                      " erwartet, " + std::to_string(e.args.size()) + " angegeben");
    for (std::size_t i = 0; i < r.params.size(); ++i) {
        const Param& p = r.params[i];
        ExprP& arg = e.args[i];
        if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
            // The callee writes through such a parameter, so it needs real storage. Characters of
            // a string and settable members are assignable but do not qualify.
            if (!arg->isVariable || arg->kind == ExprKind::StrIndex || arg->kind == ExprKind::Method)
                FailAt(*arg, "Variable als Parameter '" + p.name + "' erwartet");
            // No conversion is allowed here, since the callee would write to a temporary; the
            // types must be the same, save that an open array parameter may take an argument
            // Coerce accepts.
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

// Tries three forms in turn: class to class or nil, ordinal to ordinal with Conv::Wrap, and
// finally whatever Coerce accepts. The ordinal form comes before Coerce so that an explicit cast
// uses the wrapping conversion, which is also applied at once to constants.
ExprP Parser::Cast(const Type* t, const Token& at)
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

// A class name in an expression is either a cast, when a parenthesis follows, or a constructor
// call after a dot.
ExprP Parser::ClassUse(const ClassInfo* cls, const Token& at)
{
    if (Is(Tok::LParen))
        return Cast(ClassType(cls), at);
    if (!Is(Tok::Dot))
        Fail(at.line, at.col, "'.Create' erwartet");
    Next();
    const Token& m = Peek();
    std::string method = Ident();
    // CreateFmt is recognised for kExceptionClass and its descendants; on other classes it is
    // reported as an unknown method.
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
        // The inner node needs its depth before it becomes an argument, because the outer SetDepth
        // reads it. CheckCreate below then sees the formatted text as the single argument.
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

// Applies indexes, members and calls from left to right, each wrapping the result so far, until a
// token fits none of them. A parenthesis is taken as a call just for procedural values and
// otherwise left to the caller.
ExprP Parser::Postfix(ExprP e)
{
    for (;;) {
        if (Is(Tok::LBrack)) {
            const Token& at = Next();
            std::vector<ExprP> idx;
            do
                idx.push_back(Expression());
            while (Accept(Tok::Comma));
            Expect(Tok::RBrack);
            // A list of indexes is shorthand for repeated indexing: a[i, j] builds the same nodes
            // as a[i][j].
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

// For records the result is a field node, for objects a member access, whose arguments stand in
// brackets for a single index or in optional parentheses.
ExprP Parser::Select(ExprP e, const Token& m)
{
    if (e->type->kind == TypeKind::Record) {
        int k = FindField(e->type, m.lower);
        if (k < 0)
            Fail(m.line, m.col, "Unbekanntes Feld '" + m.text + "' in " + TypeName(e->type));
        auto f = Node(ExprKind::Field, e->type->fields[static_cast<std::size_t>(k)].type, m.line, m.col);
        f->slot = k;
        // A field can be assigned just when the record holding it can, so read-only status passes
        // down through nested fields.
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

ExprP Parser::Member(ExprP obj, int id, std::vector<ExprP> args, const Token& at)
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
    // Here value.i serves as a flag, not a constant: 0 for a settable member that also yields a
    // value, 1 for one that is not settable or has no result.
    e->value.i = e->type->kind == TypeKind::Void || !settable ? 1 : 0;
    if (settable) // the type an assignment takes, carried by a placeholder
        e->b = Node(ExprKind::Const, valueType, at.line, at.col);
    e->a = std::move(obj);
    SetDepth(*e);
    return e;
}

// Indexing an object goes to its default member. Arrays and strings get a node with the base in a
// and the index in b, assignable whenever the base is.
ExprP Parser::Index(ExprP base, ExprP idx, const Token& at)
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
    // An array with a declared index type wants an index of that family. Without one, static
    // arrays take any ordinal, while strings and other arrays insist on integers.
    if (bt->kind == TypeKind::StaticArray && bt->index) {
        if (!IsOrdinal(idx->type) || !SameFamily(idx->type, bt->index))
            FailAt(*idx, Mismatch(bt->index, idx->type));
    } else if (!IsInteger(idx->type) && !(IsOrdinal(idx->type) && bt->kind == TypeKind::StaticArray)) {
        FailAt(*idx, "Ganzzahliger Index erwartet");
    }
    // Bounds of a static array are known now, so a constant index is checked at compile time: 6 on
    // an array 1..5 is refused. Other indexes pass through unchecked at this point.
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

} // namespace script::parsing
