// A script engine with SetBuffer and GetBuffer bound to strings, as the program's routines give them.
#pragma once
#include "components/ScriptEngine.h"
#include <string>

struct TScriptRunner {
    TScriptEngine engine;
    std::string input, buffer;

    TScriptRunner()
    {
        engine.AddFunction("procedure SetBuffer(const ABuffer: String);", [this](std::vector<script::Value>& a) {
            buffer = a[0].s;
            return script::Value();
        });
        engine.AddFunction("function GetBuffer: String;",
                           [this](std::vector<script::Value>&) { return script::Value::Str(input); });
    }
    // Compiles and runs; the compiler messages or the run-time error, else "".
    std::string Run(const std::string& text)
    {
        engine.Script = text;
        if (!engine.Compile())
            return engine.CompilerMessages().join("\n").toStdString();
        if (!engine.Execute())
            return engine.ExecErrorText().toStdString();
        return "";
    }
    // The buffer the script leaves, or the error text marked with "!".
    std::string Result(const std::string& text)
    {
        std::string error = Run(text);
        return error.empty() ? buffer : "!" + error;
    }
    // The String expression's value, or the error text marked with "!".
    std::string Value(const std::string& setup, const std::string& expr)
    {
        return Result("var S: String; I: Integer; K: Int64; D: TDateTime;\nbegin\n" + setup + "\nSetBuffer(" + expr +
                      ");\nend.");
    }
};
