// Line scans and their invariants, shared by txbench --check and the test harness.
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterFamily.h"
#include "platform/CodePage.h"
#include <QByteArray>
#include <QString>
#include <cstdio>
#include "platform/Exception.h"
#include <memory>
#include <string_view>

namespace {

// Compares pointers, not names. The standard attributes are asked separately because a token may
// carry one that is not in the highlighter's own list.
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

void AppendJsonString(std::string& out, std::string_view bytes)
{
    // Converted to UTF-8 before escaping, so bytes from 0x80 up can pass through unchanged.
    const QByteArray utf8 = AnsiToQString(bytes).toUtf8();
    out += '"';
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

// Writes one line of pairs, attribute name and text, such as [["Comment","x"],[null," "]], with
// null for a token without an attribute. An empty walk gives [].
std::string TokenLineAsJson(TTxTokenWalk& walk, std::string_view line, int lineIndex)
{
    std::string out(1, '[');
    walk.BeginLine(line, lineIndex);
    bool first = true;
    for (TTxLineToken t; walk.Next(t);) {
        if (!first)
            out += ',';
        first = false;
        out += '[';
        if (t.attr)
            AppendJsonString(out, t.attr->Name());
        else
            out += "null";
        out += ',';
        AppendJsonString(out, t.text);
        out += ']';
    }
    out += "]\n";
    return out;
}

TTxScannedLine ScanHighlightedLine(TTxCustomHighlighter& h, std::uintptr_t startRange, std::string_view line)
{
    TTxScannedLine out;
    TTxTokenWalk walk(h);
    walk.BeginLine(line, 0, startRange);
    // A token flagged as rest ends the list and is not stored. The text is copied, so the result
    // does not depend on the caller's line.
    for (TTxLineToken t; walk.Next(t) && !t.rest;)
        out.tokens.push_back({t.kind, t.start, std::string(t.text), t.attr});
    out.bounded = !walk.Stuck();
    // Read only after the loop, when the range is the one reached by the walk and no longer the
    // start range.
    out.range = walk.RangeState();
    return out;
}

// Scans the line, tests the tokens against each other and the line, then scans again from the same
// start and expects the same result. Returns the first broken rule as text, or an empty string if
// all hold.
std::string CheckHighlightedLine(TTxCustomHighlighter& h, std::uintptr_t startRange, const std::string& line,
                                 std::uintptr_t& endRange)
{
    // Tokens are kept as compact records in chunks reused from line to line, not as a list of
    // strings: on a line of megabytes the list's growth and copies cost more than the scans.
    struct Rec {
        int kind;
        int start;
        std::uint32_t len;
        TTxHighlighterAttributes* attr;
    };
    constexpr std::size_t kChunk = 4096;
    thread_local std::vector<std::unique_ptr<Rec[]>> chunks;
    std::size_t count = 0;
    // Record 5000 is slot 904 of chunk 1. The chunks stay allocated for the thread's next line,
    // and adding one does not move the records already stored.
    auto rec = [&](std::size_t i) -> Rec& { return chunks[i / kChunk][i % kChunk]; };
    // Null for a highlighter outside the family; the tests on kinds, double bytes and known ranges
    // are then skipped.
    const auto* family = dynamic_cast<const TTxFamilyHighlighter*>(&h);
    TTxTokenWalk walk(h);
    walk.BeginLine(line, 0, startRange);
    for (TTxLineToken t; walk.Next(t) && !t.rest;) {
        if (count / kChunk == chunks.size())
            chunks.push_back(std::make_unique<Rec[]>(kChunk));
        rec(count++) = {t.kind, t.start, static_cast<std::uint32_t>(t.text.size()), t.attr};
    }
    const std::uintptr_t range = walk.RangeState();
    // Set before the first possible failure, so the caller gets an end range even with an error
    // message.
    endRange = range;
    if (walk.Stuck())
        return Format("the scanner stands still after %d tokens", static_cast<int>(count));
    if (walk.EmptyTokens() > 0)
        return Format("%d empty tokens", walk.EmptyTokens());

    // A NUL inside the line ends the scan; the tokens must reach it (or the line's end) exactly.
    std::size_t covered = line.find('\0');
    if (covered == std::string::npos)
        covered = line.size();
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Rec& t = rec(i);
        // at is the sum of the lengths so far, so both a gap and an overlap between tokens show up
        // here.
        if (t.start != static_cast<int>(at))
            return Format("token %d starts at %d, expected %d", static_cast<int>(i), t.start, static_cast<int>(at));
        if (t.attr && !OwnsAttribute(h, t.attr))
            return Format("token %d has a foreign attribute", static_cast<int>(i));
        if (family && !family->HasKind(t.kind))
            return Format("token %d has undeclared kind %d", static_cast<int>(i), t.kind);
        // A lone lead byte is accepted at the end of the covered text, where it has no second byte
        // to be split from.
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
    std::uintptr_t told = 0;
    // The quick look is compared only when it returns true; otherwise the scan's range stands
    // alone.
    if (h.LineEndRange(line, startRange, told) && told != range)
        return Format("the look at the line tells range %u, the scan %u", static_cast<unsigned>(told),
                      static_cast<unsigned>(range));

    // The second scan also holds each token's own text against the line's bytes.
    static const std::string differs = "rescan from the stored range differs";
    walk.BeginLine(line, 0, startRange);
    std::size_t n = 0;
    for (TTxLineToken t; walk.Next(t) && !t.rest; ++n) {
        // Checked before the record is read, since slots past count may hold tokens of an earlier
        // line. A second scan with fewer tokens is caught after the loop.
        if (n >= count)
            return differs;
        const Rec& r = rec(n);
        if (t.kind != r.kind || t.start != r.start || t.attr != r.attr || t.text.size() != r.len ||
            h.CurrentTokenText() != t.text)
            return differs;
    }
    if (n != count || walk.RangeState() != range)
        return differs;
    return std::string();
}
