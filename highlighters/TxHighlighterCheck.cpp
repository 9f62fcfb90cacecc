// Line scans and their invariants, shared by txbench --check and the test harness.
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterFamily.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <memory>

namespace {

// A scanner that has not reached the line's end after this many tokens is looping.
std::size_t StepBound(const std::string& line)
{
    return 2 * line.size() + 16;
}

bool OwnsAttribute(const TTxCustomHighlighter& h, const TTxHighlighterAttributes* attr)
{
    for (int i = 0; i < h.AttributeCount(); ++i)
        if (h.AttributeByIndex(i) == attr)
            return true;
    for (int i = 0; i < 8; ++i)
        if (h.StandardAttribute(i) == attr)
            return true;
    return false;
}

}  // namespace

TTxScannedLine ScanHighlightedLine(TTxCustomHighlighter& h, std::uintptr_t startRange, const std::string& line)
{
    TTxScannedLine out;
    h.RestoreRange(startRange);
    h.BeginLine(line, 0);
    const std::size_t bound = StepBound(line);
    while (!h.AtLineEnd()) {
        if (out.tokens.size() >= bound) {
            out.bounded = false;
            break;
        }
        out.tokens.push_back({h.CurrentTokenKind(), h.CurrentTokenStart(), h.CurrentTokenText(),
                              h.CurrentTokenAttribute()});
        h.ScanNextToken();
    }
    out.range = h.RangeState();
    return out;
}

std::string CheckHighlightedLine(TTxCustomHighlighter& h, std::uintptr_t startRange, const std::string& line,
                                 std::uintptr_t& endRange)
{
    // Tokens are kept as compact records in chunks reused from line to line, not as a list of
    // strings: on a line of megabytes the list's growth and copies cost more than the scans.
    struct Rec {
        int kind;
        int start;
        std::uint32_t len;
        bool matches;  // the token's text is the line's bytes at its start
        TTxHighlighterAttributes* attr;
    };
    constexpr std::size_t kChunk = 4096;
    thread_local std::vector<std::unique_ptr<Rec[]>> chunks;
    std::size_t count = 0;
    auto rec = [&](std::size_t i) -> Rec& { return chunks[i / kChunk][i % kChunk]; };
    const auto* family = dynamic_cast<const TTxFamilyHighlighter*>(&h);
    const std::size_t bound = StepBound(line);
    h.RestoreRange(startRange);
    h.BeginLine(line, 0);
    bool bounded = true;
    for (; !h.AtLineEnd(); h.ScanNextToken()) {
        if (count >= bound) {
            bounded = false;
            break;
        }
        const std::string text = h.CurrentTokenText();
        const int start = h.CurrentTokenStart();
        const auto at = static_cast<std::size_t>(start);
        const bool matches = start >= 0 && at + text.size() <= line.size() && line.compare(at, text.size(), text) == 0;
        if (count / kChunk == chunks.size())
            chunks.push_back(std::make_unique<Rec[]>(kChunk));
        rec(count++) = {h.CurrentTokenKind(), start, static_cast<std::uint32_t>(text.size()), matches,
                        h.CurrentTokenAttribute()};
    }
    const std::uintptr_t range = h.RangeState();
    endRange = range;
    if (!bounded)
        return "no line end after " + std::to_string(count) + " tokens";

    // A NUL inside the line ends the scan; the tokens must reach it (or the line's end) exactly.
    std::size_t covered = line.find('\0');
    if (covered == std::string::npos)
        covered = line.size();
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Rec& t = rec(i);
        if (t.start != static_cast<int>(at))
            return Format("token %d starts at %d, expected %d", static_cast<int>(i), t.start, static_cast<int>(at));
        if (t.len == 0)
            return Format("token %d at %d is empty", static_cast<int>(i), t.start);
        if (!t.matches)
            return Format("token %d at %d does not match the line", static_cast<int>(i), t.start);
        if (t.attr && !OwnsAttribute(h, t.attr))
            return Format("token %d has a foreign attribute", static_cast<int>(i));
        if (family && !family->HasKind(t.kind))
            return Format("token %d has undeclared kind %d", static_cast<int>(i), t.kind);
        if (family && family->KeepsDoubleBytes() && t.len == 1 && IsLeadByte(static_cast<unsigned char>(line[at])) &&
            at + 1 < covered)
            return Format("token %d splits a double-byte character", static_cast<int>(i));
        at += t.len;
    }
    // Members that step over an inner NUL may cover more; none may stop short of it.
    if (at < covered)
        return Format("tokens end at %d of %d", static_cast<int>(at), static_cast<int>(covered));
    if (at > line.size())
        return "tokens pass the line's end";
    if (family && !family->IsKnownRange(range))
        return Format("range %u is not the language's", static_cast<unsigned>(range));

    // Every token matched the line, so the rescan's texts are compared with the line's bytes.
    static const std::string differs = "rescan from the stored range differs";
    h.RestoreRange(startRange);
    h.BeginLine(line, 0);
    std::size_t n = 0;
    for (; !h.AtLineEnd(); h.ScanNextToken(), ++n) {
        if (n >= count)
            return differs;
        const Rec& t = rec(n);
        if (h.CurrentTokenKind() != t.kind || h.CurrentTokenStart() != t.start ||
            h.CurrentTokenAttribute() != t.attr)
            return differs;
        const std::string text = h.CurrentTokenText();
        if (text.size() != t.len || line.compare(static_cast<std::size_t>(t.start), t.len, text) != 0)
            return differs;
    }
    if (n != count || h.RangeState() != range)
        return differs;
    return std::string();
}
