// The one list of every highlighter class, by class name, with a factory for each. Static
// libraries drop units nothing refers to, so the classes are listed here instead of registering
// themselves.
#pragma once
#include <memory>
#include <string>
#include <vector>

class QObject;
class TTxCustomHighlighter;

struct TTxHighlighterClass {
    const char* className;  // "TTxPasSyntax"
    TTxCustomHighlighter* (*create)(QObject* owner);
};

const std::vector<TTxHighlighterClass>& AllHighlighterClasses();
// Adds every class to the process-wide register of highlighter classes.
void RegisterAllHighlighters();
// By class name, or by the short name without "TTx" and "Syntax" ("Pas", "uri"), ignoring case;
// nullptr when none matches.
const TTxHighlighterClass* FindHighlighterClass(const std::string& name);
std::unique_ptr<TTxCustomHighlighter> CreateHighlighter(const std::string& name, QObject* owner = nullptr);
