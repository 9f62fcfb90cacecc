// The script run time: walks the checked tree. Run-time errors become script exceptions that
// try/except can catch; an abort cannot be caught.
#pragma once
#include "components/ScriptAst.h"
#include <cstdint>
#include <functional>
#include <string>

namespace script {

// Run-time messages are bytes in the ANSI code page, like the script's own texts they may
// hold; this makes one from a UTF-8 literal.
std::string A(const char* utf8);

// A fault of an operation, before it knows its script line.
struct Fault {
    const ClassInfo* cls;
    std::string message; // German, UTF-8
};

// A script exception on its way up: the exception object and the line that raised it.
struct Raised {
    std::shared_ptr<ObjectData> exc;
    int line = 0;
};

// Ends a run past every handler (Escape, or a limit the program sets).
struct Aborted {
    std::string message;
};

Value UnaryOp(Op op, const Value& a);
Value BinaryOp(Op op, const Value& a, const Value& b); // throws Fault
Value Convert(Conv conv, const Type* to, const Value& v);
int64_t WrapInteger(const Type* t, int64_t v);

struct RunLimits {
    int maxCallDepth = 1000; // fits the main thread's 8 MB stack in the sanitizer build
    int64_t maxStringLength = 0x7FFFFFFF;
    // Asked every pollInterval steps; true ends the run with the abort message.
    std::function<bool()> poll;
    int pollInterval = 4096;
};

class Interpreter {
public:
    Interpreter(const Program& prog, RunLimits limits);
    // Runs the main block; throws Raised for an exception no handler caught, Aborted on abort.
    void Run();

    Value Eval(const Expr& e);
    // A variable read where it lies; anything else is evaluated into tmp.
    const Value& EvalRef(const Expr& e, Value& tmp);
    // The variable an expression names (Local, Global, LocalRef, Index).
    Value* Ref(const Expr& e);
    void Assign(const Expr& target, Value v);
    // Calls a routine of the script whose parameters all take values, with those values.
    Value CallWith(const Routine& r, std::vector<Value> args);
    // Raises a script exception at the current line.
    [[noreturn]] void Raise(const ClassInfo* cls, const std::string& message);
    // A string of n bytes may be made; raises otherwise.
    void CheckLength(uint64_t n);
    const RunLimits& Limits() const { return limits_; }
    int Line() const { return line_; }

    // A running routine's frame, with the frame of the routine it is declared in.
    struct Activation {
        std::vector<Value>* frame;
        const Activation* up;
        int level; // 0 for the main block
    };

private:
    enum class Flow { Normal, Break, Continue, Exit };
    Flow Exec(const Stmt& s);
    Flow ExecList(const std::vector<StmtP>& list);
    Flow ExecFor(const Stmt& s);
    Flow ExecWith(const Stmt& s);
    Flow ExecCase(const Stmt& s);
    Flow ExecTryExcept(const Stmt& s);
    Flow ExecTryFinally(const Stmt& s);
    void ExecAssign(const Stmt& s);
    void ExecAppend(const Stmt& s);
    void JoinParts(const Expr& sum, std::string& tail);
    [[noreturn]] void ExecRaise(const Stmt& s);
    [[noreturn]] void RaisePlatformError();
    void Discard(const Expr& e);
    bool Test(const Expr& e);
    int64_t EvalOrd(const Expr& e);
    Value EvalIndex(const Expr& e);
    Value EvalStrIndex(const Expr& e);
    int64_t CharAt(const Expr& e);
    Value EvalUnary(const Expr& e);
    Value EvalBinary(const Expr& e);
    Value EvalInSet(const Expr& e);
    Value EvalSetCtor(const Expr& e);
    Value EvalField(const Expr& e);
    Value EvalIntrinsic(const Expr& e);
    Value EvalArrayLit(const Expr& e);
    Value EvalAsClass(const Expr& e);
    Value EvalConvert(const Expr& e);
    Value EvalBuiltin(const Expr& e);
    Value Call(const Expr& e);
    Value CallThrough(const Expr& e);
    Value CallRoutine(const Routine& r, const Expr& e);
    void CheckDepth(const Routine& r);
    Value Enter(const Routine& r, std::vector<Value>& frame);
    void BindArguments(const Routine& r, const Expr& e, std::vector<Value>& frame, std::vector<Value>& temps);
    void InitLocals(const Routine& r, std::vector<Value>& frame);
    [[noreturn]] void RaiseOverflow(const Routine& r);
    Value CallHost(const Expr& e);
    void BindVar(Value& slot, const Expr& arg);
    Value& OuterSlot(const Expr& e);
    // The offset of element idx, or of byte idx (from 1); raises when it lies outside.
    std::size_t ElementIndex(const Type* t, const ArrayData* arr, int64_t idx);
    std::size_t CharIndex(const std::string& s, int64_t idx);
    void Step();
    [[noreturn]] void Rethrow(const Fault& f);

    const Program& prog_;
    RunLimits limits_;
    std::vector<Value> globals_;
    std::vector<Value>* frame_ = nullptr;
    Activation main_{};
    const Activation* act_ = nullptr;
    int depth_ = 0;
    int line_ = 0;
    int steps_ = 0;
    const char* stackLimit_ = nullptr; // below this address the stack is too short for a call
    std::vector<std::shared_ptr<ObjectData>> handling_; // the exceptions of the handlers running
};

} // namespace script
