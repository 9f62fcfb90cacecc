// Walking the checked tree: statements, expressions, calls, exceptions and the run's limits.
#include "components/ScriptRuntime.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "components/ScriptLibrary.h"
#include <pthread.h>
#include <QString>
#include <algorithm>
#include <new>

namespace script {

namespace {
constexpr std::size_t kStackReserve = 512 * 1024; // kept free for the event processing of a poll

// Signed overflow is undefined in C++, so the three wrap helpers compute on unsigned values and
// cast back. The largest int64_t plus 1 becomes the smallest one.
int64_t WrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t WrapSub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t WrapMul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

// The stack grows downwards, so the limit is its lowest address plus the reserve: of an 8 MB
// stack, 7.5 MB may be used. Null means that the bounds could not be read or the stack is no
// larger than the reserve; CheckDepth then goes by the call count alone.
const char* StackLimit()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return nullptr;
    void* addr = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    if (!addr || size <= kStackReserve)
        return nullptr;
    return static_cast<const char*>(addr) + kStackReserve;
}

Value Bool(bool b) { return Value::Int(b ? 1 : 0); }

// Bytes past the end read as 0, so a set whose string is shorter than 32 bytes, such as that of a
// fresh Value, works as if padded with zeros.
unsigned char SetByte(const std::string& bits, std::size_t k)
{
    return k < bits.size() ? static_cast<unsigned char>(bits[k]) : 0;
}

// Byte by byte: op combines the bytes of a and b into the result.
template <typename F> Value SetCombine(const Value& a, const Value& b, F op)
{
    Value r;
    r.s.assign(32, '\0');
    for (std::size_t k = 0; k < 32; ++k)
        r.s[k] = static_cast<char>(op(SetByte(a.s, k), SetByte(b.s, k)));
    return r;
}

// Every element of a lies in b.
bool SetWithin(const Value& a, const Value& b)
{
    for (std::size_t k = 0; k < 32; ++k)
        if (SetByte(a.s, k) & ~SetByte(b.s, k))
            return false;
    return true;
}
} // namespace

std::string A(const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); }

// Cuts v to the width of t. For 8 bits the mask is 0xFF: 300 becomes 44, and 200 stays 200 if
// unsigned, but has bit 7 set if signed, so the upper bits are filled and it becomes -56. An
// Integer type needs bits from 1 to 63, since a shift by 64 is undefined.
int64_t WrapInteger(const Type* t, int64_t v)
{
    switch (t->kind) {
    case TypeKind::Integer: {
        uint64_t mask = (uint64_t{1} << t->bits) - 1;
        uint64_t u = static_cast<uint64_t>(v) & mask;
        if (!t->isUnsigned && (u >> (t->bits - 1)))
            u |= ~mask;
        return static_cast<int64_t>(u);
    }
    case TypeKind::Char:
        return v & 0xFF;
    case TypeKind::Boolean:
        return v != 0;
    default:
        return v;
    }
}

Value UnaryOp(Op op, const Value& a)
{
    switch (op) {
    case Op::NegI: return Value::Int(WrapSub(0, a.i));
    case Op::NotI: return Value::Int(~a.i);
    case Op::NegD: return Value::Dbl(-a.d);
    case Op::NotB: return Bool(!a.i);
    default: return a;
    }
}

// Relies on the order of the Op enumerators: AddI to Shr32 and EqI to GeI must stay contiguous. An
// operator inserted there is sent to IntOp, whose default yields 0.
bool IsIntOp(Op op) { return (op >= Op::AddI && op <= Op::Shr32) || (op >= Op::EqI && op <= Op::GeI); }

int64_t IntOp(Op op, int64_t a, int64_t b)
{
    switch (op) {
    case Op::AddI: return WrapAdd(a, b);
    case Op::SubI: return WrapSub(a, b);
    case Op::MulI: return WrapMul(a, b);
    case Op::DivI:
    case Op::ModI:
        if (b == 0)
            throw Fault{&kDivByZeroClass, "Division durch Null"};
        // The smallest int64_t divided by -1 overflows and may trap in hardware, so it must not
        // reach the division below. WrapSub gives that same smallest value back, and the remainder
        // for -1 is 0.
        if (b == -1) // also the one quotient that does not fit
            return op == Op::DivI ? WrapSub(0, a) : 0;
        // Rounds towards zero, and the remainder takes the sign of a: -7 and 2 give -3 and -1.
        return op == Op::DivI ? a / b : a % b;
    case Op::AndI: return a & b;
    case Op::OrI: return a | b;
    case Op::XorI: return a ^ b;
    // The masks keep the count inside the width, as a longer shift is undefined: a 64-bit shift by
    // 64 leaves a unchanged.
    case Op::ShlI: return static_cast<int64_t>(static_cast<uint64_t>(a) << (b & 63));
    // Shifts in zeros, not the sign: -1 shifted by 1 gives the largest int64_t.
    case Op::ShrI: return static_cast<int64_t>(static_cast<uint64_t>(a) >> (b & 63));
    // The result is taken as a signed 32-bit number and widened: 1 shifted by 31 gives
    // -2147483648. Shr32 instead drops the upper half first and stays non-negative, so -1 shifted
    // by 28 gives 15.
    case Op::Shl32: return static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
    case Op::Shr32: return static_cast<int64_t>(static_cast<uint32_t>(a) >> (b & 31));
    case Op::EqI: return a == b;
    case Op::NeI: return a != b;
    case Op::LtI: return a < b;
    case Op::LeI: return a <= b;
    case Op::GtI: return a > b;
    case Op::GeI: return a >= b;
    default: return 0;
    }
}

