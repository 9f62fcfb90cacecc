// The highlighter frame: cursor, tables and shared scanners.
#include "highlighters/TxHighlighterFamily.h"
#include "editor/TxHighlighterHashEntries.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

unsigned char UpAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// A buffer for a line of size bytes (rounded up). A long line's buffer asks for huge pages: copying
// a line of many megabytes into fresh memory otherwise costs a page fault every 4 KB, which made
// such a line several times slower to scan per byte than a file of ordinary lines.
char* AllocateLineBuffer(std::size_t& size)
{
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (size < kHuge) {
        auto* p = static_cast<char*>(std::malloc(size));
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    size = (size + kHuge - 1) / kHuge * kHuge;
    auto* p = static_cast<char*>(std::aligned_alloc(kHuge, size));
    if (!p)
        throw std::bad_alloc();
    madvise(p, size, MADV_HUGEPAGE);  // only advice: without huge pages the buffer works the same
    return p;
}

// Where the bytes from p on first hold 0, a or b, or stop when none does before it: eight bytes
// at a time, as a string or comment of megabytes is mostly bytes that only move the scan on.
int PlainRunEnd(const char* d, int p, int stop, unsigned char a, unsigned char b)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t as = kOnes * a;
    const std::uint64_t bs = kOnes * b;
    auto hasZero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    for (; p + 8 <= stop; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, d + p, sizeof w);
        if (hasZero(w) | hasZero(w ^ as) | hasZero(w ^ bs))
            break;
    }
    for (; p < stop; ++p) {
        const auto c = static_cast<unsigned char>(d[p]);
        if (c == 0 || c == a || c == b)
            break;
    }
    return p;
}

}  // namespace

const TTxCharValues& FoldedCharValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            t[static_cast<std::size_t>(c)] = c - 64;
            t[static_cast<std::size_t>(c + 32)] = c - 64;
        }
        t['_'] = '_' - 64;
        return t;
    }();
    return table;
}

const TTxCharValues& CaseSensitiveCharValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int c = 'A'; c <= 'Z'; ++c)
            t[static_cast<std::size_t>(c)] = c - 64;
        for (int c = 'a'; c <= 'z'; ++c)
            t[static_cast<std::size_t>(c)] = c - 95;
        return t;
    }();
    return table;
}

const TTxCharSet& StdWordChars()
{
    static const TTxCharSet set = CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z') | CharSetOf("_");
    return set;
}

const TTxCharSet& LatinIdentChars()
{
    static const TTxCharSet set = StdWordChars() | CharRange(192, 214) | CharRange(216, 246) | CharRange(248, 255);
    return set;
}

// ---------------------------------------------------------------------------------------------

void TTxLineCursor::Free::operator()(char* p) const
{
    std::free(p);
}

void TTxLineCursor::Assign(std::string_view text, int base)
{
    const std::size_t need = text.size() + 2 * kPad;
    if (capacity_ < need) {
        // Room to grow, so lines of slowly rising length do not reallocate each time.
        capacity_ = std::max(need, capacity_ + capacity_ / 2);
        buf_.reset(AllocateLineBuffer(capacity_));
        std::memset(buf_.get(), 0, kPad);
    }
    char* d = buf_.get() + kPad;
    if (!text.empty())
        std::memcpy(d, text.data(), text.size());
    std::memset(d + text.size(), 0, kPad);
    // Indexes count from the line's start: the bytes before base are not held.
    data_ = d - base;
    base_ = base;
    len_ = base + static_cast<int>(text.size());
}

// ---------------------------------------------------------------------------------------------

TTxKeywordTable::TTxKeywordTable(int slotCount, const TTxCharValues& values, bool folded)
    : slots_(static_cast<std::size_t>(slotCount)), values_(&values), folded_(folded)
{
}

TTxKeywordTable TTxKeywordTable::ByValues(int slotCount, const TTxCharValues& values)
{
    TTxKeywordTable t(slotCount, values, true);
    t.byValues_ = true;
    return t;
}

unsigned TTxKeywordTable::HashOf(const char* p, int len) const
{
    unsigned h = 0;
    for (int i = 0; i < len; ++i)
        h += static_cast<unsigned>((*values_)[static_cast<unsigned char>(p[i])]);
    return h;
}

void TTxKeywordTable::Add(std::string_view word, int kind, int tag)
{
    unsigned h = HashOf(word.data(), static_cast<int>(word.size()));
    if (h < slots_.size())
        slots_[h].push_back(Entry{std::string(word), kind, tag});
}

void TTxKeywordTable::AddList(std::string_view words, int kind, int tag)
{
    auto isSep = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && isSep(words[i]))
            ++i;
        std::size_t start = i;
        while (i < words.size() && !isSep(words[i]))
            ++i;
        if (i > start)
            Add(words.substr(start, i - start), kind, tag);
    }
}

