// The script parser: builds the checked tree of a program and reports the first error with its
// line and column. Types are checked here, so that a script that compiles never meets a value of
// the wrong kind at run time.
#pragma once
#include "components/ScriptAst.h"
#include "components/ScriptLexer.h"
#include <string_view>
#include <vector>

namespace script {

// Nesting of statements and parentheses, and height of an expression tree: the parser and the
// run time walk them recursively on the native stack.
constexpr int kMaxNesting = 200;
constexpr int kMaxExprDepth = 1000;

// A compile error where it was found.
struct CompileError {
    int line, col;
    std::string text; // German, UTF-8
};

// Compiles src into prog (the host routines must be set in prog.hosts); false with the errors,
// every one the parser finds where it can go on past an error, in the order of the text.
bool ParseProgram(std::string_view src, Program& prog, std::vector<Diagnostic>& errors);
// The same, with the first error only.
bool ParseProgram(std::string_view src, Program& prog, Diagnostic& error);

// Parses a routine header such as "function GetBuffer: String;" into r.
bool ParseRoutineDeclaration(std::string_view decl, Routine& r, Diagnostic& error);

// Makes e fit a location of type t, inserting the conversion it needs (a set constructor "[...]"
// becomes a set of t); false when it cannot. Throws CompileError for a constant outside t's range.
bool Coerce(ExprP& e, const Type* t);
// Whether a value of type b may be stored where type a is expected without conversion.
bool SameType(const Type* a, const Type* b);
// The same parameters (names aside) with the same modes, and the same result.
bool SameHeader(const Routine& a, const Routine& b);

} // namespace script
