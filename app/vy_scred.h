// TfrScriptEditor, the script editor of the multipanel, and the routines by which a script reaches
// the program. Script texts and buffers are std::string bytes in the ANSI code page; captions and
// messages are QString.
#pragma once
#include <string>
#include <string_view>

class TScriptEngine;

// What the script's host routines act on: the active editor, or a plain buffer.
class TScriptHost {
public:
    virtual ~TScriptHost() = default;
    virtual std::string GetBuffer() = 0;
    virtual void SetBuffer(const std::string& text) = 0;
    virtual void NewTab() = 0;
};

// Registers SetBuffer, GetBuffer, NewTab and DeleteHTMLTags under their declarations.
void RegisterHostRoutines(TScriptEngine& engine, TScriptHost& host);

// The text without its tags (a "<" opens one, nested ones counted; a ">" outside a tag is dropped;
// an unclosed tag runs to the end), then "&nbsp;", "&amp;", "&lt;", "&gt;" and "&quot;" decoded in
// one pass from left to right, so that a decoded "&" never starts another entity.
std::string DeleteHTMLTags(std::string_view text);
