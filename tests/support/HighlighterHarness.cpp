// Highlighter test helpers.
#include "tests/support/HighlighterHarness.h"
#include "editor/TxEditHighlighter.h"
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/CodePage.h"
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

// Turns what a highlighter yields into values that tests can compare and print, and sweeps
// highlighters for broken invariants. Lines are scanned one at a time, and the range a line ends
// in starts the next, so the order of the lines matters. The random sweep builds its lines partly
// from the highlighter's own sample text and hands them to the ordinary line check. A sweep stops
// at the first fault and answers it as text, with lines counted from 1. Files for a filter come
// from a list of system files gathered once per process.
void PrintTo(const TTxHighlighterClass& c, std::ostream* os)
{
    *os << c.className;
}

// A run of other characters becomes one underscore, and only between kept ones: " a+b, c" gives
// "a_b_c", and "+-" gives an empty label.
std::string CaseLabel(std::string_view text)
{
    constexpr std::size_t kMax = 40;
    std::string out;
    bool gap = false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) && c < 128) {
            if (gap && !out.empty())
                out += '_';
            gap = false;
            out += ch;
            // Tested only after a kept character, so a label never ends in an underscore; one of
            // 39 characters that gains an underscore and a letter ends at 41.
            if (out.size() >= kMax)
                break;
        } else {
            gap = true;
        }
    }
    return out;
}

void PrintCaseText(std::string_view text, std::ostream* os)
{
    *os << '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so a \x in the output always starts an escape: a line feed
        // prints as \x0A.
        if (c >= 32 && c < 127 && c != '\\')
            *os << ch;
        else {
            static const char hex[] = "0123456789ABCDEF";
            *os << "\\x" << hex[c >> 4] << hex[c & 15];
        }
    }
    *os << '"';
}

void PrintTo(const HlToken& t, std::ostream* os)
{
    *os << "{" << t.kind << ", \"" << t.text << "\"}";
}

void PrintTo(const HlScan& s, std::ostream* os)
{
    *os << "[";
    for (const HlToken& t : s.tokens) {
        PrintTo(t, os);
        *os << " ";
    }
    *os << "] range " << s.range;
}

void PrintTo(const HlCase& c, std::ostream* os)
{
    *os << "range " << c.range << " \"" << c.line << "\"";
}

HlScan Tokenize(TTxCustomHighlighter& h, const std::string& line, std::uintptr_t range)
{
    TTxScannedLine scanned = ScanHighlightedLine(h, range, line);
    HlScan out;
    for (const TTxScannedToken& t : scanned.tokens)
        out.tokens.push_back({t.kind, t.text});
    out.range = scanned.range;
    return out;
}

std::vector<HlScan> TokenizeLines(TTxCustomHighlighter& h, const std::vector<std::string>& lines, std::uintptr_t range)
{
    std::vector<HlScan> out;
    for (const std::string& line : lines) {
        out.push_back(Tokenize(h, line, range));
        range = out.back().range;
    }
    return out;
}

std::string CheckLines(TTxCustomHighlighter& h, const std::vector<std::string>& lines, std::uintptr_t range)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Receives the range that the following line is checked from.
        std::uintptr_t next = 0;
        std::string fault = CheckHighlightedLine(h, range, lines[i], next);
        if (!fault.empty()) {
            std::ostringstream os;
            os << "line " << i + 1 << " (range " << range << "): " << fault;
            return os.str();
        }
        range = next;
    }
    return std::string();
}

std::string CheckRandomOrder(TTxCustomHighlighter& h, const std::vector<std::string>& lines, unsigned seed,
                             std::uintptr_t range)
{
    // starts[i] is the range line i began with in the ordered pass; the shuffled pass needs
    // nothing else to repeat that line.
    std::vector<std::uintptr_t> starts;
    std::vector<HlScan> inOrder;
    for (const std::string& line : lines) {
        starts.push_back(range);
        inOrder.push_back(Tokenize(h, line, range));
        range = inOrder.back().range;
    }
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (std::size_t i : order) {
        // Compares the end range as well as the tokens.
        if (Tokenize(h, lines[i], starts[i]) != inOrder[i]) {
            std::ostringstream os;
            os << "line " << i + 1 << " (range " << starts[i] << ") differs when scanned out of order, seed " << seed;
            return os.str();
        }
    }
    return std::string();
}

namespace {

// Keeps the fake lead-byte set for one scope only.
struct FakeLeadBytes {
    explicit FakeLeadBytes(bool on)
    {
        if (!on)
            return;
        std::bitset<256> lead;
        // The bytes from 0xA0 to 0xDF stay outside the set, so random high bytes meet both kinds.
        for (int b = 0x81; b <= 0x9F; ++b)
            lead.set(static_cast<std::size_t>(b));
        for (int b = 0xE0; b <= 0xFC; ++b)
            lead.set(static_cast<std::size_t>(b));
        SetFakeLeadBytesForTest(lead);
    }
    // Clears the set even when the constructor installed none.
    ~FakeLeadBytes() { ClearFakeLeadBytesForTest(); }
};

std::string RandomLine(std::mt19937& rng, const std::vector<std::string>& pieces)
{
    // A char array without a closing terminator, so sizeof below counts exactly the listed
    // characters, the NUL among them.
    static const char kSpecial[] = {'\0', '\r', '\n', '\t', ' ', '"', '\'', '\\', '/', '*', '(', ')',
                                    '{', '}', '<', '>', '#', '$', '@', '.', ';', '=', '%', '&'};
    std::string line;
    // From 0 to 23 parts, so empty lines occur too.
    const int parts = static_cast<int>(rng() % 24);
    for (int i = 0; i < parts; ++i) {
        switch (rng() % 5) {
        case 0:
            line += kSpecial[rng() % sizeof kSpecial];
            break;
        case 1:
            line += static_cast<char>(0x80 + rng() % 128);
            break;
        case 2:
            line += static_cast<char>(rng() % 256);
            break;
        // Two draws in five land here, which keeps much of the line close to real source.
        default:
            if (!pieces.empty()) {
                const std::string& p = pieces[rng() % pieces.size()];
                // The piece must not be empty, or the modulo divides by zero; substr cuts n short
                // at the end of the piece.
                std::size_t at = rng() % p.size(), n = 1 + rng() % 12;
                line += p.substr(at, n);
            } else {
                line += static_cast<char>('a' + rng() % 26);
            }
        }
    }
    return line;
}

}  // namespace

