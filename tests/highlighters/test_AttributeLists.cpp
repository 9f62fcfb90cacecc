// Every highlighter keeps its attributes as stored colour files know them: the same names in the
// same order with the same default colours and styles, and the same standard attributes. The
// expected list is tests/data/highlighters/attributes.txt (class, name, foreground, background,
// style bits; then the attribute of each standard index).
#include "editor/TxEditHighlighter.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string AttributeList()
{
    std::ostringstream out;
    for (const TTxHighlighterClass& c : AllHighlighterClasses()) {
        std::unique_ptr<TTxCustomHighlighter> h(c.create(nullptr));
        for (int i = 0; i < h->AttributeCount(); ++i) {
            const TTxHighlighterAttributes* a = h->AttributeByIndex(i);
            out << c.className << '\t' << a->Name() << '\t' << a->Foreground() << '\t' << a->Background() << '\t'
                << a->StyleAsInteger() << '\n';
        }
        for (int k = 0; k < 8; ++k) {
            const TTxHighlighterAttributes* a = h->StandardAttribute(k);
            out << c.className << "\tstandard " << k << '\t' << (a ? a->Name() : "-") << '\n';
        }
    }
    return out.str();
}

TEST(AttributeLists, StayAsColourFilesKnowThem)
{
    const std::string expected = ReadFileBytes(std::string(TX_TEST_DATA) + "/highlighters/attributes.txt");
    ASSERT_FALSE(expected.empty());
    const std::string actual = AttributeList();
    if (actual != expected) {
        // The first line that differs says more than two lists of 730 lines.
        std::istringstream a(actual), e(expected);
        std::string la, le;
        int n = 1;
        while (std::getline(e, le) && std::getline(a, la) && la == le)
            ++n;
        FAIL() << "line " << n << ": expected \"" << le << "\", got \"" << la << "\"";
    }
}

}  // namespace
