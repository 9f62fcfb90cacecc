// FillChar and Move: the compiled language's byte operations over the values a script holds.
#pragma once
#include "components/ScriptAst.h"
#include <string>
#include <vector>

namespace script {

class Interpreter;

// Checks FillChar(X, Count, Value) and Move(Source, Dest, Count); false with the fault.
bool CheckFillChar(std::vector<ExprP>& args, std::string& error);
bool CheckMove(std::vector<ExprP>& args, std::string& error);
Value RunFillChar(Interpreter& in, const Expr& call);
Value RunMove(Interpreter& in, const Expr& call);

} // namespace script
