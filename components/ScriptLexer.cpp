// Splitting a script into tokens.
#include "components/ScriptLexer.h"
#include "platform/CodePage.h"
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace script {
namespace {

// Turns a script's text into a list of tokens in one pass from left to right. Run is the loop: it
// skips blanks and comments, notes line and column, lets Next read one token, and closes the list
// with an Eof token. Next chooses by the first byte and leaves digits to Number, quotes and
// character codes to String. They share the read offset and the line bookkeeping, so a step over a
// line break has to go through Advance. The first error ends the run with its position in the
// diagnostic. TokenSpelling turns a kind back into words for messages.
struct Keyword {
    const char* text;
    Tok kind;
};
// Must be spelled in lower case, because Next compares them with the lower-case form of the word.
// TokenSpelling reads the same table backwards, so a keyword added here gets its message text too.
constexpr Keyword kKeywords[] = {
    {"and", Tok::kAnd},       {"array", Tok::kArray},     {"begin", Tok::kBegin},   {"case", Tok::kCase},
    {"const", Tok::kConst},   {"div", Tok::kDiv},         {"do", Tok::kDo},         {"downto", Tok::kDownto},
    {"else", Tok::kElse},     {"end", Tok::kEnd},         {"except", Tok::kExcept}, {"finally", Tok::kFinally},
    {"for", Tok::kFor},       {"function", Tok::kFunction}, {"if", Tok::kIf},       {"in", Tok::kIn},
    {"mod", Tok::kMod},       {"nil", Tok::kNil},         {"not", Tok::kNot},       {"of", Tok::kOf},
    {"or", Tok::kOr},         {"procedure", Tok::kProcedure}, {"program", Tok::kProgram}, {"raise", Tok::kRaise},
    {"repeat", Tok::kRepeat}, {"shl", Tok::kShl},         {"shr", Tok::kShr},       {"then", Tok::kThen},
    {"to", Tok::kTo},         {"try", Tok::kTry},         {"type", Tok::kType},     {"until", Tok::kUntil},
    {"var", Tok::kVar},       {"while", Tok::kWhile},     {"xor", Tok::kXor},       {"record", Tok::kRecord},
    {"set", Tok::kSet},       {"with", Tok::kWith},       {"is", Tok::kIs},         {"as", Tok::kAs},
};

// Plain letters only: a byte above 127 starts no identifier and is accepted just inside comments
// and quoted strings.
bool IsIdentStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

class Lexer {
public:
    Lexer(std::string_view src, std::vector<Token>& out, Diagnostic& err) : src_(src), out_(out), err_(err) {}

    // The position is taken after the blanks and before Next moves on, so it marks the token's
    // first byte. At the end of the text the fresh token is pushed as it is, since Eof is the
    // default kind; an empty script therefore gives one token.
    bool Run()
    {
        for (;;) {
            if (!SkipBlanksAndComments())
                return false;
            Token t;
            t.line = line_;
            t.col = Col();
            if (pos_ >= src_.size()) {
                out_.push_back(t);
                return true;
            }
            if (!Next(t))
                return false;
            out_.push_back(std::move(t));
        }
    }

private:
    int Col() const { return static_cast<int>(pos_ - lineStart_) + 1; }
    // Reading past the end gives 0, which is no digit, letter or sign, so lookahead and the digit
    // loops need no bounds test of their own.
    unsigned char At(std::size_t p) const { return p < src_.size() ? static_cast<unsigned char>(src_[p]) : 0; }

    // Counts a line at LF, or at a CR with no LF behind it. The CR of a CR LF pair is passed
    // without counting, so the pair makes one line. Must not be called at the end of the text, as
    // it reads src_ directly.
    void Advance()
    {
        if (src_[pos_] == '\n' || (src_[pos_] == '\r' && At(pos_ + 1) != '\n')) {
            ++line_;
            lineStart_ = pos_ + 1;
        }
        ++pos_;
    }

    bool Fail(int line, int col, std::string text)
    {
        err_ = {line, col, std::move(text)};
        return false;
    }

    bool SkipBlanksAndComments()
    {
        while (pos_ < src_.size()) {
            unsigned char c = At(pos_);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0x1A) {
                Advance();
            } else if (c == '/' && At(pos_ + 1) == '/') {
                // Stops in front of the line break so that the outer loop passes it through
                // Advance and the line is counted.
                while (pos_ < src_.size() && src_[pos_] != '\r' && src_[pos_] != '\n')
                    ++pos_;
            } else if (c == '{' || (c == '(' && At(pos_ + 1) == '*')) {
                // An unclosed comment is noticed at the end of the text; the message should point
                // to where it began.
                int line = line_, col = Col();
                bool brace = c == '{';
                // Both characters of the opening are passed at once, so the star in "(*)" cannot
                // also serve as part of the closing. Comments do not nest: the first closing of
                // the same form ends them.
                pos_ += brace ? 1 : 2;
                for (;;) {
                    if (pos_ >= src_.size())
                        return Fail(line, col, "Kommentar nicht abgeschlossen");
                    if (brace && src_[pos_] == '}') {
                        ++pos_;
                        break;
                    }
                    if (!brace && src_[pos_] == '*' && At(pos_ + 1) == ')') {
                        pos_ += 2;
                        break;
                    }
                    Advance();
                }
            } else {
                break;
            }
        }
        return true;
    }

    // Expects a byte that is neither blank nor the start of a comment, with t.line and t.col
    // already set. Returns false after Fail has filled in the error.
    bool Next(Token& t)
    {
        unsigned char c = At(pos_);
        if (IsIdentStart(c)) {
            std::size_t b = pos_;
            while (IsIdentStart(At(pos_)) || IsDigit(At(pos_)))
                ++pos_;
            t.text.assign(src_.substr(b, pos_ - b));
            for (char ch : t.text)
                t.lower += Lower(ch);
            t.kind = Tok::Ident;
            for (const Keyword& k : kKeywords)
                if (t.lower == k.text)
                    t.kind = k.kind;
            return true;
        }
        if (IsDigit(c))
            return Number(t);
        if (c == '$') {
            ++pos_;
            if (!IsHexDigit(At(pos_)))
                return Fail(t.line, t.col, "Hexadezimalzahl erwartet");
            uint64_t v = 0;
            while (IsHexDigit(At(pos_))) {
                unsigned char h = At(pos_++);
                int d = IsDigit(h) ? h - '0' : (Lower(static_cast<char>(h)) - 'a' + 10);
                // If one of the top four bits is in use, another digit would push it out. Sixteen
                // digits still fit.
                if (v >> 60)
                    return Fail(t.line, t.col, "Zahl zu groß");
                v = v * 16 + static_cast<uint64_t>(d);
            }
            t.kind = Tok::IntLit;
            // The bits are kept as they are, so $FFFFFFFFFFFFFFFF becomes -1.
            t.ival = static_cast<int64_t>(v);
            return true;
        }
        if (c == '\'' || c == '#')
            return String(t);
        // The sign in c is consumed here and n is just looked at; two() consumes n as well when
        // both form one token, as in ":=".
        ++pos_;
        unsigned char n = At(pos_);
        auto two = [&](Tok k) {
            ++pos_;
            t.kind = k;
            return true;
        };
        switch (c) {
        case '+': t.kind = Tok::Plus; return true;
        case '-': t.kind = Tok::Minus; return true;
        case '*': t.kind = Tok::Star; return true;
        case '/': t.kind = Tok::Slash; return true;
        case '=': t.kind = Tok::Eq; return true;
        case '<':
            if (n == '>') return two(Tok::Ne);
            if (n == '=') return two(Tok::Le);
            t.kind = Tok::Lt;
            return true;
        case '>':
            if (n == '=') return two(Tok::Ge);
            t.kind = Tok::Gt;
            return true;
        case '(': t.kind = Tok::LParen; return true;
        case ')': t.kind = Tok::RParen; return true;
        case '[': t.kind = Tok::LBrack; return true;
        case ']': t.kind = Tok::RBrack; return true;
        case ',': t.kind = Tok::Comma; return true;
        case ';': t.kind = Tok::Semi; return true;
        case ':':
            if (n == '=') return two(Tok::Assign);
            t.kind = Tok::Colon;
            return true;
        case '@': t.kind = Tok::At; return true;
        case '^': t.kind = Tok::Caret; return true;
        case '.':
            if (n == '.') return two(Tok::DotDot);
            t.kind = Tok::Dot;
            return true;
        default:
            // The script's byte is converted because diagnostic texts are UTF-8.
            return Fail(t.line, t.col,
                        "Unerwartetes Zeichen '" + AnsiToQString(std::string(1, static_cast<char>(c))).toStdString() + "'");
        }
    }

    bool Number(Token& t)
    {
        std::size_t b = pos_;
        while (IsDigit(At(pos_)))
            ++pos_;
        bool real = false;
        // "1..5" is a range, not a real.
        if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
            real = true;
            ++pos_;
            while (IsDigit(At(pos_)))
                ++pos_;
        }
        // The "e" belongs to the number only if digits follow it, with or without a sign. In
        // "2else" the number is 2 and the keyword starts at the "e".
        if ((At(pos_) == 'e' || At(pos_) == 'E') &&
            (IsDigit(At(pos_ + 1)) || ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && IsDigit(At(pos_ + 2))))) {
            real = true;
            // Passes the "e" and the sign or first digit after it; the loop takes the remaining
            // digits.
            pos_ += 2;
            while (IsDigit(At(pos_)))
                ++pos_;
        }
        std::string text(src_.substr(b, pos_ - b));
        if (real) {
            t.kind = Tok::RealLit;
            t.rval = std::strtod(text.c_str(), nullptr);
            return true;
        }
        // strtoull reports overflow through errno and does not clear it, so an old value has to go
        // first.
        errno = 0;
        unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
        if (errno == ERANGE || v > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
            return Fail(t.line, t.col, "Zahl zu groß");
        t.kind = Tok::IntLit;
        t.ival = static_cast<int64_t>(v);
        return true;
    }

    // 'it''s'#13#10'next': quoted parts and character codes in any sequence form one string.
    bool String(Token& t)
    {
        t.kind = Tok::StrLit;
        for (;;) {
            unsigned char c = At(pos_);
            if (c == '\'') {
                int line = line_, col = Col();
                ++pos_;
                for (;;) {
                    // A quoted part has to end on its own line. This also lets the loop advance
                    // pos_ directly without counting lines.
                    if (pos_ >= src_.size() || src_[pos_] == '\r' || src_[pos_] == '\n')
                        return Fail(line, col, "Zeichenkette nicht abgeschlossen");
                    if (src_[pos_] == '\'') {
                        // Two quotes in a row stand for one in the text and do not end the part.
                        if (At(pos_ + 1) == '\'') {
                            t.text += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    t.text += src_[pos_++];
                }
            } else if (c == '#') {
                int col = Col();
                ++pos_;
                uint32_t v = 0;
                bool any = false;
                if (At(pos_) == '$') {
                    ++pos_;
                    // The limit ends the loop long before v could overflow. Whatever stops it
                    // there is above 255 and is refused below; the decimal loop works the same
                    // way.
                    while (IsHexDigit(At(pos_)) && v < 0x1000) {
                        unsigned char h = At(pos_++);
                        v = v * 16 + static_cast<uint32_t>(IsDigit(h) ? h - '0' : Lower(static_cast<char>(h)) - 'a' + 10);
                        any = true;
                    }
                } else {
                    while (IsDigit(At(pos_)) && v < 1000) {
                        v = v * 10 + static_cast<uint32_t>(At(pos_++) - '0');
                        any = true;
                    }
                }
                if (!any || v > 255)
                    return Fail(line_, col, "Ungültiger Zeichencode");
                t.text += static_cast<char>(v);
            } else {
                // Any other byte ends the literal and is left for the next token.
                return true;
            }
        }
    }

    // A view and two references: the text, the list and the diagnostic have to outlive the lexer.
    std::string_view src_;
    std::vector<Token>& out_;
    Diagnostic& err_;
    std::size_t pos_ = 0, lineStart_ = 0;
    int line_ = 1;
};

} // namespace

// On failure the list still holds the tokens read before the error, without an Eof.
bool Tokenize(std::string_view src, std::vector<Token>& tokens, Diagnostic& error)
{
    tokens.clear();
    return Lexer(src, tokens, error).Run();
}

std::string TokenSpelling(Tok kind)
{
    switch (kind) {
    case Tok::Eof: return "Dateiende";
    case Tok::Ident: return "Bezeichner";
    case Tok::IntLit: case Tok::RealLit: return "Zahl";
    case Tok::StrLit: return "Zeichenkette";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Eq: return "'='";
    case Tok::Ne: return "'<>'";
    case Tok::Lt: return "'<'";
    case Tok::Le: return "'<='";
    case Tok::Gt: return "'>'";
    case Tok::Ge: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBrack: return "'['";
    case Tok::RBrack: return "']'";
    case Tok::Comma: return "','";
    case Tok::Semi: return "';'";
    case Tok::Colon: return "':'";
    case Tok::Assign: return "':='";
    case Tok::Dot: return "'.'";
    case Tok::DotDot: return "'..'";
    case Tok::At: return "'@'";
    case Tok::Caret: return "'^'";
    default: break;
    }
    // The remaining kinds are keywords, quoted with their spelling from the table.
    for (const Keyword& k : kKeywords)
        if (k.kind == kind)
            return std::string("'") + k.text + "'";
    return "?";
}

} // namespace script
