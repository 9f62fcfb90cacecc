// The frame every language highlighter is built on: a bounded line cursor, the token and range
// bookkeeping behind the base class's scanning calls, the shared character, keyword and operator
// tables, and the small scanners most languages have in common.
#pragma once
#include "editor/TxEditHighlighter.h"
#include "highlighters/TxHighlighterAttributes.h"
#include "platform/Strings.h"
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Character tables, built once on first use and shared by every instance.

using TTxCharValues = std::array<int, 256>;

// Letters 1..26 regardless of case, '_' 31, everything else 0.
const TTxCharValues& FoldedCharValues();
// 'A'..'Z' 1..26, 'a'..'z' 2..27, everything else 0.
const TTxCharValues& CaseSensitiveCharValues();
// '0'..'9', 'A'..'Z', '_', 'a'..'z'.
const TTxCharSet& StdWordChars();
inline bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(unsigned char c) { return IsAsciiDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// StdWordChars plus the Latin-1 letters 192..214, 216..246, 248..255.
const TTxCharSet& LatinIdentChars();

// ---------------------------------------------------------------------------------------------
// The line being scanned. The cursor copies the line into a buffer padded with NUL bytes on both
// sides, so scanners may look a few bytes ahead or one behind without leaving it; At() answers 0
// for any index outside the line. The buffer is reused, so a line costs one copy and no allocation
// once the buffer has grown.

// Long runs of a character set are read 32 bytes a test where the processor can; a test may ask
// for the byte table instead. Returns whether the wide reader is now used.
bool SetWideRunsForTest(bool wide);

class TTxLineCursor {
public:
    static constexpr int kPad = 16;

    // text: the line's bytes from byte base on (a resumed scan holds only its end part).
    void Assign(std::string_view text, int base = 0);
    // Where the bytes held end, counted from the line's start.
    int Length() const { return len_; }
    // Indexed from the line's start: valid from Data()[Base() - kPad] to Data()[Length() + kPad - 1];
    // the end reads as NUL.
    const char* Data() const { return data_; }
    int Base() const { return base_; }
    unsigned char At(int i) const
    {
        return static_cast<unsigned>(i - base_) < static_cast<unsigned>(len_ - base_) ? static_cast<unsigned char>(data_[i])
                                                                                      : 0;
    }

private:
    struct Free {
        void operator()(char* p) const;
    };
    // Grown only, never cleared: a long line would otherwise cost a second pass to zero it.
    std::unique_ptr<char, Free> buf_;
    std::size_t capacity_ = 0;
    const char* data_ = kEmpty + kPad;
    int base_ = 0;
    int len_ = 0;
    static constexpr char kEmpty[2 * kPad] = {};
};

// ---------------------------------------------------------------------------------------------
// Keyword table: N slots chosen by a hash of the word (a sum of per-byte values, unsigned); each
// slot holds its candidates in the order they were added. A word whose hash is N or more is never
// a keyword, which is part of the languages' behaviour.

class TTxKeywordTable {
public:
    struct Entry {
        std::string word;
        int kind;
        int tag;  // the member's own condition (version, range) checked by its accept callback
    };

    // folded: candidates match regardless of ASCII letter case; otherwise byte for byte.
    TTxKeywordTable(int slotCount, const TTxCharValues& values, bool folded);
    // Candidates match where every byte has the same value: case-folded and, since digits are all
    // worth 0, any digit matches any digit ("COOKIE1" matches "cookie7").
    static TTxKeywordTable ByValues(int slotCount, const TTxCharValues& values);

    // Words whose hash falls outside the table are dropped: no word can ever reach them.
    void Add(std::string_view word, int kind, int tag = 0);
    // Every word of a list separated by commas, blanks or line breaks.
    void AddList(std::string_view words, int kind, int tag = 0);

    int Slots() const { return static_cast<int>(slots_.size()); }
    const TTxCharValues& Values() const { return *values_; }
    unsigned HashOf(const char* p, int len) const;
    bool Equals(const Entry& e, const char* p, int len) const;

    // The first candidate of slot hash equal to the len bytes at p that accept(entry) takes.
    template <class Accept>
    const Entry* Find(unsigned hash, const char* p, int len, Accept accept) const
    {
        if (hash >= slots_.size())
            return nullptr;
        for (const Entry& e : slots_[hash])
            if (Equals(e, p, len) && accept(e))
                return &e;
        return nullptr;
    }
    const Entry* Find(unsigned hash, const char* p, int len) const
    {
        return Find(hash, p, len, [](const Entry&) { return true; });
    }
    // Hash of the whole run of wordChars at p and lookup; len gets the run's length.
    const Entry* FindWord(const char* p, const TTxCharSet& wordChars, int& len) const;

private:
    std::vector<std::vector<Entry>> slots_;
    const TTxCharValues* values_;
    bool folded_;
    bool byValues_ = false;
};

// The hash of the hash-entry members: h := h * 7 + value over the run of wordChars at p, unsigned
// (it wraps on long words), masked; len gets the run's length.
unsigned HashTimesSeven(const char* p, const TTxCharSet& wordChars, const TTxCharValues& values, unsigned mask,
                        int& len);

// Looks a word up in a hash-entry list (entries chained by length); nullptr when absent.
class TTxHashEntry;
class TTxHashEntryList;
const TTxHashEntry* FindHashEntry(const TTxHashEntryList& list, unsigned hash, const char* p, int len,
                                  bool folded);

// Keyword lists an owner sets: the words of source, upper-cased, into list (which sorts and drops
// duplicates by its own comparison, the one its lookups use). The caller's list stays as it was.
class TStrings;
class TStringList;
void AssignUpperCased(TStringList& list, const TStrings& source);

// A sorted keyword list an owner may replace. It knows its longest word, so a lookup of a longer
// one (a run of megabytes) is answered without copying and upper-casing it.
class TTxKeyWordList : public TStringList {
public:
    TTxKeyWordList() { OnChanging = [this](TObject*) { longest_ = -1; }; }
    TTxKeyWordList(const TTxKeyWordList&) = delete;
    TTxKeyWordList& operator=(const TTxKeyWordList&) = delete;
    // Whether the list holds word upper-cased, by the list's own comparison.
    bool HoldsUpperCased(std::string_view word) const;

private:
    mutable int longest_ = -1;  // -1: not known since the last change
};

// ---------------------------------------------------------------------------------------------
// Operators and punctuation matched longest first, all of one token kind (the caller's).

class TTxOperatorTable {
public:
    TTxOperatorTable(std::initializer_list<const char*> ops);
    // Length of the longest operator at p (0 for none). p must be NUL-terminated.
    int Match(const char* p) const;

private:
    std::array<std::vector<std::string>, 256> byFirst_;
};

// The operators of C, shared by the members that have exactly these.
const TTxOperatorTable& COperators();

// ---------------------------------------------------------------------------------------------

// How a quoted string treats its quote character inside it.
enum TTxStringEscape {
    seNone,      // the next quote closes
    seDoubled,   // two quotes in a row stand for one and do not close
    seBackslash  // a backslash takes the next byte with it
};
// Where a string scan stopped.
enum TTxStringEnd {
    sxClosed,    // after the closing quote
    sxOpen,      // at the end of the line, unclosed
    sxContinued  // unclosed, and the line ends in the escaping backslash
};

// What a language tells the frame about itself.
struct TTxLanguageInfo {
    const char* title;             // LanguageTitle
    const char* filter;            // built-in DefaultFilter
    int lineEndKind;               // the one kind meaning the line's end
    std::uintptr_t clearRange = 0; // the range of no open construct
    std::uintptr_t rangeCount = 1; // ranges are 0 .. rangeCount-1 (0: any value)
    bool keepsDoubleBytes = true;  // unknown lead bytes take their trail byte along
    // The scan can go on from a state saved between two tokens: the position, the range, the last
    // token kind and SaveLineState say all that decides the tokens after it, and no scanner reads
    // more than kLookBehind bytes back.
    bool resumable = false;
    // How far past the byte it stops at a scanner may read (ScanReach).
    int scanReach = TTxCustomHighlighter::kDefaultScanReach;
};

class TTxFamilyHighlighter : public TTxCustomHighlighter {
public:
    ~TTxFamilyHighlighter() override;

    bool AtLineEnd() const override { return tokenKind_ == info_.lineEndKind; }
    std::uintptr_t RangeState() const override { return range_; }
    void RestoreRange(std::uintptr_t value) override { range_ = value; }
    void ClearRange() override { range_ = info_.clearRange; }
    std::string CurrentTokenText() const override;
    // The attribute mapped to CurrentTokenKind, which a language may report differently from
    // the kind its scanner found.
    TTxHighlighterAttributes* CurrentTokenAttribute() const override;
    int CurrentTokenKind() const override { return tokenKind_; }
    // Final, as the walk reads the token's fields and scans without asking these.
    int CurrentTokenStart() const final { return tokenStart_; }
    void ScanNextToken() final;
    bool NextLineToken(TTxTokenWalk& walk, TTxLineToken& token) override;
    int ScanRestOfLine(TTxTokenWalk& walk) override;
    void BeginLine(const std::string& lineText, int lineIndex) override { BeginLineView(lineText, lineIndex); }
    // The cursor copies the line, so the bytes need not outlive the call.
    void BeginLineView(std::string_view lineText, int lineIndex) override;
    // Copies the line only up to a margin past need; a token that starts before need and runs
    // into the margin makes the cursor take the whole line and scan it again up to that token.
    void BeginLineUpTo(std::string_view lineText, int lineIndex, std::size_t need) override;
    // How far past a token's end the scanners may look; a part of a line is copied with twice
    // this beyond what its reader needs.
    static constexpr int kPartMargin = 64 * 1024;
    bool CanResumeScan() const override { return info_.resumable; }
    int ScanReach() const override { return info_.scanReach; }
    void SetScanMarks(TTxScanMarks* marks) override { marks_ = info_.resumable ? marks : nullptr; }
    // Copies the line from a little before the state on, up to a margin past need.
    void ResumeLine(std::string_view lineText, int lineIndex, const TTxScanState& state, std::size_t need) override;
    void ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                        std::size_t need) override;
    // How far before a resumed state the line is copied, for scanners that look back.
    static constexpr int kLookBehind = kResumeLookBehind;
    // A run taken with a resume code is marked inside only once it is this long: from then on the
    // token's kind may depend neither on its bytes nor on where it ends.
    static constexpr int kLongRun = 64 * 1024;
    // Bytes between two states taken inside such a run.
    static constexpr int kRunMarkStep = 16 * 1024;
    TTxHighlighterAttributes* StandardAttribute(int index) const override;
    std::string LanguageTitle() const override { return info_.title; }
    bool StoresDefaultFilter() const override { return DefaultFilter() != info_.filter; }

    // What the invariant checks need to know.
    int LineEndKind() const { return info_.lineEndKind; }
    virtual bool IsKnownRange(std::uintptr_t value) const;
    // Whether kind is one the language declared (with an attribute or explicitly without).
    bool HasKind(int kind) const;
    bool KeepsDoubleBytes() const { return info_.keepsDoubleBytes; }
    int CurrentTokenLength() const final { return pos_ - tokenStart_; }

protected:
    TTxFamilyHighlighter(QObject* owner, const TTxLanguageInfo& info);

    // Construction, in this order: attributes, then FinishConstruction.
    // Creates, registers and maps the attributes of the table; the line's end needs no row.
    void AddAttributes(std::initializer_list<TTxAttributeSpec> table);
    // The attribute of a table row by its id.
    TTxHighlighterAttributes* TableAttribute(int id) const { return table_[static_cast<std::size_t>(id)]; }
    // Creates an attribute with its defaults; registered ones appear in colour settings and files.
    TTxHighlighterAttributes* AddAttribute(const char* name, TColor fore = clNone, TFontStyles style = {},
                                           TColor back = clNone, bool registered = true);
    void MapKind(int kind, TTxHighlighterAttributes* attr);  // attr may be nil
    void MapStandard(int index, TTxHighlighterAttributes* attr);
    // Connects the attributes' change reports, clears the range and sets the filter.
    void FinishConstruction();

    // Scans one token from pos_ and sets tokenKind_ (and range_ when a construct opens or closes).
    // A scan that takes no byte and is not the line's end is repeated (up to kEmptyTokenTries
    // times), so it must change the state that decides the next scan.
    virtual void Scan() = 0;
    static constexpr int kEmptyTokenTries = 8;
    virtual void ResetLineState() {}
    virtual void ClearTokenFlags() {}
    // A resumable language's state within a line beyond the range (what ResetLineState clears).
    virtual void SaveLineState(std::intptr_t (&extra)[2]) const { static_cast<void>(extra); }
    virtual void RestoreLineState(const std::intptr_t (&extra)[2]) { static_cast<void>(extra); }
    // Goes on with a token from inside its run, taken with this resume code (SkipWhile,
    // SkipString); tokenStart_ and the state are set, pos_ is inside the run.
    virtual void ResumeToken(int resume) { static_cast<void>(resume); }
    // Resume codes the frame goes on with itself; a language's own codes are positive.
    // The token runs to the line's end (TakeToLineEnd) or to its first break (TakeToLineBreak).
    static constexpr int kResumeToLineEnd = -1;
    static constexpr int kResumeToLineBreak = -2;
    // range_ names the open construct the token is the body of, and Scan() for that range takes
    // the rest of the body from any byte of it that is no blank, line break or NUL, ending as the
    // scan from the construct's opener ends.
    static constexpr int kResumeInRange = -3;
    // Codes from here down: a string body of TakeString, its quote and escape folded in.
    static constexpr int kResumeString = -16;
    // Codes from here down: a body of TakeQuotedToBreak, its quote and backslash rule folded in
    // (below every code of kResumeString).
    static constexpr int kResumeQuotedToBreak = kResumeString - 1024;
    // For a language's own loop over a resumable run: the byte from which a mark is due, and the
    // mark itself (which moves markFrom on, to the next byte where it took none), then NoteRunEnd
    // once the loop ends at the line's end.
    int RunMarkFrom(int resume) const
    {
        return resume && marks_ ? std::max(markAt_, tokenStart_ + kLongRun) : std::numeric_limits<int>::max();
    }
    void MarkInRun(int resume, int& markFrom);
    void NoteRunEnd(int resume);

    // Bytes around the scan position; 0 outside the line.
    unsigned char Cur() const { return line_.At(pos_); }
    unsigned char Peek(int offset) const { return line_.At(pos_ + offset); }
    const char* Here() const { return line_.Data() + pos_; }
    int LineLength() const { return line_.Length(); }

    // Shared scanners; each advances pos_ and leaves the kind to the caller unless it takes one.
    void SkipBlanks();          // bytes 1..32 other than CR and LF
    // One byte, then further bytes 1..32 other than tab, CR and LF: a tab starts a run of its own.
    void SkipBlankRun();
    void SkipLineBreak();       // CR with an LF right after it, or a lone CR or LF
    void SkipWhile(const TTxCharSet& chars);
    // SkipWhile for a token that ResumeToken(resume) can go on with from any byte of the run:
    // a long run is marked inside, and one cut at the end of a part of the line ends it there.
    void SkipWhile(const TTxCharSet& chars, int resume);
    // The bytes of chars, except that a '.' followed by another '.' ends the run before it, so a
    // range "1..2" leaves the dots to the scanners after the number.
    void SkipNumberRun(const TTxCharSet& chars);
    void SkipUnknown();         // one byte, or a double-byte character whole
    void SkipToLineEnd();      // up to the NUL that ends the line
    // SkipToLineEnd for a token that ResumeToken(resume) goes on with: a long one is marked inside.
    void SkipToLineEnd(int resume) { SkipToEndMarked(resume, false); }
    void SkipToLineBreak();    // up to that NUL or the first CR or LF
    // The same as a token of kind that is marked inside; nothing after it in the token.
    void TakeToLineEnd(int kind);
    void TakeToLineBreak(int kind);
    // Up to and past close; to the line's end when it does not occur (answers false).
    bool SkipPast(const char* close);
    // SkipPast for the body of a construct that openRange continues: range_ is openRange from
    // here on (the caller closes it when close was found), and the body is marked inside, so
    // Scan() for that range must go on with it (kResumeInRange).
    bool SkipPast(const char* close, std::uintptr_t openRange);
    // The body of a string whose opening quote is already consumed. resume: as for SkipWhile;
    // the string is marked only between whole characters and escapes.
    TTxStringEnd SkipString(char quote, TTxStringEscape escape, int resume = 0);
    // SkipString as a token of kind that is marked inside; nothing after it in the token.
    TTxStringEnd TakeString(char quote, TTxStringEscape escape, int kind);
    // Consumes an opening quote at the position. Where two more of the same quote follow, the first
    // two are passed over and the third opens the string: it never closes the string itself, so
    // three quotes leave it open and a fourth closes it. Every member with this rule uses this.
    void SkipTripledOpening(char quote);
    // The body of a string that ends with its line: past the next quote; a CR or LF stops it and
    // belongs to the token; the line's end leaves it unclosed. backslashTakesLf: a backslash right
    // before an LF takes the LF into the string and goes on.
    // resume: as for SkipWhile.
    void SkipQuotedToBreak(char quote, bool backslashTakesLf = false, int resume = 0);
    // SkipQuotedToBreak as a token of kind that is marked inside; nothing after it in the token.
    void TakeQuotedToBreak(char quote, bool backslashTakesLf, int kind);
    // A zero byte ends the line and a CR or LF is a line break of breakKind; answers whether the
    // current byte was one of them. Range-carrying constructs call this first so they stay open.
    bool ScanLineEnd(int breakKind);
    // ScanLineEnd, or else a run of blanks (bytes 1..32) of spaceKind; answers whether either took.
    bool ScanLineEndOrBlanks(int spaceKind);
    // The longest operator of the table at the position, of the given kind; false when none starts here.
    bool ScanOperator(const TTxOperatorTable& table, int kind);
    // The common word scanner: kind from the table (or identKind), then over the whole word.
    int ScanKeywordWord(const TTxKeywordTable& table, const TTxCharSet& wordChars, int identKind);

    TTxLineCursor line_;
    int pos_ = 0;
    int tokenStart_ = 0;
    int tokenKind_ = 0;
    int lineIndex_ = 0;
    std::uintptr_t range_ = 0;

private:
    void ScanToken();  // ScanNextToken, inline where the walk scans
    void ScanTokenOnce();
    // The first token of a line begun from state, then the part check of ScanToken.
    void StartFrom(const TTxScanState& state);
    void CheckPartEnd();
    void TakeMark(int resume);
    // The scanner's state as at byte at (inside a long run it may lie past the bytes held).
    void MarkAt(int at, int resume);
    // A run that reached the end of the part held goes on in place in the line's source, up to
    // its RunReach, its states taken; the part's scan ends at the end of the bytes held.
    void ReadRunOnInPlace(const TTxCharSet& chars, int resume);
    void GoOnInToken(int resume);
    void SkipToEndMarked(int resume, bool toBreak);
    // Over the bytes that are none of 0, a and b, up to the next mark due or the line's end;
    // answers whether it stopped at the mark.
    bool SkipPlainRun(int markFrom, unsigned char a, unsigned char b);
    void ResetMarking();
    // The cursor holds a part of the line: take all of it and scan again up to the current token.
    void TakeWholeLine();
    bool PartNearEnd() const { return partial_ && pos_ > line_.Length() - kPartMargin; }

    // While the cursor holds only a part of the line (BeginLineUpTo): the whole line, the reader's
    // need and the range the line began with.
    bool partial_ = false;
    std::string_view wholeLine_;
    // Or, for a line resumed from a state, its source: the whole line is read from it only when
    // it is needed. A line resumed from its bytes is read through viewSource_.
    const TTxLineSource* source_ = nullptr;
    struct TViewSource final : TTxLineSource {
        std::string_view text;
        std::size_t Length() const override { return text.size(); }
        std::string_view Part(std::size_t from, std::size_t count, std::string&) const override
        {
            return text.substr(std::min(from, text.size()), count);
        }
        std::string_view Whole() const override { return text; }
    } viewSource_;
    std::string partScratch_;
    // ResumeLine of the bytes the source gives.
    void ResumeHeld(const TTxLineSource& source, int lineIndex, const TTxScanState& state, std::size_t need);
    std::string_view WholeLine() const { return source_ ? source_->Whole() : wholeLine_; }
    int need_ = 0;
    std::uintptr_t lineStartRange_ = 0;
    // A line begun from a saved state (ResumeLine): that state and where the held bytes start.
    bool resumed_ = false;
    TTxScanState resume_;
    // Marks wanted by the walk, and the byte from which the next is due.
    TTxScanMarks* marks_ = nullptr;
    int markAt_ = std::numeric_limits<int>::max();
    // The current token is a resumable run cut at the end of the part held: the line ends after it.
    bool cutRun_ = false;
    bool endAfterToken_ = false;
    struct TokenFields;  // the walk's access to the current token

    TTxLanguageInfo info_;
    std::vector<TTxHighlighterAttributes*> kindAttr_;
    std::vector<bool> kindKnown_;
    std::array<TTxHighlighterAttributes*, 8> standard_{};
    std::vector<std::unique_ptr<TTxHighlighterAttributes>> private_;
    std::vector<TTxHighlighterAttributes*> table_;
};