bool TTxKeywordTable::Equals(const Entry& e, const char* p, int len) const
{
    if (static_cast<int>(e.word.size()) != len)
        return false;
    if (!folded_)
        return std::memcmp(e.word.data(), p, static_cast<std::size_t>(len)) == 0;
    if (byValues_) {
        for (int i = 0; i < len; ++i)
            if ((*values_)[static_cast<unsigned char>(e.word[static_cast<std::size_t>(i)])] !=
                (*values_)[static_cast<unsigned char>(p[i])])
                return false;
        return true;
    }
    for (int i = 0; i < len; ++i)
        if (UpAscii(static_cast<unsigned char>(e.word[static_cast<std::size_t>(i)])) !=
            UpAscii(static_cast<unsigned char>(p[i])))
            return false;
    return true;
}

const TTxKeywordTable::Entry* TTxKeywordTable::FindWord(const char* p, const TTxCharSet& wordChars, int& len) const
{
    unsigned h = 0;
    int n = 0;
    for (unsigned char c; (c = static_cast<unsigned char>(p[n])) != 0 && wordChars[c]; ++n)
        h += static_cast<unsigned>((*values_)[c]);
    len = n;
    return Find(h, p, n);
}

unsigned HashTimesSeven(const char* p, const TTxCharSet& wordChars, const TTxCharValues& values, unsigned mask,
                        int& len)
{
    unsigned h = 0;
    int n = 0;
    for (unsigned char c; (c = static_cast<unsigned char>(p[n])) != 0 && wordChars[c]; ++n)
        h = h * 7 + static_cast<unsigned>(values[c]);
    len = n;
    return h & mask;
}

const TTxHashEntry* FindHashEntry(const TTxHashEntryList& list, unsigned hash, const char* p, int len, bool folded)
{
    if (hash >= static_cast<unsigned>(list.Count()))
        return nullptr;
    for (const TTxHashEntry* e = list.BucketAt(static_cast<int>(hash)); e; e = e->Next) {
        if (e->KeyLen < len)
            continue;
        if (e->KeyLen > len)
            break;
        bool same = true;
        for (int i = 0; i < len && same; ++i) {
            unsigned char a = static_cast<unsigned char>(e->Keyword[static_cast<std::size_t>(i)]);
            unsigned char b = static_cast<unsigned char>(p[i]);
            same = folded ? UpAscii(a) == UpAscii(b) : a == b;
        }
        if (same)
            return e;
    }
    return nullptr;
}

void AssignUpperCased(TStringList& list, const TStrings& source)
{
    TStringList words;
    for (int i = 0; i < source.Count(); ++i)
        words.Add(AnsiUpperCase(source.Get(i)));
    list.Assign(words);
}

bool TTxKeyWordList::HoldsUpperCased(std::string_view word) const
{
    if (longest_ < 0) {
        longest_ = 0;
        for (int i = 0; i < Count(); ++i)
            longest_ = std::max(longest_, static_cast<int>(Get(i).size()));
    }
    int index = 0;
    return static_cast<int>(word.size()) <= longest_ && Find(AnsiUpperCase(std::string(word)), index);
}

// ---------------------------------------------------------------------------------------------

TTxOperatorTable::TTxOperatorTable(std::initializer_list<const char*> ops)
{
    for (const char* op : ops) {
        if (!op[0])
            continue;
        auto& list = byFirst_[static_cast<unsigned char>(op[0])];
        std::string text = op;
        auto at = list.begin();
        while (at != list.end() && at->size() >= text.size())
            ++at;
        list.insert(at, std::move(text));
    }
}

int TTxOperatorTable::Match(const char* p) const
{
    // Candidates are nonzero bytes, so a comparison stops at the line's terminating NUL.
    for (const std::string& text : byFirst_[static_cast<unsigned char>(p[0])]) {
        std::size_t i = 1;
        while (i < text.size() && text[i] == p[i])
            ++i;
        if (i == text.size())
            return static_cast<int>(i);
    }
    return 0;
}

const TTxOperatorTable& COperators()
{
    static const TTxOperatorTable table{
        "!=", "!",  "%=", "%",  "&&",  "&=", "&",  "(",   ")",  ",",  "[", "]",  "?",  "~", "*=",  "*",
        "++", "+=", "+",  "--", "-=",  "->", "-",  "...", ".",  "/=", "/", "::", ":",  ";", "<<=", "<<",
        "<=", "<",  "==", "=",  ">>=", ">>", ">=", ">",   "^=", "^",  "{", "|=", "||", "|", "}",
    };
    return table;
}

// ---------------------------------------------------------------------------------------------

