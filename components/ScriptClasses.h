// The script library's classes: string lists (TStrings, TStringList), streams (TStream,
// TMemoryStream, TStringStream, TFileStream) and exceptions, with their members. A member is
// checked when the script is compiled and run by number.
#pragma once
#include "components/ScriptAst.h"
#include <string>
#include <vector>

namespace script {

class Interpreter;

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

// The classes' types and constants: TDuplicates, TSeekOrigin, the file and share modes.
void RegisterClassTypes(TypeRegistry& reg);

} // namespace script
