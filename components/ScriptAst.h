// The checked syntax tree the parser builds and the run time walks. Every expression carries its
// type and its operation chosen at compile time, so the run time never looks a name up.
#pragma once
#include "components/ScriptTypes.h"
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace script {

enum class ExprKind : uint8_t {
    Const,
    Local,     // slot of the running routine's frame
    Global,    // slot of the globals
    LocalRef,  // a var or const parameter: the slot refers to the caller's variable
    Outer,     // slot of the frame of a routine around the running one, id levels out
    OuterRef,  // the same for a var or const parameter of that routine
    Index,     // array element: a[b]
    StrIndex,  // string byte: a[b], counted from 1
    Unary,
    Binary,
    AndThen,   // Boolean "and", right side only when the left is true
    OrElse,    // Boolean "or", right side only when the left is false
    InSet,     // a in [args]: args are pairs of low and high (high may be null)
    Convert,
    Call,      // a routine of the script
    Builtin,   // a routine of the library
    Host,      // a routine the program registered
    Method,    // a member of a library class on object a
    Create,    // ClassName.Create(args)
    ArrayCtor, // [x, y, ...] as the argument list of Format, or a set constructor not yet typed
    SetCtor,   // a set built at run time: args are pairs of low and high (high may be null)
    Field,     // field slot of record a
    Intrinsic, // a routine of the language itself (Include, Exclude), by id
    ArrayLit,  // [x, y, ...] passed as an open array: args are the elements
    IsClass,   // a is C: b is a placeholder whose type is the class C
    AsClass,   // a as C, and the cast C(a): the object when it is a C (or nil), else EInvalidCast
    CallPtr,   // a call of the routine that the procedural value a names; routine: its type's header
};

enum class Intrinsic : uint8_t { Include, Exclude };

enum class Op : uint8_t {
    // integer operations, computed in 64 bits (wrapping); Integer results are wrapped when stored
    NegI, NotI, AddI, SubI, MulI, DivI, ModI, AndI, OrI, XorI, ShlI, ShrI, Shl32, Shr32,
    NegD, AddD, SubD, MulD, DivD,
    NotB, XorB,
    AddS,
    EqI, NeI, LtI, LeI, GtI, GeI,
    EqD, NeD, LtD, LeD, GtD, GeD,
    EqS, NeS, LtS, LeS, GtS, GeS,
    EqO, NeO,
    // sets
    UnionS, DiffS, InterS, EqSet, NeSet, SubSet, SuperSet, InS,
};

enum class Conv : uint8_t {
    IntToDbl,
    CharToStr,
    Wrap,   // an integer stored into a narrower integer type (the expression's type)
    Int64To32,
};

struct Routine;
struct Expr;
using ExprP = std::unique_ptr<Expr>;

struct Expr {
    ExprKind kind = ExprKind::Const;
    const Type* type = nullptr;
    int line = 0, col = 0;
    int depth = 1; // height of the tree below, bounded so that walking it fits the stack
    Op op = Op::AddI;
    Conv conv = Conv::IntToDbl;
    int slot = -1;
    int id = 0; // builtin, host or member number
    const Routine* routine = nullptr;
    Value value;
    ExprP a, b;
    std::vector<ExprP> args;
    bool isConst = false;   // built from constants only: may be folded
    bool isVariable = false; // may be assigned to or passed as a var parameter
};

// A variable that can be read where it lies (a const parameter binds to it).
inline bool LiesInPlace(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Local:
    case ExprKind::Global:
    case ExprKind::LocalRef:
    case ExprKind::Outer:
    case ExprKind::OuterRef:
    case ExprKind::Index:
    case ExprKind::Field: return true;
    default: return false;
    }
}

enum class StmtKind : uint8_t {
    Empty, Assign, Eval, Compound, If, While, Repeat, For, Case, Break, Continue, Exit,
    TryExcept, TryFinally, Raise,
    With, // target: the hidden slot (bound to a record variable, or holding the value); then: the body
};

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;

struct CaseBranch {
    std::vector<std::pair<int64_t, int64_t>> labels; // ranges, both ends included
    std::vector<std::pair<std::string, std::string>> texts; // the same, of a case over strings
    StmtP body;
};

struct Handler {
    const ClassInfo* cls = nullptr;
    int slot = -1; // the exception variable, a local slot
    bool global = false;
    StmtP body;
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    int line = 0, col = 0;
    ExprP target, value, limit; // assignment target and value; for: variable, start, limit
    bool downto = false;
    StmtP then, els;            // if; while/for/repeat use body
    std::vector<StmtP> body;
    std::vector<CaseBranch> branches;
    std::vector<Handler> handlers;
    std::vector<StmtP> other;   // case else, except else, finally part
    bool bareExcept = false;    // except part without "on" handlers
    bool textCase = false;      // case over a string: the branches hold texts
    // "S := S + X + ...": the parts after S are appended to S where it lies.
    bool append = false;
};

// Out is Var whose managed contents (strings, dynamic arrays) the call empties first.
enum class ParamMode : uint8_t { Value, Var, Const, Out };

struct Param {
    std::string name;
    const Type* type = nullptr;
    ParamMode mode = ParamMode::Value;
};

struct Routine {
    std::string name;
    std::vector<Param> params;
    const Type* result = nullptr; // Void for a procedure
    std::vector<const Type*> slotTypes; // params, then Result, then locals
    std::vector<std::pair<int, Value>> initial; // typed constants of the frame
    int resultSlot = -1;
    std::vector<StmtP> body;
    bool defined = false;
    int level = 1; // 1 for a routine of the program, one more for each routine around it
    int line = 0, col = 0;
};

// A routine of the program: receives the arguments (strings as bytes) and gives the result.
using HostFunction = std::function<Value(std::vector<Value>& args)>;

struct HostRoutine {
    Routine decl;
    HostFunction fn;
};

struct Program {
    std::deque<Type> types; // types the script declared (arrays)
    std::deque<Routine> headers; // the parameters and results of procedural types
    std::vector<std::unique_ptr<Routine>> routines;
    Routine main;           // the main block; its slotTypes are the globals
    const std::vector<HostRoutine>* hosts = nullptr;
};

} // namespace script