TTxFamilyHighlighter::TTxFamilyHighlighter(QObject* owner, const TTxLanguageInfo& info)
    : TTxCustomHighlighter(owner), info_(info)
{
    range_ = info_.clearRange;
    tokenKind_ = info_.lineEndKind;
}

TTxFamilyHighlighter::~TTxFamilyHighlighter() = default;

TTxHighlighterAttributes* TTxFamilyHighlighter::AddAttribute(const char* name, TColor fore, TFontStyles style,
                                                             TColor back, bool registered)
{
    auto attr = std::make_unique<TTxHighlighterAttributes>(name);
    attr->SetForeground(fore);
    attr->SetBackground(back);
    attr->SetStyle(style);
    TTxHighlighterAttributes* p = attr.get();
    if (registered)
        RegisterAttribute(attr.release());
    else
        private_.push_back(std::move(attr));
    return p;
}

void TTxFamilyHighlighter::MapKind(int kind, TTxHighlighterAttributes* attr)
{
    if (kind < 0)
        return;
    auto k = static_cast<std::size_t>(kind);
    if (kindAttr_.size() <= k) {
        kindAttr_.resize(k + 1, nullptr);
        kindKnown_.resize(k + 1, false);
    }
    kindAttr_[k] = attr;
    kindKnown_[k] = true;
}

void TTxFamilyHighlighter::MapStandard(int index, TTxHighlighterAttributes* attr)
{
    if (index >= 0 && index < static_cast<int>(standard_.size()))
        standard_[static_cast<std::size_t>(index)] = attr;
}

void TTxFamilyHighlighter::FinishConstruction()
{
    ConnectAttributeChanges([this](TObject* sender) { AttributeChanged(sender); });
    range_ = info_.clearRange;
    defaultFilter_ = info_.filter;
}

bool TTxFamilyHighlighter::IsKnownRange(std::uintptr_t value) const
{
    return info_.rangeCount == 0 || value < info_.rangeCount;
}

bool TTxFamilyHighlighter::HasKind(int kind) const
{
    return kind >= 0 && static_cast<std::size_t>(kind) < kindKnown_.size() && kindKnown_[static_cast<std::size_t>(kind)];
}

TTxHighlighterAttributes* TTxFamilyHighlighter::StandardAttribute(int index) const
{
    if (index < 0 || index >= static_cast<int>(standard_.size()))
        return nullptr;
    return standard_[static_cast<std::size_t>(index)];
}

std::string TTxFamilyHighlighter::CurrentTokenText() const
{
    int len = pos_ - tokenStart_;
    if (len <= 0)
        return std::string();
    // A token resumed from inside began before the bytes the cursor holds.
    if (tokenStart_ < line_.Base())
        return std::string(WholeLine().substr(static_cast<std::size_t>(tokenStart_), static_cast<std::size_t>(len)));
    return std::string(line_.Data() + tokenStart_, static_cast<std::size_t>(len));
}

TTxHighlighterAttributes* TTxFamilyHighlighter::CurrentTokenAttribute() const
{
    auto k = static_cast<std::size_t>(CurrentTokenKind());
    return k < kindAttr_.size() ? kindAttr_[k] : nullptr;
}

inline void TTxFamilyHighlighter::ScanTokenOnce()
{
    // Some scanners only change the range without taking a byte (a text run that stops right at a
    // reference); such an empty token is never shown, so the next scan follows at once. The bound
    // stops a scanner that makes no progress from looping here: its empty token stays visible.
    for (int tries = 0; tries < kEmptyTokenTries; ++tries) {
        ClearTokenFlags();
        tokenStart_ = pos_;
        if (pos_ >= markAt_) [[unlikely]]
            TakeMark(0);
        cutRun_ = false;
        Scan();
        if (pos_ != tokenStart_ || tokenKind_ == info_.lineEndKind)
            return;
    }
}

inline void TTxFamilyHighlighter::CheckPartEnd()
{
    // A token the reader needs that reaches the end of the part may be cut there; a long run whose
    // kind no longer depends on its end is handed out cut, and the line ends after it.
    if (PartNearEnd() && tokenStart_ < need_) [[unlikely]] {
        if (cutRun_)
            endAfterToken_ = true;
        else
            TakeWholeLine();
    }
}

inline void TTxFamilyHighlighter::ScanToken()
{
    if (endAfterToken_) [[unlikely]] {
        tokenStart_ = pos_;
        tokenKind_ = info_.lineEndKind;
        return;
    }
    ScanTokenOnce();
    CheckPartEnd();
}

void TTxFamilyHighlighter::StartFrom(const TTxScanState& state)
{
    pos_ = state.pos;
    tokenKind_ = state.kind;
    // What a line's start does to the range (ResetLineState may drop a construct) lies behind the
    // state, so its range is set after.
    ResetLineState();
    range_ = state.range;
    RestoreLineState(state.extra);
    if (state.resume == 0) {
        ScanToken();
        return;
    }
    ClearTokenFlags();
    tokenStart_ = state.tokenStart;
    cutRun_ = false;
    GoOnInToken(state.resume);
    CheckPartEnd();
}

