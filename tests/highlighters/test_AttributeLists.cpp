// Every highlighter keeps its attributes as stored colour files know them: the same names in the
// same order with the same default colours and styles, and the same standard attributes. The
// expected list is tests/data/highlighters/attributes.txt (class, name, foreground, background,
// style bits; then the attribute of each standard index).
#include "editor/TxEditHighlighter.h"
#include "highlighters/TxHighlighterADSP21xx.h"
#include "highlighters/TxHighlighterAsm.h"
#include "highlighters/TxHighlighterBat.h"
#include "highlighters/TxHighlighterFortran.h"
#include "highlighters/TxHighlighterHC11.h"
#include "highlighters/TxHighlighterHP48.h"
#include "highlighters/TxHighlighterIni.h"
#include "highlighters/TxHighlighterInno.h"
#include "highlighters/TxHighlighterPas.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "tests/support/HighlighterHarness.h"
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace {

// Builds the text the stored list is compared with, walking the classes in registry order and each
// one's attributes in index order, so a changed order shows up just like a changed colour. Fields
// are separated by tabs and each row ends in a line feed; the stored file has to match this byte
// for byte.
std::string AttributeList()
{
    std::ostringstream out;
    for (const TTxHighlighterClass& c : AllHighlighterClasses()) {
        // A new instance per class, so the rows show the defaults set at construction and no
        // changed settings.
        std::unique_ptr<TTxCustomHighlighter> h(c.create(nullptr));
        for (int i = 0; i < h->AttributeCount(); ++i) {
            const TTxHighlighterAttributes* a = h->AttributeByIndex(i);
            out << c.className << '\t' << a->Name() << '\t' << a->Foreground() << '\t' << a->Background() << '\t'
                << a->StyleAsInteger() << '\n';
        }
        // All eight indexes get a row, with "-" where the highlighter has no such attribute. A
        // class with 5 attributes thus yields 5 + 8 = 13 rows, and losing a standard attribute
        // changes a row instead of dropping one.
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

// The names of the attributes the accessors answer, "?" for none and a star for one that is not
// registered, so neither colour settings nor colour files would see it.
std::string RegisteredNames(const TTxCustomHighlighter& h, std::initializer_list<const TTxHighlighterAttributes*> attrs)
{
    std::string out;
    for (const TTxHighlighterAttributes* a : attrs) {
        bool registered = false;
        // Compared by address, not by name: a separate attribute object that merely has the same
        // name as a registered one still gets the star.
        for (int i = 0; i < h.AttributeCount(); ++i)
            registered = registered || h.AttributeByIndex(i) == a;
        // The names follow the order of the arguments, not that of registration. If the second of
        // three is unregistered, the result reads like "Text, Key*, Number". A null pointer
        // matches no registered attribute, so it comes out as "?*".
        out += (out.empty() ? "" : ", ") + (a ? a->Name() : "?") + (registered ? "" : "*");
    }
    return out;
}

// The highlighters are const, so this also requires the accessors to be callable on a const
// object. A star anywhere in a result makes the comparison fail.
TEST(AttributeLists, AccessorsOfTheCommonAttributes)
{
    const TTxPasSyntax pas;
    EXPECT_EQ(RegisteredNames(pas,
                              {pas.IdentifierAttri(), pas.NumberAttri(), pas.FloatAttri(), pas.HexAttri(),
                               pas.SpaceAttri(), pas.StringAttri(), pas.CharAttri(), pas.SymbolAttri()}),
              "Identifier, Number, Float, Hexadecimal, Space, String, Character, Symbol");
    const TTxBatSyntax bat;
    EXPECT_EQ(RegisteredNames(bat, {bat.IdentifierAttri(), bat.NumberAttri(), bat.SpaceAttri()}),
              "Identifier, Number, Space");
    const TTxIniSyntax ini;
    EXPECT_EQ(RegisteredNames(ini,
                              {ini.TextAttri(), ini.KeyAttri(), ini.NumberAttri(), ini.SpaceAttri(), ini.StringAttri(),
                               ini.SymbolAttri()}),
              "Text, Key, Number, Space, String, Symbol");
    const TTxAsmSyntax as;
    EXPECT_EQ(RegisteredNames(
                  as, {as.IdentifierAttri(), as.NumberAttri(), as.SpaceAttri(), as.StringAttri(), as.SymbolAttri()}),
              "Identifier, Number, Space, String, Symbol");
    // Accessor and attribute name may differ: KeyAttri answers "Reserved Word" here but "Key" for
    // the Ini highlighter, and ParameterAttri answers "Preprocessor".
    const TTxInnoSyntax inno;
    EXPECT_EQ(RegisteredNames(inno,
                              {inno.CommentAttri(), inno.IdentifierAttri(), inno.InvalidAttri(), inno.KeyAttri(),
                               inno.NumberAttri(), inno.ParameterAttri(), inno.SpaceAttri(), inno.StringAttri(),
                               inno.SymbolAttri()}),
              "Comment, Identifier, Illegal Char, Reserved Word, Number, Preprocessor, Space, String, Symbol");
    const TTxFortranSyntax f;
    EXPECT_EQ(
        RegisteredNames(f, {f.IdentifierAttri(), f.NumberAttri(), f.SpaceAttri(), f.StringAttri(), f.SymbolAttri()}),
        "Identifier, Number, Space, String, Symbol");
    const TTxADSP21xxSyntax dsp;
    EXPECT_EQ(RegisteredNames(dsp,
                              {dsp.IdentifierAttri(), dsp.KeyAttri(), dsp.NumberAttri(), dsp.SpaceAttri(),
                               dsp.StringAttri(), dsp.SymbolAttri()}),
              "Identifier, Reserved Word, Number, Space, String, Symbol");
    const TTxHC11Syntax hc;
    EXPECT_EQ(RegisteredNames(hc,
                              {hc.IdentifierAttri(), hc.InvalidAttri(), hc.KeyAttri(), hc.NumberAttri(),
                               hc.SpaceAttri(), hc.StringAttri(), hc.SymbolAttri()}),
              "Identifier, Illegal Char, Reserved Word, Number, Space, String, Symbol");
}

TEST(AttributeLists, AccessorsOfTheHP48Modes)
{
    TTxHP48Syntax h;
    EXPECT_EQ(RegisteredNames(h,
                              {h.AsmKey(), h.AsmTxt(), h.AsmComment(), h.sAsmKey(), h.sAsmTxt(), h.sAsmComment(),
                               h.RplKey(), h.RplTxt(), h.RplComment()}),
              "Asm Key, Asm, Asm Comment, SASM Key, SASM, SASM Comment, Rpl Key, Rpl, Rpl Comment");
    // The source has a name of its own to show that the setter takes over the colour but leaves
    // the target's name, by which the attribute is listed, as it was.
    TTxHighlighterAttributes red("Other");
    red.SetForeground(0x0000FF);
    h.SetsAsmComment(red);
    EXPECT_EQ(h.sAsmComment()->Foreground(), 0x0000FF);
    EXPECT_EQ(h.sAsmComment()->Name(), "SASM Comment");
    // A neighbour in the same group keeps its default, so the setter reaches one attribute only.
    EXPECT_EQ(h.sAsmKey()->Foreground(), clNone);
}

// A table whose ids do not follow its rows would hand accessors the wrong attribute.
class TMisnumbered : public TTxFamilyHighlighter {
public:
    TMisnumbered() : TTxFamilyHighlighter(nullptr, TTxLanguageInfo{"T", "T (*.t)|*.t", 0})
    {
        // The second row is at position 1 but carries id 2; the first row, id 0 at position 0, is
        // in order.
        AddAttributes({{0, "Text", {1}}, {2, "Number", {2}}});
    }

protected:
    void Scan() override { tokenKind_ = 0; }
};

TEST(AttributeLists, TableIdsFollowTheRows)
{
    // The mismatch has to surface during construction, before any line is scanned; no exception,
    // or one not derived from std::logic_error, fails the test.
    EXPECT_THROW(TMisnumbered(), std::logic_error);
}

}  // namespace
