// The script routine library: string, conversion, number and date routines, and the members of
// the library classes (string lists and exceptions). Each routine is checked when the script is
// compiled and run by number.
#pragma once
#include "components/ScriptAst.h"
#include <string>
#include <vector>

namespace script {

class Interpreter;

// -1 when the name (in lower case) is no library routine.
int FindBuiltin(const std::string& lowerName);
// Checks the arguments of a call (converting them where needed) and gives its result type;
// false with a message naming the fault.
bool CheckBuiltin(int id, std::vector<ExprP>& args, const Type*& result, std::string& error);
Value RunBuiltin(Interpreter& in, const Expr& call);

// A member of a library class; -1 when cls has no member of that name.
int FindMember(const ClassInfo* cls, const std::string& lowerName);
// The member that an index on the object itself means (Strings of a list); -1 when none.
int DefaultMember(const ClassInfo* cls);
// Checks a use of the member. settable tells whether it may be assigned, with the type it takes.
bool CheckMember(int id, std::vector<ExprP>& args, const Type*& result, bool& settable, const Type*& valueType,
                 std::string& error);
Value RunMember(Interpreter& in, const Expr& e);
void SetMember(Interpreter& in, const Expr& target, Value v);

// ClassName.Create(args).
bool CheckCreate(const ClassInfo* cls, std::vector<ExprP>& args, std::string& error);
Value RunCreate(Interpreter& in, const Expr& e);

// The text of a real as the library writes it: 15 significant digits, "." as the separator,
// an exponent from 1E15 on and below 1E-5.
std::string FloatToStr(double v);

} // namespace script
