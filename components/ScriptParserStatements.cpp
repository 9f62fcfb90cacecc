// Parsing statements, and going on past an error in a statement or a declaration.
#include "components/ScriptParserParts.h"
#include "components/ScriptLibrary.h"
#include <optional>

namespace script::parsing {

// Reads statements until one of the end tokens is next and leaves that token for the caller to
// take. An end2 or end3 of Eof means "not given". A failed statement is recorded and skipped here,
// so one bad statement does not cost the rest of the list.
void Parser::StatementList(std::vector<StmtP>& list, Tok end1, Tok end2, Tok end3)
{
    auto atEnd = [&] { return Is(end1) || (end2 != Tok::Eof && Is(end2)) || (end3 != Tok::Eof && Is(end3)); };
    for (;;) {
        if (atEnd())
            return;
        // A ParseError jumps past the lines that count these two back down, so their values are
        // kept here and restored in the catch. Otherwise an error inside a loop would leave
        // "break" allowed after it.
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
            // At the end of the text the missing end token is the real trouble, so the message
            // names it instead of a ';'.
            if (Is(Tok::Eof) || Is(Tok::Dot))
                FailHere(TokenSpelling(end1) + " erwartet, aber " + Found() + " gefunden");
            FailHere("';' erwartet, aber " + Found() + " gefunden");
        } catch (const ParseError& e) {
            Record(e);
            loops_ = loops;
            handlerDepth_ = handlers;
            SkipStatement(from);
            Accept(Tok::Semi);
            // Without this step a stray "until" in a begin block would loop forever: Statement
            // takes it as empty, SkipStatement stops on it at once, and Record drops the repeated
            // error, so the error limit would not end the loop either.
            if (pos_ == from) // a token no statement takes, where a list cannot end either
                Next();
        }
    }
}

// The failed statement becomes an empty one, so the caller still gets a node to store. The ';' is
// not taken: the case and handler loops look for it themselves to decide whether another part
// follows.
StmtP Parser::GuardedStatement()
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

