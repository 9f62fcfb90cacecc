// Compiling and running a script, and turning its failures into messages.
#include "components/ScriptEngine.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "components/ScriptParser.h"

// Holds the registered routines and the compiled script, and turns failures into text for the
// user. The program points to the routine list, so AddFunction and ClearFunctions discard it and
// Compile must succeed again before Execute. Compile reports through fMessages and Execute through
// fExecError.
TScriptEngine::TScriptEngine() = default;
TScriptEngine::~TScriptEngine() = default;

void TScriptEngine::AddFunction(const std::string& declaration, script::HostFunction fn)
{
    script::HostRoutine h;
    script::Diagnostic error;
    // A bad declaration throws before the list or the program is touched, so both stay as they
    // were.
    if (!script::ParseRoutineDeclaration(declaration, h.decl, error))
        throw Exception("Ungültige Deklaration einer Programmroutine: " + declaration);
    h.fn = std::move(fn);
    fProgram.reset(); // the program points into the list
    fHosts.push_back(std::move(h));
}

void TScriptEngine::ClearFunctions()
{
    fProgram.reset();
    fHosts.clear();
}

bool TScriptEngine::Compile()
{
    fMessages.clear();
    fProgram = std::make_unique<script::Program>();
    fProgram->hosts = &fHosts;
    std::vector<script::Diagnostic> errors;
    if (script::ParseProgram(Script, *fProgram, errors))
        return true;
    // The partly built program is dropped, so Execute refuses to run after a failed compilation.
    fProgram.reset();
    for (const script::Diagnostic& error : errors)
        fMessages << QStringLiteral("[Fehler] (%1:%2): %3").arg(error.line).arg(error.col).arg(QString::fromStdString(error.text));
    return false;
}

bool TScriptEngine::Execute()
{
    fExecError.clear();
    if (!fProgram) {
        fExecError = QStringLiteral("Das Skript ist nicht übersetzt.");
        return false;
    }
    // Raised and Aborted become error text; other C++ exceptions pass on to the caller.
    try {
        script::Interpreter run(*fProgram, Limits);
        run.Run();
        return true;
    } catch (const script::Raised& r) {
        fExecError = QStringLiteral("%1 (Zeile %2)").arg(AnsiToQString(r.exc->message)).arg(r.line);
        // The base class adds nothing to the message, so its name is left out.
        if (r.exc->cls != &script::kExceptionClass)
            fExecError = AnsiToQString(r.exc->cls->name) + QStringLiteral(": ") + fExecError;
    } catch (const script::Aborted& a) {
        fExecError = QString::fromStdString(a.message);
    }
    return false;
}
