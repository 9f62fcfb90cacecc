// The SQL highlighter's word lists and which of them each dialect loads.
#pragma once
#include "highlighters/TxHighlighterSQL.h"
#include <vector>

struct TSQLWordList {
    const char* words;  // separated by ", "
    int kind;           // TTxSQLSyntax::TSQLTokenKind
};

// The lists a dialect adds to its keyword list, in the order it adds them.
const std::vector<TSQLWordList>& SQLDialectWordLists(TSQLDialect dialect);