// Works on finished operands and knows no line, so a division by zero leaves as a Fault.
// EvalBinary and EvalOrd turn that into a script exception at the current line.
Value BinaryOp(Op op, const Value& a, const Value& b)
{
    if (IsIntOp(op))
        return Value::Int(IntOp(op, a.i, b.i));
    switch (op) {
    case Op::AddD: return Value::Dbl(a.d + b.d);
    case Op::SubD: return Value::Dbl(a.d - b.d);
    case Op::MulD: return Value::Dbl(a.d * b.d);
    case Op::DivD:
        if (b.d == 0)
            throw Fault{&kDivByZeroClass, "Division durch Null"};
        return Value::Dbl(a.d / b.d);
    // Compares truth, not the numbers: 1 and 2 both count as true and give 0.
    case Op::XorB: return Bool((a.i != 0) != (b.i != 0));
    case Op::AddS: return Value::Str(a.s + b.s);
    case Op::EqD: return Bool(a.d == b.d);
    case Op::NeD: return Bool(a.d != b.d);
    case Op::LtD: return Bool(a.d < b.d);
    case Op::LeD: return Bool(a.d <= b.d);
    case Op::GtD: return Bool(a.d > b.d);
    case Op::GeD: return Bool(a.d >= b.d);
    // The string comparisons go by unsigned byte values, without regard to locale or case.
    case Op::EqS: return Bool(a.s == b.s);
    case Op::NeS: return Bool(a.s != b.s);
    case Op::LtS: return Bool(a.s < b.s);
    case Op::LeS: return Bool(a.s <= b.s);
    case Op::GtS: return Bool(a.s > b.s);
    case Op::GeS: return Bool(a.s >= b.s);
    case Op::EqO: return Bool(a.obj == b.obj);
    case Op::NeO: return Bool(a.obj != b.obj);
    case Op::UnionS: return SetCombine(a, b, [](unsigned x, unsigned y) { return x | y; });
    case Op::DiffS: return SetCombine(a, b, [](unsigned x, unsigned y) { return x & ~y; });
    case Op::InterS: return SetCombine(a, b, [](unsigned x, unsigned y) { return x & y; });
    // Inclusion both ways instead of comparing the strings, so that a short byte string equals the
    // same set padded with zeros.
    case Op::EqSet: return Bool(SetWithin(a, b) && SetWithin(b, a));
    case Op::NeSet: return Bool(!(SetWithin(a, b) && SetWithin(b, a)));
    case Op::SubSet: return Bool(SetWithin(a, b));
    case Op::SuperSet: return Bool(SetWithin(b, a));
    case Op::InS: return Bool(SetHas(b.s, a.i));
    default: return UnaryOp(op, a);
    }
}

// Int64To32 keeps the low 32 bits as a signed number, so 4294967295 becomes -1. CharToStr makes a
// string of exactly one byte, even for character 0.
Value Convert(Conv conv, const Type* to, const Value& v)
{
    switch (conv) {
    case Conv::IntToDbl: return Value::Dbl(static_cast<double>(v.i));
    case Conv::CharToStr: return Value::Str(std::string(1, static_cast<char>(v.i)));
    case Conv::Wrap: return Value::Int(WrapInteger(to, v.i));
    case Conv::Int64To32: return Value::Int(static_cast<int32_t>(v.i));
    }
    return v;
}

// The program is held by reference and must outlive the interpreter. The globals get their final
// number of slots here and are not resized afterwards, which keeps frame_ and the pointers var
// parameters hold into them valid.
Interpreter::Interpreter(const Program& prog, RunLimits limits) : prog_(prog), limits_(std::move(limits))
{
    globals_.reserve(prog.main.slotTypes.size());
    for (const Type* t : prog.main.slotTypes)
        globals_.push_back(DefaultValue(t));
    for (const auto& [slot, v] : prog.main.initial)
        globals_[static_cast<std::size_t>(slot)] = CopyValue(prog.main.slotTypes[static_cast<std::size_t>(slot)], v);
    // With an interval of 0 or less, Step would call poll at each step.
    if (limits_.pollInterval <= 0)
        limits_.pollInterval = 4096;
}

// The stack limit belongs to the calling thread, so it is read here and not in the constructor.
// The main block runs on an activation of level 0 whose frame is the globals, and this is where
// the climbs in Enter and OuterSlot end. The globals are not reset: a second run starts with what
// the first one left.
void Interpreter::Run()
{
    stackLimit_ = StackLimit();
    main_ = {&globals_, nullptr, 0};
    act_ = &main_;
    frame_ = &globals_;
    ExecList(prog_.main.body);
}

// Counts statements and rounds of repeat loops, and asks poll once per interval. Aborted is
// neither a Raised nor a std::exception, so it passes the handlers in Exec, ExecTryExcept and
// ExecTryFinally; an abort therefore skips the script's finally parts too.
void Interpreter::Step()
{
    if (++steps_ < limits_.pollInterval)
        return;
    steps_ = 0;
    if (limits_.poll && limits_.poll())
        throw Aborted{"Das Skript wurde abgebrochen."};
}

// The exception gets the line in line_, so code that may raise must have set line_ to its own
// statement before.
void Interpreter::Raise(const ClassInfo* cls, const std::string& message)
{
    auto obj = std::make_shared<ObjectData>();
    obj->cls = cls;
    obj->message = message;
    throw Raised{std::move(obj), line_};
}

void Interpreter::Rethrow(const Fault& f) { Raise(f.cls, f.message); }

void Interpreter::CheckLength(uint64_t n)
{
    if (n > static_cast<uint64_t>(limits_.maxStringLength))
        Raise(&kOutOfMemoryClass, "Zeichenkette zu lang");
}

