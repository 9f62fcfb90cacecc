// The line check finds each kind of broken scanner, and passes a sound one.
#include "highlighters/TxHighlighterCheck.h"
#include "highlighters/TxHighlighterFamily.h"
#include <gtest/gtest.h>

namespace {

enum Fault { fNone, fStateOutsideRange, fNoProgress, fStopsShort, fUndeclaredKind, fForeignRange };

// One byte per token, kind 1, range 0; the fault bends one of these.
class Faulty : public TTxFamilyHighlighter {
public:
    explicit Faulty(Fault f) : TTxFamilyHighlighter(nullptr, TTxLanguageInfo{"T", "T (*.t)|*.t", 0, 0, 1}), fault_(f)
    {
        MapKind(0, nullptr);
        MapKind(1, AddAttribute("Text"));
        FinishConstruction();
    }

protected:
    void ResetLineState() override { ++lines_; }
    void Scan() override
    {
        if (Cur() == 0 || (fault_ == fStopsShort && pos_ == 2)) {
            tokenKind_ = 0;
            return;
        }
        tokenKind_ = 1;
        if (fault_ == fNoProgress)
            return;
        ++pos_;
        if (fault_ == fStateOutsideRange && lines_ % 2 == 0 && Cur() != 0)
            ++pos_;  // every other scan of a line takes two bytes a token
        if (fault_ == fUndeclaredKind)
            tokenKind_ = 5;
        if (fault_ == fForeignRange)
            range_ = 3;
    }

private:
    Fault fault_;
    int lines_ = 0;
};

TEST(HighlighterCheck, FindsEachFault)
{
    const struct {
        Fault fault;
        const char* expected;
    } cases[] = {
        {fNone, ""},
        {fStateOutsideRange, "rescan from the stored range differs"},
        {fNoProgress, "the scanner stands still after 0 tokens"},
        {fStopsShort, "tokens end at 2 of 4"},
        {fUndeclaredKind, "token 0 has undeclared kind 5"},
        {fForeignRange, "range 3 is not the language's"},
    };
    for (const auto& c : cases) {
        Faulty h(c.fault);
        std::uintptr_t end = 99;
        EXPECT_EQ(CheckHighlightedLine(h, 0, "abcd", end), c.expected) << c.fault;
        EXPECT_EQ(end, c.fault == fForeignRange ? 3u : 0u) << c.fault;
    }
}

}  // namespace
