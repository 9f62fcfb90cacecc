// The script routine library: string, conversion and number routines here, the date routines
// (ScriptDates) and the members of the library classes (ScriptClasses) beside it. Each routine is
// checked when the script is compiled and run by number.
#pragma once
#include "components/ScriptAst.h"
#include "components/ScriptClasses.h"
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

// Argument checks shared by the library's units; each sets error when it fails.
std::string TypeMismatch(const Type* want, const Type* got);
bool CheckCount(const std::vector<ExprP>& args, std::size_t lo, std::size_t hi, std::string& error);
bool CheckType(ExprP& e, const Type* t, std::string& error);  // converts e to t where it can
bool CheckInteger(ExprP& e, std::string& error);
bool CheckVariable(const ExprP& e, std::string& error); // may be passed as a var parameter
// Checks args against parameter codes, one letter each: s String, c Char, b Boolean, i integer,
// j Int64, d Double (integers converted), x any number; I, J, D var parameters of integer, Int64
// and Double type. The last `optional` may be left out.
bool CheckParameters(const char* params, int optional, std::vector<ExprP>& args, std::string& error);
bool CheckArgument(char code, ExprP& arg, std::string& error);
// The type of a result code: s, c, b, i, j, d as above; anything else no value.
const Type* ResultOfCode(char code);

// A routine checked by its codes; the last `optional` parameters may be left out.
struct RoutineSignature {
    const char* name; // in lower case
    int id;
    char result;
    const char* params;
    int optional = 0;
};

// Comparison in the ANSI code page, by bytes after folding to lower case when noCase: -1, 0, 1.
int AnsiCompareStrings(const std::string& a, const std::string& b, bool noCase);

// The text of a real as the library writes it: 15 significant digits, "." as the separator,
// an exponent from 1E15 on and below 1E-5.
std::string FloatToStr(double v);

} // namespace script