void TTxFamilyHighlighter::GoOnInToken(int resume)
{
    switch (resume) {
    case kResumeToLineEnd:
    case kResumeToLineBreak:
        SkipToEndMarked(resume, resume == kResumeToLineBreak);  // the kind is the one saved
        break;
    case kResumeInRange:
        Scan();
        break;
    default:
        if (resume <= kResumeQuotedToBreak) {
            const int folded = kResumeQuotedToBreak - resume;
            SkipQuotedToBreak(static_cast<char>(folded & 255), (folded >> 8) != 0, resume);
        } else if (resume <= kResumeString) {
            const int folded = kResumeString - resume;
            SkipString(static_cast<char>(folded & 255), static_cast<TTxStringEscape>(folded >> 8), resume);
        } else {
            ResumeToken(resume);
        }
        break;
    }
}

void TTxFamilyHighlighter::TakeWholeLine()
{
    const int target = tokenStart_;
    partial_ = false;
    endAfterToken_ = false;
    // The same scan from where the line began, which reaches the same token with all of it.
    if (resumed_) {
        const int base = line_.Base();
        line_.Assign(WholeLine().substr(static_cast<std::size_t>(base)), base);
        StartFrom(resume_);
    } else {
        line_.Assign(WholeLine());
        range_ = lineStartRange_;
        pos_ = 0;
        ResetLineState();
        ScanTokenOnce();
    }
    while (tokenStart_ < target && tokenKind_ != info_.lineEndKind)
        ScanTokenOnce();
}

void TTxFamilyHighlighter::ResetMarking()
{
    endAfterToken_ = false;
    cutRun_ = false;
    markAt_ = marks_ ? marks_->Next : std::numeric_limits<int>::max();
}

void TTxFamilyHighlighter::TakeMark(int resume)
{
    // In a part of the line, a state near its end may rest on bytes the part does not hold; and
    // the walk that wanted marks may be gone.
    if (!marks_ || (partial_ && pos_ > line_.Length() - kPartMargin)) {
        markAt_ = std::numeric_limits<int>::max();
        return;
    }
    MarkAt(pos_, resume);
    markAt_ = marks_->Next;
}

void TTxFamilyHighlighter::MarkAt(int at, int resume)
{
    TTxScanState state;
    state.pos = at;
    state.tokenStart = resume ? tokenStart_ : at;
    state.resume = resume;
    state.kind = tokenKind_;
    state.range = range_;
    SaveLineState(state.extra);
    marks_->Mark(state);
}

void TTxFamilyHighlighter::MarkInRun(int resume, int& markFrom)
{
    // A construct's scanner goes on from a byte of its body only: at a blank or a break it may
    // take a token of its own.
    if (resume == kResumeInRange && Cur() <= 32) {
        markFrom = pos_ + 1;
        return;
    }
    TakeMark(resume);
    // Within one token the states differ only in their place: a reader walks at most a few
    // kilobytes of the run further, and a run of a gigabyte costs a sixteenth of the marks.
    markFrom = std::max(RunMarkFrom(resume), pos_ > INT_MAX - kRunMarkStep ? INT_MAX : pos_ + kRunMarkStep);
}

void TTxFamilyHighlighter::NoteRunEnd(int resume)
{
    // Only a line begun from a state is read that way: a reader of a part that began at the
    // line's start gets each token it needs whole.
    if (resume && partial_ && resumed_ && pos_ >= line_.Length())
        cutRun_ = true;
}

void TTxFamilyHighlighter::ResumeLine(std::string_view lineText, int lineIndex, const TTxScanState& state,
                                      std::size_t need)
{
    if (!info_.resumable || static_cast<std::size_t>(std::max(state.pos, 0)) > lineText.size()) {
        BeginLineUpTo(lineText, lineIndex, need);
        return;
    }
    viewSource_.text = lineText;
    ResumeHeld(viewSource_, lineIndex, state, need);
}

void TTxFamilyHighlighter::ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                                          std::size_t need)
{
    if (!info_.resumable || static_cast<std::size_t>(std::max(state.pos, 0)) > source.Length()) {
        ResumeLine(source.Whole(), lineIndex, state, need);
        return;
    }
    ResumeHeld(source, lineIndex, state, need);
}

