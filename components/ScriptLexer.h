// The script language's lexer: identifiers and keywords without regard to case, three comment
// forms, quoted strings with character codes, decimal and "$" hexadecimal integers, reals.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

enum class Tok : uint8_t {
    Eof, Ident, IntLit, RealLit, StrLit,
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge,
    LParen, RParen, LBrack, RBrack, Comma, Semi, Colon, Assign, Dot, DotDot, At, Caret,
    kAnd, kArray, kBegin, kCase, kConst, kDiv, kDo, kDownto, kElse, kEnd, kExcept, kFinally,
    kFor, kFunction, kIf, kIn, kMod, kNil, kNot, kOf, kOr, kProcedure, kProgram, kRaise,
    kRecord, kRepeat, kSet, kShl, kShr, kThen, kTo, kTry, kType, kUntil, kVar, kWhile, kXor,
    kWith, kIs, kAs,
};

struct Token {
    Tok kind = Tok::Eof;
    int line = 1, col = 1;
    std::string text;  // identifier as written, or the bytes of a string literal
    std::string lower; // identifier in lower case
    int64_t ival = 0;
    double rval = 0;
};

// A compile error with its position (line and column from 1).
struct Diagnostic {
    int line = 0, col = 0;
    std::string text; // German, UTF-8
};

// The tokens of src, ending with Eof; false with the error when the text cannot be split.
bool Tokenize(std::string_view src, std::vector<Token>& tokens, Diagnostic& error);

// The spelling of a token kind for messages ("';'", "'end'").
std::string TokenSpelling(Tok kind);

} // namespace script