void Parser::SkipStatement(std::size_t from)
{
    auto opens = [](Tok k) {
        return k == Tok::kBegin || k == Tok::kCase || k == Tok::kTry || k == Tok::kRecord || k == Tok::kRepeat;
    };
    int depth = 0;
    // Blocks the failed statement had opened before the error count too. For "case X + of 1: A; 2:
    // B end; C" the error is at "of", but the "case" before it makes depth 1, so the ';' after A
    // is passed over and the skip stops at the one after "end".
    for (std::size_t i = from; i < pos_; ++i)
        if (opens(t_[i].kind))
            ++depth;
        else if ((t_[i].kind == Tok::kEnd || t_[i].kind == Tok::kUntil) && depth > 0)
            --depth;
    for (;; Next()) {
        switch (Peek().kind) {
        // Next does not move past the last token, so the loop has to be left here.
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
        // At depth 0 this token closes a block around the failed statement. It stays unread for
        // the list that is waiting for it.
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

// A ';' or "of" straight away means there is no body to skip. Otherwise it stops on the closing
// "end" without taking it; a "begin" or the end of the text stops it as well.
void Parser::SkipToEnd()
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

// Unlike SkipStatement this takes the closing ';', so the next declaration can start at once. A
// ';' inside parentheses or a record met on the way does not count as the end.
void Parser::SkipDeclaration()
{
    int depth = 0;
    for (;; Next()) {
        Tok k = Peek().kind;
        if (k == Tok::Eof)
            throw Abandon{};
        // A "begin" outside any nesting starts a body or the main block, so it is left unread.
        // This test has to come before the one that counts "begin" as an opening.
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

const Type* Parser::GuardedType(bool openArray)
{
    try {
        return TypeSpec(openArray);
    } catch (const ParseError& e) {
        Record(e);
        int depth = 0;
        // Skips to a token that may follow a type: ';', ')', '=' or "end". Brackets and records
        // opened on the way are stepped over whole, while a ')' at depth 0 belongs to the
        // parameter list around the type and stays for the caller.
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

// The position is that of the next token, so call this before taking the keyword if the statement
// is to be reported there.
StmtP Parser::NewStmt(StmtKind k)
{
    auto s = std::make_unique<Stmt>();
    s->kind = k;
    s->line = Peek().line;
    s->col = Peek().col;
    return s;
}

// Parses one statement and leaves the ';' or closing keyword after it to the caller. Errors are
// thrown; the nearest StatementList or GuardedStatement catches them.
StmtP Parser::Statement()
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
        // The inner Statement has already taken any "else" it could, so in "if A then if B then X
        // else Y" the Y belongs to "if B".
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
        // The count covers just the body, where "break" and "continue" may stand. If the body
        // throws, whoever catches the error resets the count.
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
        // Any of these tokens ends the statement, which makes it a bare "raise" that passes on the
        // exception being handled; that needs an open except part.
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
    // Nothing is taken here, so the caller still sees the token. This is what lets "if A then else
    // B" and a ';' before "end" through.
    case Tok::Semi:
    case Tok::kEnd:
    case Tok::kElse:
    case Tok::kUntil:
    case Tok::kExcept:
    case Tok::kFinally:
        return NewStmt(StmtKind::Empty);
    case Tok::Ident:
        // "asm" is no keyword of the lexer, so a script may declare the name for itself. The block
        // is passed before the error is thrown, since recovery would otherwise stop at the first
        // ';' inside it and read the rest as statements.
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

StmtP Parser::SimpleStatement()
{
    const Token& first = Peek();
    // These names, like "exit" below, are plain identifiers: a declaration of the script with the
    // same name comes first.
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
            // Exit(V) carries an assignment to the result slot of the innermost routine. That slot
            // lies in the routine's own frame, hence a Local target.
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
                // The function is one whose body is being parsed, so its result is treated as a
                // variable of that frame. Levels count from 1 because 0 is the main block: the
                // routine in scopes_[0] has level 1, one nested in it level 2.
                Symbol result;
                result.type = f->routine->result;
                result.slot = f->routine->resultSlot;
                result.level = static_cast<int>(k) + 1;
                ExprP target = VarExpr(result, Next());
                return Assignment(std::move(s), std::move(target));
            }
    // Checked before the name is parsed as an expression, so the message can name the constant.
    if (Peek(1).kind == Tok::Assign && IsConstantName(first.lower))
        Fail(first.line, first.col, "Der Konstanten '" + first.text + "' kann nichts zugewiesen werden");
    ExprP d = Is(Tok::LParen) ? Factor() : Designator();
    if (Is(Tok::Assign))
        return Assignment(std::move(s), std::move(d));
    // A Call is left alone even when its result is procedural: it is a complete statement already,
    // and its result is not called in turn.
    if (d->type->kind == TypeKind::Proc && d->kind != ExprKind::Call && d->type->sig->params.empty())
        d = CallThrough(std::move(d), false); // a procedure variable standing alone calls it
    // Just the kinds that can do something by themselves may stand alone; a bare variable or a sum
    // such as "A + 1" is refused.
    if (d->kind != ExprKind::Call && d->kind != ExprKind::CallPtr && d->kind != ExprKind::Builtin && d->kind != ExprKind::Host &&
        d->kind != ExprKind::Method && d->kind != ExprKind::Create && d->kind != ExprKind::Intrinsic)
        FailAt(*d, "Anweisung erwartet");
    if (d->kind == ExprKind::Method && !MemberIsCallable(*d))
        FailAt(*d, "Anweisung erwartet");
    s->value = std::move(d);
    return s;
}

// The keys are lower case, so name must be too. Returns nullptr for a name that is not in the
// table.
const char* Parser::RefusedStatement(const std::string& name)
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

// Follows the order in which names hide each other: members of an open "with", then the script's
// symbols, then the built-in and library constants. A script variable called maxint is therefore
// no constant.
bool Parser::IsConstantName(const std::string& name) const
{
    if (WithMember(name))
        return false;
    if (const Symbol* s = Lookup(name))
        return s->kind == Symbol::Const;
    return name == "true" || name == "false" || name == "maxint" || LibraryTypes().FindConst(name);
}

bool Parser::MemberIsCallable(const Expr& e)
{
    // Reading a property alone is no statement; calling a method is.
    return e.value.i == 1;
}

// Takes over the statement node the caller made, with its position, and turns it into an Assign.
// The target is parsed already and the ":=" is next.
StmtP Parser::Assignment(StmtP s, ExprP target)
{
    const Token& at = Peek();
    Expect(Tok::Assign);
    if (!target->isVariable)
        FailAt(*target, "Der linken Seite kann nichts zugewiesen werden");
    // For a Method target, a member of an object, the type to assign is that of its operand b.
    const Type* to = target->kind == ExprKind::Method ? target->b->type : target->type;
    ExprP v = ValueFor(to);
    if (!Coerce(v, to))
        Fail(at.line, at.col, Mismatch(to, v->type));
    s->kind = StmtKind::Assign;
    // Has to come before the two moves below, which empty target and v.
    s->append = AppendsTo(*target, *v);
    s->target = std::move(target);
    s->value = std::move(v);
    return s;
}

bool Parser::AppendsTo(const Expr& target, const Expr& value)
{
    if (target.type->kind != TypeKind::String || !LiesInPlace(target) || value.kind != ExprKind::Binary ||
        value.op != Op::AddS)
        return false;
    // "+" groups to the left, so "S + 'a' + 'b'" is (S + 'a') + 'b' and walking down the left
    // operands ends at S. For "S := 'a' + S" it ends at 'a', and the statement stays a plain
    // assignment.
    const Expr* left = &value;
    while (left->kind == ExprKind::Binary && left->op == Op::AddS)
        left = left->a.get();
    return SameVariable(target, *left);
}

bool Parser::SameVariable(const Expr& a, const Expr& b)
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
    // The index has to match as well: A[I + 1] is the same as A[I + 1], but A[F(1)] never matches,
    // since a call falls to the default here.
    case ExprKind::Index: return SameVariable(*a.a, *b.a) && SameValue(*a.b, *b.b);
    default: return false;
    }
}

// Compares the shape of the trees, not what they compute: "I + 1" and "1 + I" count as different.
// For AppendsTo such a miss just leaves the append flag unset.
bool Parser::SameValue(const Expr& a, const Expr& b)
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

ExprP Parser::Condition()
{
    ExprP e = Expression();
    if (e->type->kind != TypeKind::Boolean)
        FailAt(*e, Mismatch(&kBooleanType, e->type));
    return e;
}

// The counter is read as a bare name and looked up among the symbols, so a field or an array
// element cannot be one. Both bounds are converted to the counter's type.
StmtP Parser::ForStatement()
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

// Called with "with" or the comma already taken. Each further object recurses straight into this
// function without passing through Statement, hence a nesting guard of its own.
StmtP Parser::WithStatement()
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
    // Names bound to a record that may not be assigned, such as a const parameter, must not become
    // a way to write to it. A value held in the slot is a separate one and needs no such mark.
    hidden.readOnly = hidden.ref && !e->isVariable;
    s->target = VarExpr(hidden, at);
    s->value = std::move(e);
    // Opened after the expression is parsed, so an object's own expression does not see its
    // members, though B in "with A, B" does see those of A. The destructor closes it even when a
    // ParseError passes through; otherwise WithMember would go on finding names in it.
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

// The result is the symbol of the hidden slot, not of the field. It points into withs_, so use it
// before another "with" is opened or this one closes.
const Symbol* Parser::WithMember(const std::string& name) const
{
    for (auto it = withs_.rbegin(); it != withs_.rend(); ++it)
        if (it->type->kind == TypeKind::Record ? FindField(it->type, name) >= 0 : FindMember(it->type->cls, name) >= 0)
            return &*it;
    return nullptr;
}

StmtP Parser::CaseStatement()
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
                // In a do-while, "continue" goes to the condition, so the comma after a text label
                // is still looked for.
                continue;
            }
            b.labels.emplace_back(CaseLabel(s->value->type), 0);
            // A single label is a range of one: "3, 5..7:" gives the pairs (3, 3) and (5, 7).
            b.labels.back().second = b.labels.back().first;
            if (Accept(Tok::DotDot))
                b.labels.back().second = CaseLabel(s->value->type);
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        b.body = GuardedStatement();
        s->branches.push_back(std::move(b));
        // A branch without a ';' has to be the last. After a ';' the loop condition checks for
        // "else" or "end", so "1: A; end" is accepted.
        if (!Accept(Tok::Semi))
            break;
    }
    if (Accept(Tok::kElse))
        StatementList(s->other, Tok::kEnd);
    Expect(Tok::kEnd);
    return s;
}

// Reads a SimpleExpression, which leaves a ".." or ',' after the label for CaseStatement. The node
// must be a Const once converted to the selector's type, since the label's value is needed while
// parsing.
int64_t Parser::CaseLabel(const Type* selector)
{
    ExprP e = SimpleExpression();
    if (!Coerce(e, selector) || e->kind != ExprKind::Const)
        FailAt(*e, "Konstante vom Typ " + TypeName(selector) + " erwartet");
    return e->value.i;
}

std::string Parser::TextLabel()
{
    ExprP e = SimpleExpression();
    if (!Coerce(e, &kStringType) || e->kind != ExprKind::Const)
        FailAt(*e, "Konstante vom Typ String erwartet");
    return e->value.s;
}

StmtP Parser::TryStatement()
{
    // The kind is provisional: which sort of try it is shows only after the body, at "finally" or
    // "except".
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
    // Covers the handlers, their "else" and a bare except part, but not the try body or a finally
    // part. There a bare "raise" needs an except part further out.
    ++handlerDepth_;
    // "on" is recognised by its spelling, and the first token decides for the whole part: either
    // handlers or a plain statement list.
    if (Is(Tok::Ident) && Peek().lower == "on") {
        while (Is(Tok::Ident) && Peek().lower == "on") {
            Next();
            Handler h;
            std::string var;
            Token varTok;
            // Tells "on E: EClass do" from "on EClass do" by the colon after the first name.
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
            // A symbol of the same name in this scope is taken out while the handler is parsed and
            // put back afterwards, so the handler's variable can reuse a name without counting as
            // declared twice.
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
            // Guarded, so that a ParseError in the body cannot skip the lines below that remove
            // the variable and restore the hidden symbol. Abandon does skip them, but it ends the
            // parse.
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
        // The list "other" serves a finally part, the "else" after handlers and a bare except
        // part; this flag and the statement's kind tell them apart.
        s->bareExcept = true;
        StatementList(s->other, Tok::kEnd);
    }
    --handlerDepth_;
    Expect(Tok::kEnd);
    return s;
}

} // namespace script::parsing