void TTxFamilyHighlighter::ResumeHeld(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                                      std::size_t need)
{
    const std::size_t length = source.Length();
    const auto at = static_cast<std::size_t>(std::max(state.pos, 0));
    const std::size_t base = at > static_cast<std::size_t>(kLookBehind) ? at - kLookBehind : 0;
    const std::size_t part = need >= length ? length : need + 2 * static_cast<std::size_t>(kPartMargin);
    partial_ = part < length;
    const std::size_t end = partial_ ? std::max(part, at) : length;
    wholeLine_ = std::string_view();
    source_ = &source;
    need_ = partial_ ? static_cast<int>(need) : 0;
    resumed_ = true;
    resume_ = state;
    line_.Assign(source.Part(base, end - base, partScratch_), static_cast<int>(base));
    lineIndex_ = lineIndex;
    ResetMarking();
    StartFrom(state);
}

void TTxFamilyHighlighter::BeginLineUpTo(std::string_view lineText, int lineIndex, std::size_t need)
{
    const std::size_t part = need + 2 * static_cast<std::size_t>(kPartMargin);
    if (part >= lineText.size()) {
        BeginLineView(lineText, lineIndex);
        return;
    }
    partial_ = true;
    resumed_ = false;
    wholeLine_ = lineText;
    source_ = nullptr;
    need_ = static_cast<int>(need);
    lineStartRange_ = range_;
    line_.Assign(lineText.substr(0, part));
    pos_ = 0;
    lineIndex_ = lineIndex;
    ResetLineState();
    ResetMarking();
    ScanNextToken();
}

void TTxFamilyHighlighter::ScanNextToken()
{
    ScanToken();
}

// The token is in plain fields: read them, and scan on without going through the vtable.
struct TTxFamilyHighlighter::TokenFields {
    TTxFamilyHighlighter& h;
    void ScanNext() { h.ScanToken(); }
    bool AtLineEnd() const { return h.AtLineEnd(); }
    int Start() const { return h.tokenStart_; }
    int Length() const { return h.pos_ - h.tokenStart_; }
};

bool TTxFamilyHighlighter::NextLineToken(TTxTokenWalk& walk, TTxLineToken& token)
{
    return walk.NextWith(TokenFields{*this}, token);
}

int TTxFamilyHighlighter::ScanRestOfLine(TTxTokenWalk& walk)
{
    // The rest of the line and its range need all of it.
    if (partial_)
        TakeWholeLine();
    return walk.ScanToLineEndWith(TokenFields{*this});
}

void TTxFamilyHighlighter::BeginLineView(std::string_view lineText, int lineIndex)
{
    partial_ = false;
    resumed_ = false;
    source_ = nullptr;
    line_.Assign(lineText);
    pos_ = 0;
    lineIndex_ = lineIndex;
    ResetLineState();
    ResetMarking();
    ScanNextToken();
}

void TTxFamilyHighlighter::SkipBlanks()
{
    for (unsigned char c = Cur(); c != 0 && c <= 32 && c != '\r' && c != '\n'; c = Cur())
        ++pos_;
}

void TTxFamilyHighlighter::SkipBlankRun()
{
    ++pos_;
    for (unsigned char c = Cur(); c != 0 && c <= 32 && c != '\t' && c != '\r' && c != '\n'; c = Cur())
        ++pos_;
}

void TTxFamilyHighlighter::SkipToLineEnd()
{
    const void* nul = std::memchr(Here(), 0, static_cast<std::size_t>(LineLength() - pos_));
    pos_ = nul ? static_cast<int>(static_cast<const char*>(nul) - line_.Data()) : LineLength();
}

void TTxFamilyHighlighter::SkipToLineBreak()
{
    for (unsigned char c = Cur(); c != 0 && c != '\r' && c != '\n'; c = Cur())
        ++pos_;
}

void TTxFamilyHighlighter::TakeToLineEnd(int kind)
{
    tokenKind_ = kind;
    SkipToEndMarked(kResumeToLineEnd, false);
}

void TTxFamilyHighlighter::TakeToLineBreak(int kind)
{
    tokenKind_ = kind;
    SkipToEndMarked(kResumeToLineBreak, true);
}

void TTxFamilyHighlighter::SkipToEndMarked(int resume, bool toBreak)
{
    int markFrom = RunMarkFrom(resume);
    for (;;) {
        // Searched a stretch at a time, so a mark is taken where one is due.
        const int stop = std::max(pos_, std::min(LineLength(), markFrom));
        const std::size_t n = static_cast<std::size_t>(stop - pos_);
        const void* end = toBreak ? nullptr : std::memchr(Here(), 0, n);
        if (toBreak)
            for (const char* p = Here(); p < Here() + n; ++p)
                if (*p == 0 || *p == '\r' || *p == '\n') {
                    end = p;
                    break;
                }
        if (end) {
            pos_ = static_cast<int>(static_cast<const char*>(end) - line_.Data());
            break;
        }
        pos_ = stop;
        if (stop >= LineLength()) {
            // Every byte but NUL (and the breaks) goes on with such a run.
            static const TTxCharSet kToNul = CharRange(1, 255);
            static const TTxCharSet kToBreak = [] {
                TTxCharSet s = CharRange(1, 255);
                s.reset('\r');
                s.reset('\n');
                return s;
            }();
            ReadRunOnInPlace(toBreak ? kToBreak : kToNul, resume);
            break;
        }
        MarkInRun(resume, markFrom);
    }
    NoteRunEnd(resume);
}

