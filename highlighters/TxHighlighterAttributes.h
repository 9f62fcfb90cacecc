// A language's attributes as one table, in the order it creates them. Names and defaults are what
// stored colour files know, so a row changes only together with those files.
#pragma once
#include "editor/TxEditHighlighter.h"
#include <initializer_list>

struct TTxAttributeSpec {
    // The row's position, named by the language so its accessors can reach the attribute; the
    // frame refuses a table whose ids are not 0, 1, 2 ... in order.
    int id;
    const char* name;
    // The token kinds shown with the attribute.
    std::initializer_list<int> kinds = {};
    // The StandardAttribute index it answers, if any.
    int standard = siNone;
    TColor fore = clNone;
    TFontStyles style = {};
    TColor back = clNone;
    // Unregistered attributes colour tokens but stay out of colour settings and files.
    bool registered = true;
};
