// Small hand-written sources of languages the machine has no files of, checked whole.
#include "highlighters/TxHighlighterRegistry.h"
#include "editor/TxEditHighlighter.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>

namespace {

// Runs each fixture through a highlighter created by name and expects CheckLines to return an
// empty string; a mismatch there still lets the later fixtures run, a failed ASSERT does not.
TEST(HighlighterFixtures, KeepInvariants)
{
    const std::pair<const char*, const char*> fixtures[] = {
        {"Asm", "Asm/fixture.asm"},   {"HC11", "HC11/fixture.hc11"},       {"ADSP21xx", "ADSP21xx/fixture.dsp"},
        {"HP48", "HP48/fixture.s"},   {"Fortran", "Fortran/fixture.for"}, {"Inno", "Inno/fixture.iss"},
    };
    for (const auto& [name, file] : fixtures) {
        std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter(name);
        ASSERT_NE(h, nullptr) << name;
        // TX_TEST_DATA has to be a string literal, as it is joined to the next one at compile
        // time.
        const std::string text = ReadFileBytes(std::string(TX_TEST_DATA "/highlighters/") + file);
        ASSERT_FALSE(text.empty()) << file;
        // Must come before RangeState() is read below, which passes the cleared state as the one
        // to start from.
        h->ClearRange();
        EXPECT_EQ(CheckLines(*h, SplitLines(text), h->RangeState()), "") << file;
    }
}

}  // namespace