void TTxFamilyHighlighter::SkipLineBreak()
{
    if (Cur() == '\r') {
        ++pos_;
        if (Cur() == '\n')
            ++pos_;
    } else if (Cur() == '\n') {
        ++pos_;
    }
}

namespace {

// A set's tables for the run reader, made once per set: a byte table, and for 32 bytes a test
// two nibble tables (for each low nibble, one bit per high nibble 0-7 and 8-15). NUL is in
// neither, so it ends every run.
struct TRunTables {
    TTxCharSet chars;
    std::array<unsigned char, 256> in{};
    alignas(16) unsigned char low[2][16] = {};
};

const TRunTables& RunTablesOf(const TTxCharSet& chars)
{
    // A language's scanner reads runs of a few sets over and over: those stay, the least recent
    // goes.
    constexpr int kKept = 8;
    thread_local std::array<TRunTables, kKept> kept;
    thread_local int used = 0, next = 0;
    for (int i = 0; i < used; ++i)
        if (kept[static_cast<std::size_t>(i)].chars == chars)
            return kept[static_cast<std::size_t>(i)];
    TRunTables& t = kept[static_cast<std::size_t>(next)];
    next = (next + 1) % kKept;
    used = std::min(used + 1, kKept);
    t = TRunTables{};
    t.chars = chars;
    for (int c = 1; c < 256; ++c)
        if (chars[static_cast<std::size_t>(c)]) {
            t.in[static_cast<std::size_t>(c)] = 1;
            t.low[c >> 7][c & 15] |= static_cast<unsigned char>(1u << ((c >> 4) & 7));
        }
    return t;
}

int TableRunEnd(const unsigned char* d, int p, int stop, const TRunTables& t)
{
    for (; stop - p >= 8; p += 8) {
        const unsigned char* q = d + p;
        if (!(t.in[q[0]] & t.in[q[1]] & t.in[q[2]] & t.in[q[3]] & t.in[q[4]] & t.in[q[5]] & t.in[q[6]] &
              t.in[q[7]]))
            break;
    }
    while (p < stop && t.in[d[p]])
        ++p;
    return p;
}

#if defined(__x86_64__)
// The byte's low nibble picks its row of bits from both tables, its top bit the table, the rest of
// its high nibble the bit: a bit per byte of q, set where the byte is in the set.
struct TWideSet {
    __m256i lowA, lowB, bits, nibble;
};

__attribute__((target("avx2"))) inline unsigned WideMembers(const TWideSet& w, const unsigned char* q)
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i lo = _mm256_and_si256(x, w.nibble);
    const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(w.lowA, lo), _mm256_shuffle_epi8(w.lowB, lo), x);
    const __m256i bit = _mm256_shuffle_epi8(w.bits, _mm256_and_si256(_mm256_srli_epi16(x, 4), w.nibble));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit)));
}

// A gigabyte is read in about the time memory takes to deliver it.
__attribute__((target("avx2,bmi"))) int WideRunEnd(const unsigned char* d, int p, int stop, const TRunTables& t)
{
    const int from = p;
    const TWideSet w{
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low[0]))),
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low[1]))),
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1,
                         2, 4, 8, 16, 32, 64, -128),
        _mm256_set1_epi8(0x0f)};
    for (; stop - p >= 64; p += 64) {
        const unsigned a = WideMembers(w, d + p), b = WideMembers(w, d + p + 32);
        if ((a & b) != 0xffffffffu)
            return a != 0xffffffffu ? p + static_cast<int>(_tzcnt_u32(~a)) : p + 32 + static_cast<int>(_tzcnt_u32(~b));
    }
    for (; stop - p >= 32; p += 32)
        if (const unsigned a = WideMembers(w, d + p); a != 0xffffffffu)
            return p + static_cast<int>(_tzcnt_u32(~a));
    // The rest as the last 32 bytes before stop: those before p are known to be in the set.
    if (p < stop && stop - from >= 32) {
        const unsigned a = WideMembers(w, d + stop - 32);
        return a != 0xffffffffu ? stop - 32 + static_cast<int>(_tzcnt_u32(~a)) : stop;
    }
    return TableRunEnd(d, p, stop, t);
}

const bool kWideRuns = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
bool gWideRuns = kWideRuns;
#endif