// ---- statements ------------------------------------------------------------------------

Interpreter::Flow Interpreter::ExecList(const std::vector<StmtP>& list)
{
    // Break, Continue or Exit skips the rest of the list and is handed up until a loop or the
    // routine call takes it.
    for (const StmtP& s : list) {
        Flow f = Exec(*s);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

// Exec and Eval recurse for every nested call of the script: they stay small dispatchers whose
// frames hold no values, and the work with locals lives in out-of-line helpers.
Interpreter::Flow Interpreter::Exec(const Stmt& s)
{
    line_ = s.line;
    Step();
    // Faults and platform errors are turned into Raised at the innermost statement, while line_
    // still tells where they arose. Raised and Aborted match neither catch and go on unchanged.
    try {
        switch (s.kind) {
        case StmtKind::Empty:
        case StmtKind::Break:
        case StmtKind::Continue:
            return s.kind == StmtKind::Break ? Flow::Break : s.kind == StmtKind::Continue ? Flow::Continue : Flow::Normal;
        case StmtKind::Assign:
        case StmtKind::Exit:
            // An Exit may carry a value: it is assigned to the target before the flow leaves the
            // routine. Without a target ExecAssign does nothing.
            ExecAssign(s);
            return s.kind == StmtKind::Exit ? Flow::Exit : Flow::Normal;
        case StmtKind::Eval: Discard(*s.value); return Flow::Normal;
        case StmtKind::Compound: return ExecList(s.body);
        case StmtKind::If:
            if (Test(*s.value))
                return Exec(*s.then);
            return s.els ? Exec(*s.els) : Flow::Normal;
        case StmtKind::While:
            // Continue needs no case of its own: it ends the body, and the loop goes on to the
            // next test. line_ is set again in each round because the body has moved it, and an
            // error in the condition belongs to the loop's line.
            for (;;) {
                line_ = s.line;
                if (!Test(*s.value))
                    return Flow::Normal;
                Flow f = Exec(*s.then);
                if (f == Flow::Break)
                    return Flow::Normal;
                if (f == Flow::Exit)
                    return f;
            }
        case StmtKind::Repeat:
            for (;;) {
                Flow f = ExecList(s.body);
                if (f == Flow::Break)
                    return Flow::Normal;
                if (f == Flow::Exit)
                    return f;
                line_ = s.line;
                // The body may be an empty list, in which case no Exec would count a step and a
                // loop that does not end could not be aborted. A while loop gets its step from the
                // Exec of its body.
                Step();
                if (Test(*s.value))
                    return Flow::Normal;
            }
        case StmtKind::For: return ExecFor(s);
        case StmtKind::Case: return ExecCase(s);
        case StmtKind::TryExcept: return ExecTryExcept(s);
        case StmtKind::TryFinally: return ExecTryFinally(s);
        case StmtKind::Raise: ExecRaise(s);
        case StmtKind::With: return ExecWith(s);
        }
    } catch (const Fault& f) {
        Rethrow(f);
    } catch (const std::exception&) {
        RaisePlatformError();
    }
    return Flow::Normal;
}

void Interpreter::ExecAssign(const Stmt& s)
{
    if (!s.target)
        return;
    if (s.append)
        return ExecAppend(s);
    if (IsOrdinal(s.target->type) && LiesInPlace(*s.target)) { // an ordinal lives in i alone
        // The value is computed before the target is located, because it may call a routine that
        // changes the array the target lies in; a pointer taken earlier could then dangle.
        int64_t v = EvalOrd(*s.value);
        line_ = s.line;
        Ref(*s.target)->i = v;
        return;
    }
    Value v = Eval(*s.value);
    line_ = s.line;
    Assign(*s.target, std::move(v));
}

namespace {
bool IsJoin(const Expr& e) { return e.kind == ExprKind::Binary && e.op == Op::AddS; }
} // namespace

// "S := S + A + B": A and B are evaluated first, in order, then joined onto S where it lies, so
// that the string grows within its capacity instead of being copied for every append.
void Interpreter::ExecAppend(const Stmt& s)
{
    // Relies on s.append being set just for a sum whose leftmost operand is the target itself. "S
    // + A + B" is the tree (S + A) + B, so sum.a is a join and JoinParts collects A, then B. For
    // "S + A" sum.a is the variable, and A is appended without passing through tail.
    const Expr& sum = *s.value;
    Value tmp;
    std::string tail;
    const std::string* add = &tail;
    if (IsJoin(*sum.a))
        JoinParts(sum, tail);
    else
        add = &EvalRef(*sum.b, tmp).s; // one part: appended from where it lies
    line_ = s.line;
    Value* p = Ref(*s.target);
    // Checked before the string grows, so the variable is unchanged when this raises.
    CheckLength(static_cast<uint64_t>(p->s.size()) + add->size());
    p->s += *add;
}

// The right operand of sum after those of the sums on its left, down to the variable itself.
void Interpreter::JoinParts(const Expr& sum, std::string& tail)
{
    // Goes down the left side first, so that the parts are evaluated and joined from left to
    // right. The leftmost operand is not evaluated here, as it is the string being appended to.
    if (IsJoin(*sum.a))
        JoinParts(*sum.a, tail);
    Value tmp;
    const std::string& part = EvalRef(*sum.b, tmp).s;
    CheckLength(static_cast<uint64_t>(tail.size()) + part.size());
    tail += part;
}

// The unused Value lives and dies in this frame, which keeps it out of the recursive Exec.
void Interpreter::Discard(const Expr& e) { Eval(e); }

bool Interpreter::Test(const Expr& e) { return EvalOrd(e) != 0; }

// An ordinal (or Boolean) value, without making a whole Value where it lies or is simply computed.
int64_t Interpreter::EvalOrd(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Const: return e.value.i;
    case ExprKind::Local: return (*frame_)[static_cast<std::size_t>(e.slot)].i;
    case ExprKind::Global: return globals_[static_cast<std::size_t>(e.slot)].i;
    case ExprKind::LocalRef:
    case ExprKind::Outer:
    case ExprKind::OuterRef: return Ref(e)->i;
    case ExprKind::Binary:
        if (IsIntOp(e.op)) {
            // Two separate statements fix the order left before right; as arguments of one call
            // the order would be unspecified.
            int64_t l = EvalOrd(*e.a);
            int64_t r = EvalOrd(*e.b);
            try {
                return IntOp(e.op, l, r);
            } catch (const Fault& f) {
                Rethrow(f);
            }
        }
        // Comparisons of strings, floating-point numbers, objects and sets end up here. EvalBinary
        // sends integer operators back to EvalOrd and handles the others itself, so the two do not
        // call each other endlessly.
        return Eval(e).i;
    case ExprKind::AndThen: return Test(*e.a) && Test(*e.b);
    case ExprKind::OrElse: return Test(*e.a) || Test(*e.b);
    case ExprKind::InSet: return EvalInSet(e).i;
    case ExprKind::StrIndex: return CharAt(e);
    default: return Eval(e).i;
    }
}

void Interpreter::ExecRaise(const Stmt& s)
{
    if (!s.value) {
        // handling_ is a stack, so its last entry is the exception of the innermost handler
        // running. It is raised again as the same object, with the line of this statement.
        if (handling_.empty())
            Raise(&kExceptionClass, A("Keine Exception zum erneuten Auslösen"));
        throw Raised{handling_.back(), s.line};
    }
    Value v = Eval(*s.value);
    // Both nil and an object already freed are refused, so that handlers do not get a dead object;
    // the script sees an ordinary exception instead.
    if (!v.obj || v.obj->freed)
        Raise(&kExceptionClass, A("Ungültiges Exception-Objekt"));
    throw Raised{v.obj, s.line};
}

// Failures of the platform (list and file errors, allocation) become script exceptions.
void Interpreter::RaisePlatformError()
{
    try {
        // Throws the exception being handled once more, to sort it by type. This works only while
        // a catch block is active, as in Exec; elsewhere it would end the process. The first
        // matching handler wins, so the list and file errors must stay above the general
        // Exception.
        throw;
    } catch (const EListError& e) {
        Raise(&kListErrorClass, A(e.what()));
    } catch (const EFileError& e) {
        Raise(&kInOutErrorClass, A(e.what()));
    } catch (const Exception& e) {
        Raise(&kExceptionClass, A(e.what()));
    } catch (const std::bad_alloc&) {
        Raise(&kOutOfMemoryClass, "Zu wenig Arbeitsspeicher");
    } catch (const std::length_error&) {
        Raise(&kOutOfMemoryClass, "Zu wenig Arbeitsspeicher");
    }
}

Interpreter::Flow Interpreter::ExecWith(const Stmt& s)
{
    Value& slot = (*frame_)[static_cast<std::size_t>(s.target->slot)];
    if (s.target->kind == ExprKind::LocalRef) {
        // Deref looks at ref before arr. BindVar sets just one of the two for a variable or an
        // element, so a ref left from an earlier pass would hide a newly bound element.
        slot = Value(); // no binding of an earlier run may stay
        BindVar(slot, *s.value);
    } else {
        Value v = Eval(*s.value);
        (*frame_)[static_cast<std::size_t>(s.target->slot)] = std::move(v);
    }
    return Exec(*s.then);
}

// Both bounds are evaluated once, before the first round. If the range is empty the loop variable
// is not touched.
Interpreter::Flow Interpreter::ExecFor(const Stmt& s)
{
    int64_t from = Eval(*s.value).i;
    int64_t to = Eval(*s.limit).i;
    if (s.downto ? from < to : from > to)
        return Flow::Normal;
    // The loop counts in its own i and writes it to the variable in each round, so a body that
    // changes the variable does not change the number of rounds.
    for (int64_t i = from;; s.downto ? --i : ++i) {
        Ref(*s.target)->i = i;
        Flow f = Exec(*s.then);
        if (f == Flow::Break)
            break;
        if (f == Flow::Exit)
            return f;
        // Tested before counting on, so that a bound at the end of the int64_t range cannot
        // overflow i. From 1 to 3 the body runs for 1, 2 and 3, and the variable keeps 3.
        if (i == to)
            break;
        line_ = s.line;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecCase(const Stmt& s)
{
    // Branches are tried in order and the first match wins; both ends of a range belong to it.
    // Texts compare by bytes, so "b" lies in "a".."c" but "cat" does not, being greater than "c".
    if (s.textCase) {
        std::string v = Eval(*s.value).s;
        for (const CaseBranch& b : s.branches)
            for (const auto& [lo, hi] : b.texts)
                if (v >= lo && v <= hi)
                    return Exec(*b.body);
        return ExecList(s.other);
    }
    int64_t v = Eval(*s.value).i;
    for (const CaseBranch& b : s.branches)
        for (const auto& [lo, hi] : b.labels)
            if (v >= lo && v <= hi)
                return Exec(*b.body);
    return ExecList(s.other);
}

namespace {
// Keeps the exception a handler runs for, for "raise;".
struct Handling {
    Handling(std::vector<std::shared_ptr<ObjectData>>& list, std::shared_ptr<ObjectData> e) : list_(list)
    {
        list_.push_back(std::move(e));
    }
    // Runs on each way out of the handler, also when it raises, so handling_ shrinks again in the
    // reverse order of its growth.
    ~Handling() { list_.pop_back(); }
    std::vector<std::shared_ptr<ObjectData>>& list_;
};
} // namespace

Interpreter::Flow Interpreter::ExecTryExcept(const Stmt& s)
{
    std::vector<Value>* frame = frame_;
    const Activation* act = act_;
    int depth = depth_;
    std::shared_ptr<ObjectData> exc;
    // Catches nothing but Raised, so an abort passes. The exception object is moved out and the
    // handler runs after the C++ catch block has ended, when the unwinding is complete.
    try {
        return ExecList(s.body);
    } catch (Raised& r) {
        exc = std::move(r.exc);
    }
    frame_ = frame; // a call the exception left
    act_ = act;
    depth_ = depth;
    Handling handling(handling_, exc);
    if (s.bareExcept)
        return ExecList(s.other);
    // The first handler whose class is the exception's class or an ancestor of it is taken, so a
    // general class listed early hides the special ones after it. A slot below 0 means the handler
    // names no variable.
    for (const Handler& h : s.handlers) {
        if (!exc->cls->InheritsFrom(h.cls))
            continue;
        if (h.slot >= 0) {
            Value v;
            v.obj = exc;
            (h.global ? globals_ : *frame_)[static_cast<std::size_t>(h.slot)] = std::move(v);
        }
        return Exec(*h.body);
    }
    if (!s.other.empty())
        return ExecList(s.other);
    // Neither a handler nor an else part took the exception, so it goes on to the next enclosing
    // try with the same object.
    throw Raised{exc, line_};
}

Interpreter::Flow Interpreter::ExecTryFinally(const Stmt& s)
{
    std::vector<Value>* frame = frame_;
    const Activation* act = act_;
    int depth = depth_;
    Flow f;
    try {
        f = ExecList(s.body);
    } catch (Raised&) {
        frame_ = frame;
        act_ = act;
        depth_ = depth;
        // While an exception is pending, a Break or Exit in the finally part is dropped and the
        // exception goes on with its original line. If the finally part raises one itself, that
        // one replaces it.
        ExecList(s.other);
        throw;
    }
    Flow g = ExecList(s.other);
    // The finally part has the last word: its Break, Continue or Exit overrides the body's. If it
    // ends normally, an Exit from the body still takes effect.
    return g != Flow::Normal ? g : f;
}

// ---- expressions -----------------------------------------------------------------------

namespace {
// Follows a binding made by BindVar: ref points straight at a variable, while arr with i names an
// element. The size is tested at each access, because the array may have been shortened since the
// binding was made.
Value* Deref(Value& slot, Interpreter& in)
{
    if (slot.ref)
        return slot.ref;
    if (!slot.arr || static_cast<std::size_t>(slot.i) >= slot.arr->items.size())
        in.Raise(&kRangeErrorClass, "Das Array-Element des var-Parameters gibt es nicht mehr");
    return &slot.arr->items[static_cast<std::size_t>(slot.i)];
}
} // namespace

// Turns a script index into an offset: in a static array starting at 5, index 7 is offset 2. Other
// arrays start at 0. An array without data counts as empty, so any index raises.
std::size_t Interpreter::ElementIndex(const Type* t, const ArrayData* arr, int64_t idx)
{
    int64_t lo = t->kind == TypeKind::StaticArray ? t->lo : 0;
    std::size_t n = arr ? arr->items.size() : 0;
    if (idx < lo || static_cast<uint64_t>(idx - lo) >= n)
        Raise(&kRangeErrorClass, "Index " + std::to_string(idx) + A(" außerhalb des Arrays"));
    return static_cast<std::size_t>(idx - lo);
}

// Characters count from 1: in "abc" index 3 gives offset 2, while 0 and 4 raise.
std::size_t Interpreter::CharIndex(const std::string& s, int64_t idx)
{
    if (idx < 1 || static_cast<uint64_t>(idx) > s.size())
        Raise(&kRangeErrorClass, "Index " + std::to_string(idx) + A(" außerhalb der Zeichenkette"));
    return static_cast<std::size_t>(idx - 1);
}

// The pointer is good until the variable's container changes, so evaluate whatever may call a
// routine first and call this last.
Value* Interpreter::Ref(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Local: return &(*frame_)[static_cast<std::size_t>(e.slot)];
    case ExprKind::Global: return &globals_[static_cast<std::size_t>(e.slot)];
    case ExprKind::LocalRef: return Deref((*frame_)[static_cast<std::size_t>(e.slot)], *this);
    case ExprKind::Outer: return &OuterSlot(e);
    case ExprKind::OuterRef: return Deref(OuterSlot(e), *this);
    case ExprKind::Index: {
        // The index comes before the base for that reason: evaluating it may run script code that
        // resizes or replaces the array.
        int64_t idx = Eval(*e.b).i;
        Value* base = Ref(*e.a);
        std::size_t at = ElementIndex(e.a->type, base->arr.get(), idx);
        return &base->arr->items[at];
    }
    // The fields of a record are the items of its arr, numbered by slot. There is no range check,
    // so the record must have its items already.
    case ExprKind::Field: return &Ref(*e.a)->arr->items[static_cast<std::size_t>(e.slot)];
    default:
        Raise(&kExceptionClass, "Keine Variable");
    }
}

void Interpreter::Assign(const Expr& target, Value v)
{
    switch (target.kind) {
    // Replaces one byte where the string lies; the length stays the same. v holds the character's
    // code in i.
    case ExprKind::StrIndex: {
        int64_t idx = Eval(*target.b).i;
        Value* s = Ref(*target.a);
        std::size_t at = CharIndex(s->s, idx);
        s->s[at] = static_cast<char>(v.i);
        return;
    }
    case ExprKind::Method:
        SetMember(*this, target, std::move(v));
        return;
    default: {
        Value* p = Ref(target);
        // Copying a Value shares its arr, so types with value semantics go through CopyValue;
        // otherwise a change to one variable would show in the other. The copy is complete before
        // the target is altered, which also covers assigning a variable to itself.
        if (!IsValueAggregate(target.type)) {
            *p = std::move(v);
        } else if (Value c = CopyValue(target.type, v); p->arr && c.arr) {
            // Into the elements the variable has, so that a var parameter bound to one of them
            // keeps seeing the variable.
            p->arr->items = std::move(c.arr->items);
        } else {
            *p = std::move(c);
        }
    }
    }
}

Value Interpreter::Eval(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Const: return e.value;
    case ExprKind::Local:
    case ExprKind::Global:
    case ExprKind::LocalRef:
    case ExprKind::Outer:
    case ExprKind::OuterRef:
        // Hands out a copy of the variable. Where a string is only read, EvalRef avoids that copy.
        return *Ref(e);
    case ExprKind::Index: return EvalIndex(e);
    case ExprKind::StrIndex: return EvalStrIndex(e);
    case ExprKind::Unary: return EvalUnary(e);
    case ExprKind::Binary: return EvalBinary(e);
    // && and || leave the right side unevaluated when the left one decides, as do the matching
    // cases in EvalOrd.
    case ExprKind::AndThen: return Value::Int(Test(*e.a) && Test(*e.b));
    case ExprKind::OrElse: return Value::Int(Test(*e.a) || Test(*e.b));
    case ExprKind::InSet: return EvalInSet(e);
    case ExprKind::Convert: return EvalConvert(e);
    case ExprKind::Call: return Call(e);
    case ExprKind::Builtin: return EvalBuiltin(e);
    case ExprKind::Host: return CallHost(e);
    case ExprKind::Method: return RunMember(*this, e);
    case ExprKind::Create: return RunCreate(*this, e);
    case ExprKind::ArrayCtor: return Value();
    case ExprKind::SetCtor: return EvalSetCtor(e);
    case ExprKind::Field: return EvalField(e);
    case ExprKind::Intrinsic: return EvalIntrinsic(e);
    case ExprKind::ArrayLit: return EvalArrayLit(e);
    // nil belongs to no class and gives 0. The class comes from the type of e.b, which is not
    // evaluated.
    case ExprKind::IsClass: {
        Value v = Eval(*e.a);
        return Value::Int(v.obj && v.obj->cls->InheritsFrom(e.b->type->cls));
    }
    case ExprKind::AsClass: return EvalAsClass(e);
    case ExprKind::CallPtr: return CallThrough(e);
    }
    return Value();
}

// nil passes unchecked and stays nil; just an object of an unrelated class raises.
Value Interpreter::EvalAsClass(const Expr& e)
{
    Value v = Eval(*e.a);
    if (v.obj && !v.obj->cls->InheritsFrom(e.type->cls))
        Raise(&kInvalidCastClass, A("Ungültige Typumwandlung: '") + v.obj->cls->name + A("' ist kein '") +
                                      e.type->cls->name + "'");
    return v;
}

Value Interpreter::EvalArrayLit(const Expr& e)
{
    Value r;
    // An empty literal has no arr, which ElementIndex treats as an array of length 0.
    if (e.args.empty())
        return r;
    r.arr = std::make_shared<ArrayData>();
    r.arr->items.reserve(e.args.size());
    for (const ExprP& x : e.args)
        r.arr->items.push_back(CopyValue(e.type->elem, Eval(*x)));
    return r;
}


Value Interpreter::EvalField(const Expr& e)
{
    if (LiesInPlace(*e.a))
        return *Ref(e);
    // A record that is the result of an expression, not a variable, is held in base until its
    // field has been copied out.
    Value base = Eval(*e.a);
    return base.arr->items[static_cast<std::size_t>(e.slot)];
}

Value Interpreter::EvalSetCtor(const Expr& e)
{
    Value r;
    r.s.assign(32, '\0');
    // The arguments come in pairs of lower and upper end, with a null upper end for a single
    // element: [1, 3..5] arrives as 1, null, 3, 5.
    for (std::size_t k = 0; k + 1 < e.args.size(); k += 2) {
        int64_t lo = Eval(*e.args[k]).i;
        int64_t hi = e.args[k + 1] ? Eval(*e.args[k + 1]).i : lo;
        // Clamping to 0..255 keeps the elements within the 32 bytes and the loop short: 250..300
        // adds 250 to 255. A range whose upper end is below its lower one adds nothing.
        for (int64_t v = std::max<int64_t>(lo, 0); v <= std::min<int64_t>(hi, 255); ++v)
            SetAdd(r.s, v);
    }
    return r;
}

Value Interpreter::EvalIntrinsic(const Expr& e)
{
    switch (static_cast<Intrinsic>(e.id)) {
    case Intrinsic::Include:
    case Intrinsic::Exclude: {
        // The element is evaluated before the set is located, so that no pointer into a variable
        // is held while script code runs.
        int64_t v = Eval(*e.args[1]).i;
        SetAdd(Ref(*e.args[0])->s, v, static_cast<Intrinsic>(e.id) == Intrinsic::Include);
        return Value();
    }
    }
    return Value();
}

Value Interpreter::EvalIndex(const Expr& e)
{
    if (LiesInPlace(*e.a))
        return *Ref(e);
    // Keeps the same order as Ref, index before base, so side effects happen alike whether or not
    // the array lies in place.
    int64_t idx = Eval(*e.b).i;
    Value base = Eval(*e.a);
    std::size_t at = ElementIndex(e.a->type, base.arr.get(), idx);
    return base.arr->items[at];
}

Value Interpreter::EvalStrIndex(const Expr& e) { return Value::Int(CharAt(e)); }

int64_t Interpreter::CharAt(const Expr& e)
{
    int64_t idx = EvalOrd(*e.b);
    Value tmp;
    const Value& s = EvalRef(*e.a, tmp);
    std::size_t at = CharIndex(s.s, idx);
    // The cast keeps codes in 0..255: byte 0xE4 gives 228, where a signed char would give -28.
    return static_cast<unsigned char>(s.s[at]);
}

Value Interpreter::EvalUnary(const Expr& e) { return UnaryOp(e.op, Eval(*e.a)); }

Value Interpreter::EvalBinary(const Expr& e)
{
    if (e.op == Op::AddS) {
        // The left string is copied, for one thing since evaluating the right side may change the
        // variable it came from, and then serves as the buffer of the result. The right one is
        // read where it lies.
        Value l = Eval(*e.a);
        Value tmp;
        const Value& r = EvalRef(*e.b, tmp);
        CheckLength(static_cast<uint64_t>(l.s.size()) + r.s.size());
        l.s += r.s;
        return l;
    }
    if (IsIntOp(e.op))
        return Value::Int(EvalOrd(e));
    Value l = Eval(*e.a);
    Value r = Eval(*e.b);
    try {
        return BinaryOp(e.op, l, r);
    } catch (const Fault& f) {
        Rethrow(f);
    }
}

// Compares directly with the pairs and builds no set, so values beyond 255 work: 1000 lies in
// [900..1100]. Pairs after the first match are not evaluated.
Value Interpreter::EvalInSet(const Expr& e)
{
    int64_t v = EvalOrd(*e.a);
    for (std::size_t k = 0; k + 1 < e.args.size(); k += 2) {
        int64_t lo = EvalOrd(*e.args[k]);
        int64_t hi = e.args[k + 1] ? EvalOrd(*e.args[k + 1]) : lo;
        if (v >= lo && v <= hi)
            return Value::Int(1);
    }
    return Value::Int(0);
}

Value Interpreter::EvalConvert(const Expr& e) { return Convert(e.conv, e.type, Eval(*e.a)); }

Value Interpreter::EvalBuiltin(const Expr& e)
{
    try {
        return RunBuiltin(*this, e);
    } catch (const Fault& f) {
        Rethrow(f);
    }
}

// The result refers either to the variable or to tmp. It is valid as long as tmp lives and neither
// is changed, so no script code should run while it is in use.
const Value& Interpreter::EvalRef(const Expr& e, Value& tmp)
{
    if (e.kind == ExprKind::Local || e.kind == ExprKind::Global || e.kind == ExprKind::LocalRef ||
        e.kind == ExprKind::Outer || e.kind == ExprKind::OuterRef)
        return *Ref(e);
    tmp = Eval(e);
    return tmp;
}

// The slot must be fresh, with ref null, because the element and field cases leave ref alone.
void Interpreter::BindVar(Value& slot, const Expr& arg)
{
    switch (arg.kind) {
    case ExprKind::LocalRef:
    case ExprKind::OuterRef: {
        // Passes the existing binding on instead of pointing at the parameter, so a var parameter
        // handed through several calls still reaches its variable in one step.
        const Value& outer = arg.kind == ExprKind::LocalRef ? (*frame_)[static_cast<std::size_t>(arg.slot)] : OuterSlot(arg);
        slot.ref = outer.ref;
        slot.arr = outer.arr;
        slot.i = outer.i;
        return;
    }
    case ExprKind::Index: {
        int64_t idx = Eval(*arg.b).i;
        Value* base = Ref(*arg.a);
        std::size_t at = ElementIndex(arg.a->type, base->arr.get(), idx);
        // Holding arr keeps the element's storage alive, and an offset stays usable when the items
        // move in memory, which a raw pointer would not.
        slot.arr = base->arr;
        slot.i = static_cast<int64_t>(at);
        return;
    }
    case ExprKind::Field: {
        // The record's fields are held as its element: they outlive an array the record leaves.
        Value* base = Ref(*arg.a);
        slot.arr = base->arr;
        slot.i = arg.slot;
        return;
    }
    default:
        // A plain variable lies in a frame or in the globals, neither of which is resized while
        // the script runs, so its address can be kept.
        slot.ref = Ref(arg);
    }
}

Value& Interpreter::OuterSlot(const Expr& e)
{
    // Climbs the chain of declarations, not of callers: with e.id 1 it reaches the routine
    // directly around this one, whoever called it.
    const Activation* a = act_;
    for (int k = 0; k < e.id; ++k)
        a = a->up;
    return (*a->frame)[static_cast<std::size_t>(e.slot)];
}

namespace {
// Makes next the current activation and undoes this on leaving, also when an exception unwinds the
// call. old_ is read before the body replaces the pointer, and it must not be null, which Run
// ensures by setting main_ first.
struct FrameGuard {
    FrameGuard(Interpreter::Activation& next, const Interpreter::Activation*& act, std::vector<Value>*& frame, int& depth)
        : act_(act), old_(act), frame_(frame), depth_(depth)
    {
        act_ = &next;
        frame_ = next.frame;
        ++depth_;
    }
    ~FrameGuard()
    {
        act_ = old_;
        frame_ = old_->frame;
        --depth_;
    }
    const Interpreter::Activation*& act_;
    const Interpreter::Activation* old_;
    std::vector<Value>*& frame_;
    int& depth_;
};
} // namespace

Value Interpreter::Call(const Expr& e) { return CallRoutine(*e.routine, e); }

Value Interpreter::CallThrough(const Expr& e)
{
    const Routine* r = RoutineOf(Eval(*e.a));
    if (!r)
        Raise(&kExceptionClass, A("Aufruf über eine Routinenvariable, die nil ist"));
    return CallRoutine(*r, e);
}

Value Interpreter::CallRoutine(const Routine& r, const Expr& e)
{
    // Checked before any argument is evaluated, so a call that is refused has no side effects.
    CheckDepth(r);
    std::vector<Value> frame(r.slotTypes.size());
    // temps must live as long as frame, whose slots may point into it; both last until Enter has
    // returned.
    std::vector<Value> temps; // const arguments that are no variables
    BindArguments(r, e, frame, temps);
    return Enter(r, frame);
}

Value Interpreter::CallWith(const Routine& r, std::vector<Value> args)
{
    CheckDepth(r);
    std::vector<Value> frame(r.slotTypes.size());
    // Parameter i has slot i, and the locals follow. args needs a value for each parameter, as its
    // length is not checked.
    for (std::size_t i = 0; i < r.params.size(); ++i)
        frame[i] = CopyValue(r.params[i].type, args[i]);
    InitLocals(r, frame);
    return Enter(r, frame);
}

// Two limits apply: the number of nested calls, and the address of this frame against the stack
// limit, since deep expressions can use up the stack in fewer calls. With a maximum of 1000 the
// call nested 1001 deep raises.
void Interpreter::CheckDepth(const Routine& r)
{
    if (depth_ >= limits_.maxCallDepth ||
        (stackLimit_ && static_cast<const char*>(__builtin_frame_address(0)) < stackLimit_))
        RaiseOverflow(r);
}

Value Interpreter::Enter(const Routine& r, std::vector<Value>& frame)
{
    // The frame of the routine r is declared in: the caller's, or one around it.
    const Activation* up = act_;
    // A routine of level 1 that calls itself climbs from its own activation to the main block at
    // level 0; one nested in it at level 2 finds the caller directly. r.level must be at least 1,
    // or the climb would run past the main block into null.
    while (up->level >= r.level)
        up = up->up;
    Activation act{&frame, up, r.level};
    int line = line_;
    {
        FrameGuard guard(act, act_, frame_, depth_);
        // The flow is dropped, so an Exit ends this routine and not its caller.
        ExecList(r.body);
    }
    // The body has moved line_; errors in the rest of the calling statement must show the caller's
    // line again.
    line_ = line;
    if (r.resultSlot < 0)
        return Value();
    return std::move(frame[static_cast<std::size_t>(r.resultSlot)]);
}

void Interpreter::BindArguments(const Routine& r, const Expr& e, std::vector<Value>& frame, std::vector<Value>& temps)
{
    // Required, not just faster: the slots keep pointers to elements of temps, and a reallocation
    // would leave the earlier ones dangling.
    temps.reserve(r.params.size());
    for (std::size_t i = 0; i < r.params.size(); ++i) {
        const Param& p = r.params[i];
        const Expr& arg = *e.args[i];
        bool inPlace = LiesInPlace(arg);
        // Arguments are bound while frame_ is still the caller's, so they see the caller's
        // variables. A const argument that lies in place is bound like a var parameter and not
        // copied.
        if (p.mode == ParamMode::Var || p.mode == ParamMode::Out || (p.mode == ParamMode::Const && inPlace)) {
            BindVar(frame[i], arg);
            // The caller's variable is cleared through the binding just made, before the body
            // starts.
            if (p.mode == ParamMode::Out)
                ClearManaged(p.type, *Deref(frame[i], *this));
        } else if (p.mode == ParamMode::Const) {
            // The computed value needs a home that outlasts this function, and the slot then
            // refers to it.
            temps.push_back(Eval(arg));
            frame[i].ref = &temps.back();
        } else {
            frame[i] = CopyValue(p.type, Eval(arg));
        }
    }
    InitLocals(r, frame);
}

void Interpreter::InitLocals(const Routine& r, std::vector<Value>& frame)
{
    // Starts after the parameters, which are already bound. Slots of other types keep the empty
    // Value the frame was created with.
    for (std::size_t i = r.params.size(); i < frame.size(); ++i)
        if (IsValueAggregate(r.slotTypes[i]) || r.slotTypes[i]->kind == TypeKind::Enum || r.slotTypes[i]->subrange)
            frame[i] = DefaultValue(r.slotTypes[i]);
    // Runs after the defaults and replaces them. It happens on each call, so such a local starts
    // from its initial value again, and the copy keeps the program's own value apart from what the
    // body changes.
    for (const auto& [slot, v] : r.initial)
        frame[static_cast<std::size_t>(slot)] = CopyValue(r.slotTypes[static_cast<std::size_t>(slot)], v);
}

void Interpreter::RaiseOverflow(const Routine& r)
{
    // An ordinary script exception at the line of the call, so the script can catch it; by then no
    // frame has been entered for r.
    Raise(&kExceptionClass, A("Stapelüberlauf: zu tiefe Rekursion in '") + r.name + "'");
}

Value Interpreter::CallHost(const Expr& e)
{
    // The host routine gets evaluated values in order, not variables. Its Fault becomes a script
    // exception here, while a std::exception travels on to the enclosing Exec.
    std::vector<Value> args;
    args.reserve(e.args.size());
    for (const ExprP& a : e.args)
        args.push_back(Eval(*a));
    const HostRoutine& h = (*prog_.hosts)[static_cast<std::size_t>(e.id)];
    try {
        return h.fn(args);
    } catch (const Fault& f) {
        Rethrow(f);
    }
}

} // namespace script
