// The script library's date routines: TDateTime is a Double counting days from 30.12.1899, its
// fraction the time of day. Texts use the German formats the program shows dates in.
#pragma once
#include "components/ScriptAst.h"
#include <string>
#include <vector>

namespace script {

class Interpreter;

// Date routine numbers follow the library's own, so that one number names a routine.
constexpr int kDateRoutineBase = 1000;

// -1 when the name (in lower case) is no date routine; else its number from kDateRoutineBase.
int FindDateRoutine(const std::string& lowerName);
bool CheckDateRoutine(int id, std::vector<ExprP>& args, const Type*& result, std::string& error);
Value RunDateRoutine(Interpreter& in, const Expr& call);

// FormatDateTime's pattern language ("dd.mm.yyyy", "dddd", "hh:nn", "c", quoted literals ...).
std::string FormatDateTime(const std::string& fmt, double value);

} // namespace script
