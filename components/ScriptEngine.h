// TScriptEngine: compiles and runs a script with the routines the program registers. The script
// text and every string a script handles are bytes in the ANSI code page; the messages are shown
// text.
#pragma once
#include "components/ScriptAst.h"
#include "components/ScriptRuntime.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class TScriptEngine {
public:
    TScriptEngine();
    ~TScriptEngine();

    std::string Script;
    // Asked while a script runs, and the limits of a run.
    script::RunLimits Limits;

    // Registers a routine under its declaration ("function GetBuffer: String;"); the
    // declaration must be valid.
    void AddFunction(const std::string& declaration, script::HostFunction fn);
    void ClearFunctions();

    // False when the script does not compile; the messages then say why.
    bool Compile();
    // "[Fehler] (Zeile:Spalte): Text", one per message.
    const QStringList& CompilerMessages() const { return fMessages; }

    // Runs the compiled script; false when it failed, with the error text naming the line.
    bool Execute();
    const QString& ExecErrorText() const { return fExecError; }

private:
    std::vector<script::HostRoutine> fHosts;
    std::unique_ptr<script::Program> fProgram;
    QStringList fMessages;
    QString fExecError;
};