std::string CheckRandomInput(TTxCustomHighlighter& h, unsigned seed, int lineCount)
{
    // One generator serves both halves, so the second gets different lines, and replaying a
    // failure takes the same lineCount as well as the seed.
    std::mt19937 rng(seed);
    std::vector<std::string> pieces = SplitLines(h.SampleSourceText());
    // RandomLine relies on pieces without empty strings.
    pieces.erase(std::remove(pieces.begin(), pieces.end(), std::string()), pieces.end());
    for (int half = 0; half < 2; ++half) {
        // Lives until the end of this pass, so the set is active while the lines are checked and
        // gone afterwards.
        FakeLeadBytes lead(half == 1);
        std::vector<std::string> lines;
        // An odd lineCount loses one line: 7 gives two passes of 3.
        for (int i = 0; i < lineCount / 2; ++i)
            lines.push_back(RandomLine(rng, pieces));
        std::string fault = CheckLines(h, lines);
        if (!fault.empty()) {
            // Say where it broke so a failure can be replayed.
            std::ostringstream os;
            os << fault << (half ? " [double-byte]" : "") << " seed " << seed;
            return os.str();
        }
    }
    return std::string();
}

// Empty lines in the middle are kept, but a final break opens no further line: "a\r\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

namespace {

struct FoundFile {
    std::string path;
    std::string name;
    std::uintmax_t size;
};

// One walk per process over a bounded number of entries.
const std::vector<FoundFile>& SystemFiles()
{
    // Built on the first call and constant from then on, so pointers to its elements stay valid.
    static const std::vector<FoundFile> files = [] {
        std::vector<FoundFile> out;
        const char* roots[] = {"/usr/share", "/usr/include", "/usr/lib/python3", "/etc"};
        const std::size_t kMaxEntries = 400000;
        // Counts entries across all roots, directories included; once the limit is reached, the
        // later roots add nothing.
        std::size_t seen = 0;
        for (const char* root : roots) {
            std::error_code ec;
            // A root that does not exist sets ec, and the loop below passes over it.
            fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
            for (; !ec && it != end && seen < kMaxEntries; it.increment(ec), ++seen) {
                // Kept apart from ec, so an entry that cannot be examined is skipped without
                // ending the walk.
                std::error_code fe;
                if (it->is_symlink(fe) || !it->is_regular_file(fe))
                    continue;
                std::uintmax_t size = it->file_size(fe);
                if (!fe)
                    out.push_back({it->path().string(), it->path().filename().string(), size});
            }
        }
        // Directory order is unspecified; sorting by path makes the choice among matches
        // repeatable on an unchanged machine.
        std::sort(out.begin(), out.end(), [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
        return out;
    }();
    return files;
}

// Takes what follows the first bar, or the whole text without one: "Pascal (*.pas)|*.pas;*.dpr"
// gives "*.pas" and "*.dpr".
std::vector<std::string> MasksOf(const std::string& filter)
{
    std::vector<std::string> masks;
    std::size_t bar = filter.find('|');
    std::string list = bar == std::string::npos ? filter : filter.substr(bar + 1);
    std::stringstream ss(list);
    for (std::string m; std::getline(ss, m, ';');)
        if (!m.empty())
            masks.push_back(m);
    return masks;
}

}  // namespace

std::vector<std::string> FindFilesForFilter(const std::string& filter, int maxFiles, std::uintmax_t maxBytes)
{
    std::vector<std::string> masks = MasksOf(filter);
    std::vector<const FoundFile*> matches;
    for (const FoundFile& f : SystemFiles()) {
        if (f.size == 0 || f.size > maxBytes)
            continue;
        for (const std::string& m : masks)
            if (fnmatch(m.c_str(), f.name.c_str(), FNM_CASEFOLD) == 0) {
                matches.push_back(&f);
                // A file that fits several masks is listed once.
                break;
            }
    }
    std::vector<std::string> out;
    // A negative maxFiles becomes 0 before the cast, which would otherwise turn it into a huge
    // count.
    const std::size_t n = std::min<std::size_t>(matches.size(), static_cast<std::size_t>(std::max(maxFiles, 0)));
    // Steps evenly through the sorted matches: 10 matches with n = 4 give indexes 0, 2, 5 and 7.
    // With n = 0 the division is never reached.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(matches[i * matches.size() / n]->path);
    return out;
}