// The first place from p before stop whose byte is NUL or not in chars. Most runs are short and
// read byte by byte (the first few bytes: a run known to be long skips that); a long one through
// the set's tables.
int RunEnd(const char* data, int p, int stop, const TTxCharSet& chars, int bytewise = 64)
{
    const auto* d = reinterpret_cast<const unsigned char*>(data);
    for (const int shortEnd = std::min(stop, p + bytewise); p < shortEnd; ++p)
        if (d[p] == 0 || !chars[d[p]])
            return p;
    if (p >= stop)
        return p;
    const TRunTables& t = RunTablesOf(chars);
#if defined(__x86_64__)
    if (gWideRuns)
        return WideRunEnd(d, p, stop, t);
#endif
    return TableRunEnd(d, p, stop, t);
}

}  // namespace

bool SetWideRunsForTest(bool wide)
{
#if defined(__x86_64__)
    gWideRuns = wide && kWideRuns;
    return gWideRuns;
#else
    return !wide;
#endif
}

void TTxFamilyHighlighter::SkipWhile(const TTxCharSet& chars)
{
    pos_ = RunEnd(line_.Data(), pos_, std::max(pos_, LineLength()), chars);
}

void TTxFamilyHighlighter::SkipWhile(const TTxCharSet& chars, int resume)
{
    int markFrom = RunMarkFrom(resume);
    const int length = LineLength();
    for (int bytewise = 64;; bytewise = 0) {
        // Up to the next mark due without a test for it a byte: a run of a gigabyte is read at
        // the speed of the set's test alone.
        const int stop = std::max(pos_, std::min(length, markFrom));
        pos_ = RunEnd(line_.Data(), pos_, stop, chars, bytewise);
        if (pos_ < stop || pos_ >= length)
            break;
        const unsigned char c = Cur();
        if (c == 0 || !chars[c])
            break;
        MarkInRun(resume, markFrom);
        ++pos_;
    }
    if (pos_ >= length)
        ReadRunOnInPlace(chars, resume);
    NoteRunEnd(resume);
}

void TTxFamilyHighlighter::ReadRunOnInPlace(const TTxCharSet& chars, int resume)
{
    // Inside a run this long a state rests on none of the bytes after it, so states are taken
    // past the part too; the part's end cuts the token as it does now, and the next part goes on
    // from the last state taken.
    if (!resume || !marks_ || !partial_ || !resumed_ || !source_ || pos_ - tokenStart_ < kLongRun)
        return;
    const std::size_t reach = std::min(source_->RunReach(), source_->Length());
    if (reach <= static_cast<std::size_t>(pos_) + static_cast<std::size_t>(kRunMarkStep))
        return;
    // Read a megabyte at a time: the source hands out a part of a line with waiting edits
    // without putting them into the whole line.
    constexpr int kPiece = 1 << 20;
    const int last = static_cast<int>(reach);
    int at = pos_;
    int nextMark = at + kRunMarkStep;
    while (at < last) {
        const int end = at + std::min(kPiece, last - at);
        const std::string_view piece =
            source_->Part(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at), partScratch_);
        if (piece.size() != static_cast<std::size_t>(end - at))
            return;
        const char* d = piece.data() - at;  // indexed from the line's start
        for (;;) {
            const int stop = std::min(end, nextMark);
            at = RunEnd(d, at, stop, chars, 0);
            if (at < stop)
                return;  // the run ends here
            if (at >= end)
                break;
            const unsigned char c = static_cast<unsigned char>(d[at]);
            if (c == 0 || !chars[c])
                return;
            // A construct's scanner goes on from a byte of its body only, not from a blank or a break.
            if (resume != kResumeInRange || c > 32)
                MarkAt(at, resume);
            nextMark = at > INT_MAX - kRunMarkStep ? INT_MAX : at + kRunMarkStep;
        }
    }
}

void TTxFamilyHighlighter::SkipNumberRun(const TTxCharSet& chars)
{
    for (unsigned char c = Cur(); c != 0 && chars[c] && !(c == '.' && Peek(1) == '.'); c = Cur())
        ++pos_;
}

void TTxFamilyHighlighter::SkipUnknown()
{
    if (IsLeadByte(Cur()) && pos_ + 1 < LineLength() && Peek(1) != 0)
        pos_ += 2;
    else
        ++pos_;
}

bool TTxFamilyHighlighter::SkipPast(const char* close)
{
    const char* found = nullptr;
    const std::size_t n = std::strlen(close);
    for (int i = pos_; i < LineLength(); ++i) {
        const char* p = line_.Data() + i;
        if (*p == 0)
            break;
        if (*p == close[0] && std::strncmp(p, close, n) == 0) {
            found = p;
            break;
        }
    }
    if (!found) {
        while (Cur() != 0)
            ++pos_;
        return false;
    }
    pos_ = static_cast<int>(found - line_.Data()) + static_cast<int>(n);
    return true;
}

