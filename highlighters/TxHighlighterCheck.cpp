// Line scans and their invariants, shared by txbench --check and the test harness.
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterFamily.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace {

// A scanner that has not reached the line's end after this many tokens is looping.
std::size_t StepBound(const std::string& line)
{
    return 2 * line.size() + 16;
}

bool SameTokens(const TTxScannedLine& a, const TTxScannedLine& b)
{
    if (a.range != b.range || a.tokens.size() != b.tokens.size())
        return false;
    for (std::size_t i = 0; i < a.tokens.size(); ++i) {
        const TTxScannedToken& x = a.tokens[i];
        const TTxScannedToken& y = b.tokens[i];
        if (x.kind != y.kind || x.start != y.start || x.text != y.text || x.attr != y.attr)
            return false;
    }
    return true;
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
    const auto* family = dynamic_cast<const TTxFamilyHighlighter*>(&h);
    TTxScannedLine first = ScanHighlightedLine(h, startRange, line);
    endRange = first.range;
    if (!first.bounded)
        return "no line end after " + std::to_string(first.tokens.size()) + " tokens";

    // A NUL inside the line ends the scan; the tokens must reach it (or the line's end) exactly.
    std::size_t covered = line.find('\0');
    if (covered == std::string::npos)
        covered = line.size();
    std::size_t at = 0;
    for (std::size_t i = 0; i < first.tokens.size(); ++i) {
        const TTxScannedToken& t = first.tokens[i];
        if (t.start != static_cast<int>(at))
            return Format("token %d starts at %d, expected %d", static_cast<int>(i), t.start, static_cast<int>(at));
        if (t.text.empty())
            return Format("token %d at %d is empty", static_cast<int>(i), t.start);
        if (at + t.text.size() > line.size() || line.compare(at, t.text.size(), t.text) != 0)
            return Format("token %d at %d does not match the line", static_cast<int>(i), t.start);
        if (t.attr && !OwnsAttribute(h, t.attr))
            return Format("token %d has a foreign attribute", static_cast<int>(i));
        if (family && !family->HasKind(t.kind))
            return Format("token %d has undeclared kind %d", static_cast<int>(i), t.kind);
        if (family && family->KeepsDoubleBytes() && t.text.size() == 1 &&
            IsLeadByte(static_cast<unsigned char>(t.text[0])) && at + 1 < covered)
            return Format("token %d splits a double-byte character", static_cast<int>(i));
        at += t.text.size();
    }
    // Members that step over an inner NUL may cover more; none may stop short of it.
    if (at < covered)
        return Format("tokens end at %d of %d", static_cast<int>(at), static_cast<int>(covered));
    if (at > line.size())
        return "tokens pass the line's end";
    if (family && !family->IsKnownRange(first.range))
        return Format("range %u is not the language's", static_cast<unsigned>(first.range));

    TTxScannedLine again = ScanHighlightedLine(h, startRange, line);
    if (!SameTokens(first, again))
        return "rescan from the stored range differs";
    return std::string();
}