bool TTxFamilyHighlighter::SkipPast(const char* close, std::uintptr_t openRange)
{
    range_ = openRange;
    int markFrom = RunMarkFrom(kResumeInRange);
    const char first = close[0];
    const std::size_t n = std::strlen(close);
    const auto f = static_cast<unsigned char>(first);
    for (;;) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        if (SkipPlainRun(markFrom, f, f))
            continue;
        if (pos_ >= LineLength() || Cur() == 0) {
            NoteRunEnd(kResumeInRange);
            return false;
        }
        if (*Here() == first && std::strncmp(Here(), close, n) == 0) {
            pos_ += static_cast<int>(n);
            return true;
        }
        ++pos_;
    }
}

bool TTxFamilyHighlighter::SkipPlainRun(int markFrom, unsigned char a, unsigned char b)
{
    const int stop = std::min(markFrom, LineLength());
    if (stop <= pos_)
        return false;
    pos_ = PlainRunEnd(line_.Data(), pos_, stop, a, b);
    return pos_ == markFrom;
}

TTxStringEnd TTxFamilyHighlighter::TakeString(char quote, TTxStringEscape escape, int kind)
{
    tokenKind_ = kind;
    return SkipString(quote, escape, kResumeString - (static_cast<unsigned char>(quote) + 256 * static_cast<int>(escape)));
}

TTxStringEnd TTxFamilyHighlighter::SkipString(char quote, TTxStringEscape escape, int resume)
{
    int markFrom = RunMarkFrom(resume);
    const auto q = static_cast<unsigned char>(quote);
    const unsigned char e = escape == seBackslash ? '\\' : q;
    for (;;) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(resume, markFrom);
        if (SkipPlainRun(markFrom, q, e))
            continue;
        unsigned char c = Cur();
        if (c == 0) {
            NoteRunEnd(resume);
            return sxOpen;
        }
        if (escape == seBackslash && c == '\\') {
            if (Peek(1) == 0) {
                ++pos_;
                return sxContinued;
            }
            pos_ += 2;
            continue;
        }
        ++pos_;
        if (c == static_cast<unsigned char>(quote)) {
            if (escape == seDoubled && Cur() == static_cast<unsigned char>(quote)) {
                ++pos_;
                continue;
            }
            return sxClosed;
        }
    }
}

void TTxFamilyHighlighter::SkipTripledOpening(char quote)
{
    const auto q = static_cast<unsigned char>(quote);
    pos_ += (Peek(1) == q && Peek(2) == q) ? 3 : 1;
}

void TTxFamilyHighlighter::TakeQuotedToBreak(char quote, bool backslashTakesLf, int kind)
{
    tokenKind_ = kind;
    SkipQuotedToBreak(quote, backslashTakesLf,
                      kResumeQuotedToBreak - (static_cast<unsigned char>(quote) + 256 * static_cast<int>(backslashTakesLf)));
}

void TTxFamilyHighlighter::SkipQuotedToBreak(char quote, bool backslashTakesLf, int resume)
{
    int markFrom = RunMarkFrom(resume);
    for (unsigned char c = Cur(); c != 0; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(resume, markFrom);
        if (backslashTakesLf && c == '\\' && Peek(1) == '\n') {
            pos_ += 2;
            continue;
        }
        ++pos_;
        if (c == static_cast<unsigned char>(quote) || c == '\r' || c == '\n')
            return;
    }
    NoteRunEnd(resume);
}

bool TTxFamilyHighlighter::ScanLineEnd(int breakKind)
{
    unsigned char c = Cur();
    if (c == 0) {
        tokenKind_ = info_.lineEndKind;
        return true;
    }
    if (c == '\r' || c == '\n') {
        SkipLineBreak();
        tokenKind_ = breakKind;
        return true;
    }
    return false;
}

bool TTxFamilyHighlighter::ScanLineEndOrBlanks(int spaceKind)
{
    if (ScanLineEnd(spaceKind))
        return true;
    if (Cur() > 32)
        return false;
    SkipBlanks();
    tokenKind_ = spaceKind;
    return true;
}

bool TTxFamilyHighlighter::ScanOperator(const TTxOperatorTable& table, int kind)
{
    const int n = table.Match(Here());
    if (n == 0)
        return false;
    pos_ += n;
    tokenKind_ = kind;
    return true;
}

int TTxFamilyHighlighter::ScanKeywordWord(const TTxKeywordTable& table, const TTxCharSet& wordChars, int identKind)
{
    int len = 0;
    const TTxKeywordTable::Entry* e = table.FindWord(Here(), wordChars, len);
    pos_ += len;
    return e ? e->kind : identKind;
}
