/*
 * Tests the highlighter base class, its attributes, the chain of change handlers and the storing
 * of colours, using small languages defined here. A changed attribute calls its OnChange, the
 * highlighter passes the sender on and hooked handlers receive it, except between BeginLoad and
 * Loaded, when one notice at the end takes the place of the rest. The round-trip tests save one
 * highlighter and load into a fresh one, so that equal values must come from the store. The
 * registry store is shared, so the tests that use it clear it before and after.
 */
#include "editor/TxEditHighlighter.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "tests/support/TempDir.h"
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A small language: each line is one token of the text attribute.
class TIniLikeSyntax : public TTxCustomHighlighter {
public:
    // Registers the names out of order, so that a sorted list is the work of the base class.
    // Comment and Section get their style before being registered, and those styles then count as
    // defaults: FreshLanguageStoresNoValues expects none of them to be reported as stored.
    explicit TIniLikeSyntax(QObject* owner = nullptr) : TTxCustomHighlighter(owner)
    {
        for (const char* name : {"Comment", "Text", "Section", "Key", "Number", "Space", "String", "Symbol"}) {
            auto* a = new TTxHighlighterAttributes(name);
            if (std::string(name) == "Comment") {
                a->SetStyle({fsItalic});
                a->SetForeground(clGreen);
            }
            if (std::string(name) == "Section")
                a->SetStyle({fsBold});
            RegisterAttribute(a);
        }
        ConnectAttributeChanges([this](TObject* s) { AttributeChanged(s); });
        defaultFilter_ = "INI Files (*.ini)|*.ini";
    }
    // Matches the exact spelling and returns null for an unknown name; the tests use the result
    // unchecked, so they must pass names registered above.
    TTxHighlighterAttributes* Attr(const std::string& name) const
    {
        for (int i = 0; i < AttributeCount(); ++i)
            if (AttributeByIndex(i)->Name() == name)
                return AttributeByIndex(i);
        return nullptr;
    }
    TTxHighlighterAttributes* StandardAttribute(int kind) const override { return kind == 0 ? Attr("Comment") : nullptr; }
    // Greater than, not equal: an empty line thus has one empty token before its end, as pos_ 0
    // isn't above size 0. ScanNextToken then sets pos_ to 1, which is.
    bool AtLineEnd() const override { return pos_ > line_.size(); }
    std::string CurrentTokenText() const override { return AtLineEnd() ? std::string() : line_; }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override { return AtLineEnd() ? nullptr : Attr("Text"); }
    int CurrentTokenKind() const override { return AtLineEnd() ? 0 : 1; }
    int CurrentTokenStart() const override { return 0; }
    // One step takes the whole line, for "a=b" from 0 to 4, and the count shows how often the base
    // class asked.
    void ScanNextToken() override { pos_ = line_.size() + 1; ++scans; }
    void BeginLine(const std::string& text, int) override { line_ = text; pos_ = 0; }
    std::string SampleSourceText() const override { return sample; }
    void ChangeSampleSource(const std::string& s) override { sample = s; }
    // Subclasses count as this class when assigning.
    bool IsOfMyClass(const TTxCustomHighlighter& other) const override
    {
        return dynamic_cast<const TIniLikeSyntax*>(&other) != nullptr;
    }
    void RegisterAgain(const char* name) { RegisterAttribute(new TTxHighlighterAttributes(name)); }
    void NotifyFromSwitch() { AttributeChanged(this); }

    std::string sample = "[Section]";
    int scans = 0;

private:
    std::string line_;
    std::size_t pos_ = 0;
};

// Another language sharing only some attribute names.
class TOtherSyntax : public TIniLikeSyntax {
public:
    // Being derived from TIniLikeSyntax, it passes IsOfMyClass there, so assigning from it copies
    // the sample too; the different text makes that visible.
    TOtherSyntax() { sample = "other sample"; }
};

// Not derived from TIniLikeSyntax and sharing only the name Comment with it. It is at the line's
// end from the start and has no tokens, as only its attributes are used.
class TForeignSyntax : public TTxCustomHighlighter {
public:
    TForeignSyntax()
    {
        RegisterAttribute(new TTxHighlighterAttributes("Comment"));
        RegisterAttribute(new TTxHighlighterAttributes("Preprocessor"));
        AttributeByIndex(0)->SetBackground(clYellow);
        AttributeByIndex(0)->SetStyle({fsUnderline});
        AttributeByIndex(1)->SetForeground(clRed);
    }
    TTxHighlighterAttributes* StandardAttribute(int) const override { return nullptr; }
    bool AtLineEnd() const override { return true; }
    std::string CurrentTokenText() const override { return {}; }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override { return nullptr; }
    int CurrentTokenKind() const override { return 0; }
    int CurrentTokenStart() const override { return 0; }
    void ScanNextToken() override {}
    void BeginLine(const std::string&, int) override {}
    std::string SampleSourceText() const override { return "foreign sample"; }
};

std::vector<std::string> Names(const TTxCustomHighlighter& h)
{
    std::vector<std::string> out;
    for (int i = 0; i < h.AttributeCount(); ++i)
        out.push_back(h.AttributeByIndex(i)->Name());
    return out;
}

struct ChangeLog {
    std::vector<TObject*> senders;
    // The identity is the key, or else the log's own address, so two calls without a key give
    // methods that count as the same; that is how the tests unhook. The lambda holds a pointer to
    // this log, which must stay in place as long as it can be called.
    TTxNotifyMethod Method(const void* key = nullptr)
    {
        return TTxNotifyMethod(key ? key : this, nullptr, [this](TObject* s) { senders.push_back(s); });
    }
};
} // namespace

TEST(TxEditHighlighterTest, AttributesAreListedByNameAndBounded)
{
    TIniLikeSyntax h;
    EXPECT_EQ(Names(h), (std::vector<std::string>{"Comment", "Key", "Number", "Section", "Space", "String", "Symbol", "Text"}));
    EXPECT_EQ(h.AttributeByIndex(-1), nullptr);
    EXPECT_EQ(h.AttributeByIndex(h.AttributeCount()), nullptr);
    try {
        // Differs from Space in case alone and is still refused, so names are unique regardless of
        // case. The count checked below shows that the refused one wasn't added.
        h.RegisterAgain("sPACE");
        FAIL() << "duplicate accepted";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "In der Stringliste sind Duplikate nicht erlaubt");
    }
    EXPECT_EQ(h.AttributeCount(), 8);
    EXPECT_EQ(h.LanguageTitle(), "<Unknown>");
    EXPECT_TRUE(h.SupportedFeatures().Contains(hfRegistry));
    EXPECT_FALSE(h.SupportedFeatures().Contains(hfUserSettings));
    EXPECT_TRUE(h.WordBreakChars().test('.') && h.WordBreakChars().test('}') && !h.WordBreakChars().test('_'));
    EXPECT_EQ(h.WordBreakChars().count(), 22u);
    EXPECT_EQ(h.IdentifierCharSet().count(), 223u);
    EXPECT_FALSE(h.IdentifierCharSet().test(' '));
}

TEST(TxEditHighlighterTest, SettersFireOnlyOnRealChanges)
{
    TTxHighlighterAttributes a("Key");
    int fired = 0;
    a.OnChange = [&](TObject* s) { EXPECT_EQ(s, &a); ++fired; };
    a.SetBackground(clNone);
    a.SetForeground(clNone);
    a.SetStyle({});
    EXPECT_EQ(fired, 0);
    a.SetBackground(clWindow);
    EXPECT_EQ(fired, 1);

    TTxHighlighterAttributes b("Other");
    b.SetBackground(clRed);
    b.SetForeground(clBlue);
    b.SetStyle({fsBold, fsStrikeOut});
    fired = 0;
    a.CopyColorsAndStyle(b);
    // Three values differ but one call reports them; the second copy finds nothing to change.
    EXPECT_EQ(fired, 1);
    a.CopyColorsAndStyle(b);
    EXPECT_EQ(fired, 1);
    // Bold is 1, italic 2, underline 4 and strike-out 8, so bold with strike-out is 9.
    EXPECT_EQ(a.StyleAsInteger(), 9);
    EXPECT_EQ(a.Name(), "Key");
    a.Assign(&b);
    EXPECT_EQ(a.Name(), "Other");
    EXPECT_THROW(a.Assign(nullptr), Exception);

    // The style is rebuilt bit by bit, so one call may report several changes.
    struct Case { int from, to, changes; };
    // The counts fit a rebuild that first sets the style to bold alone or to nothing, by bit 0,
    // and then adds the other bits one at a time. From 2 to 2 italic is cleared and set again, 2
    // changes; from 15 to 15 the style drops to bold and gains three, 4 changes; from 1 to 1
    // nothing happens; from 9 to 1 only strike-out goes, 1 change.
    for (Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 2, 2}, Case{15, 15, 4}, Case{0, 6, 2}, Case{9, 1, 1}}) {
        a.OnChange = nullptr;
        a.SetStyleFromInteger(c.from);
        fired = 0;
        a.OnChange = [&](TObject*) { ++fired; };
        a.SetStyleFromInteger(c.to);
        EXPECT_EQ(a.StyleAsInteger(), c.to);
        EXPECT_EQ(fired, c.changes) << c.from << " -> " << c.to;
    }
}

TEST(TxEditHighlighterTest, FreshLanguageStoresNoValues)
{
    TIniLikeSyntax h;
    for (int i = 0; i < h.AttributeCount(); ++i) {
        TTxHighlighterAttributes* a = h.AttributeByIndex(i);
        EXPECT_FALSE(a->BackgroundStored() || a->ForegroundStored() || a->StyleStored()) << a->Name();
    }
    h.Attr("Key")->SetForeground(clNavy);
    EXPECT_TRUE(h.Attr("Key")->ForegroundStored());
    EXPECT_FALSE(h.Attr("Key")->BackgroundStored());
}

TEST(TxEditHighlighterTest, ChangesReachTheHookedHandlers)
{
    TIniLikeSyntax h;
    ChangeLog log;
    h.HookAttributeChange(log.Method());
    h.Attr("Key")->SetBackground(clRed);
    h.SetEnabled(true);  // no change
    h.SetEnabled(false);
    h.NotifyFromSwitch();
    // The sender tells the kind of change: the attribute itself, null for the Enabled switch, the
    // highlighter for NotifyFromSwitch. Setting Enabled to true, which it was already, adds no
    // entry.
    EXPECT_EQ(log.senders, (std::vector<TObject*>{h.Attr("Key"), nullptr, &h}));

    log.senders.clear();
    // Two changes fall in the loading phase, and Loaded reports them as one with a null sender.
    h.BeginLoad();
    h.Attr("Key")->SetBackground(clBlue);
    h.SetEnabled(true);
    EXPECT_TRUE(log.senders.empty());
    h.Loaded();
    EXPECT_EQ(log.senders, std::vector<TObject*>{nullptr});

    log.senders.clear();
    h.UnhookAttributeChange(log.Method());
    h.Attr("Key")->SetBackground(clRed);
    EXPECT_TRUE(log.senders.empty());

    h.BeginLine("a=b", 0);
    h.ScanToLineEnd();
    EXPECT_TRUE(h.AtLineEnd());
    EXPECT_EQ(h.scans, 1);
}

TEST(TxEditHighlighterTest, ChainSurvivesHandlersThatUnhookWhileFiring)
{
    TTxNotifyEventChain chain;
    std::vector<int> calls;
    // Only the addresses matter: each tag gives its handler an identity of its own.
    static const char t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    // Declared before being filled in because the handlers name first and third, which must exist
    // by then; they are captured by reference and read when the chain fires.
    TTxNotifyMethod first, second, third;
    first = TTxNotifyMethod(&calls, &t1, [&](TObject*) { calls.push_back(1); chain.Remove(first); });
    second = TTxNotifyMethod(&calls, &t2, [&](TObject*) { calls.push_back(2); chain.Remove(third); });
    third = TTxNotifyMethod(&calls, &t3, [&](TObject*) { calls.push_back(3); });
    TTxNotifyMethod fourth(&calls, &t4, [&](TObject*) { calls.push_back(4); chain.Add(third); });
    chain.Add(first);
    chain.Add(second);
    chain.Add(third);
    chain.Add(fourth);
    // 1 unhooks itself, 2 unhooks third, 4 puts third back at the end, leaving second, fourth,
    // third for the next round.
    chain.Fire();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 4}));  // third was unhooked before its turn; its re-adding waits
    calls.clear();
    chain.Fire();
    EXPECT_EQ(calls, (std::vector<int>{2, 4}));  // second unhooks third again before its turn
    EXPECT_EQ(chain.Count(), 3);

    // Removal takes every entry of that identity.
    TTxNotifyEventChain twice;
    twice.Add(third);
    twice.Add(third);
    // The function may be null here: object and key alone decide what is removed.
    twice.Remove(TTxNotifyMethod(&calls, &t3, nullptr));
    EXPECT_EQ(twice.Count(), 0);
}

TEST(TxEditHighlighterTest, ManyRemovalsKeepTheOrderOfTheRest)
{
    std::vector<int> calls;
    int tags[12];
    auto method = [&](int i) { return TTxNotifyMethod(&calls, &tags[i], [&calls, i](TObject*) { calls.push_back(i); }); };
    TTxNotifyEventChain chain;
    for (int i = 0; i < 12; ++i)
        chain.Add(method(i));
    // Seven of twelve go, leaving 3, 5, 7, 9 and 11. Adding 0 again puts it at the end and not in
    // its old place, which makes six.
    for (int i : {0, 2, 4, 6, 8, 10, 1}) // more than half gone: the removed ones are dropped
        chain.Remove(method(i));
    chain.Remove(method(2)); // no longer there
    chain.Add(method(0));
    EXPECT_EQ(chain.Count(), 6);
    chain.Fire();
    EXPECT_EQ(calls, (std::vector<int>{3, 5, 7, 9, 11, 0}));
}

TEST(TxEditHighlighterTest, MemberHandlersHaveTheirOwnIdentity)
{
    struct Editor {
        int a = 0, b = 0;
        void A(TObject*) { ++a; }
        void B(TObject*) { ++b; }
    } e1, e2;
    TTxNotifyEventChain chain;
    chain.Add(TTxNotifyMethod::Of<&Editor::A>(&e1));
    chain.Add(TTxNotifyMethod::Of<&Editor::B>(&e1));
    chain.Add(TTxNotifyMethod::Of<&Editor::A>(&e2));
    // Object and member function together are the identity: neither B of the same object nor A of
    // the other may go with it.
    chain.Remove(TTxNotifyMethod::Of<&Editor::A>(&e1));
    chain.Fire();
    EXPECT_EQ(e1.a, 0);
    EXPECT_EQ(e1.b, 1);
    EXPECT_EQ(e2.a, 1);
}

TEST(TxEditHighlighterTest, ChainErrorsFollowTheExceptionHandler)
{
    std::vector<int> calls;
    auto failing = TTxNotifyMethod(&calls, "x", [&](TObject*) { calls.push_back(1); throw Exception("boom"); });
    auto later = TTxNotifyMethod(&calls, "y", [&](TObject*) { calls.push_back(2); });

    TTxNotifyEventChain bare;
    bare.Add(failing);
    bare.Add(later);
    // Without an ExceptionHandler the exception leaves Fire, and the methods after the failing one
    // aren't called.
    EXPECT_THROW(bare.Fire(), Exception);
    EXPECT_EQ(calls, std::vector<int>{1});

    for (bool goOn : {true, false}) {
        calls.clear();
        TTxNotifyEventChain chain;
        std::string seen;
        // cont comes in as true, so a handler that leaves it alone lets the chain go on. Setting
        // it to false ends the round, but Fire still returns normally.
        chain.ExceptionHandler = [&](TTxMethodChain* c, const Exception& e, bool& cont) {
            EXPECT_EQ(c, &chain);
            EXPECT_TRUE(cont);
            seen = e.Message();
            cont = goOn;
        };
        chain.Add(failing);
        chain.Add(later);
        chain.Fire();
        EXPECT_EQ(seen, "boom");
        EXPECT_EQ(calls, goOn ? (std::vector<int>{1, 2}) : (std::vector<int>{1}));
    }

    TTxNotifyEventChain broken;
    broken.ExceptionHandler = [](TTxMethodChain*, const Exception&, bool&) { throw Exception("again"); };
    broken.Add(failing);
    try {
        broken.Fire();
        FAIL();
    } catch (const ETxMethodChain& e) {
        EXPECT_STREQ(e.what(), "TTxNotifyEventChain.DoHandleException : MUST NOT occur any kind of exception in ExceptionHandler");
    }

    // Errors of other classes are not the handler's business.
    TTxNotifyEventChain other;
    bool handled = false;
    other.ExceptionHandler = [&](TTxMethodChain*, const Exception&, bool&) { handled = true; };
    other.Add(TTxNotifyMethod(&calls, "z", [](TObject*) { throw std::logic_error("x"); }));
    EXPECT_THROW(other.Fire(), std::logic_error);
    EXPECT_FALSE(handled);
}

TEST(TxEditHighlighterTest, AssignCopiesNamesakesAndSwitches)
{
    TIniLikeSyntax target;
    TForeignSyntax foreign;
    ChangeLog log;
    target.HookAttributeChange(log.Method());
    target.Attr("Key")->SetForeground(clTeal);
    target.Assign(&foreign);
    EXPECT_EQ(target.Attr("Comment")->Background(), clYellow);
    EXPECT_EQ(target.Attr("Comment")->Style(), TFontStyles{fsUnderline});
    EXPECT_EQ(target.Attr("Key")->Foreground(), clTeal);
    EXPECT_EQ(target.sample, "[Section]");  // another language's sample stays out

    TOtherSyntax derived;
    derived.Attr("Key")->SetForeground(clMaroon);
    derived.SetDefaultFilter("Other (*.x)|*.x");
    derived.SetEnabled(false);
    derived.ChangeWordBreakChars(CharSetOf(","));
    TIniLikeSyntax same;
    same.sample = "own";
    TIniLikeSyntax source;
    source.sample = "copied";
    same.Assign(&source);
    EXPECT_EQ(same.sample, "copied");
    target.Assign(&derived);
    EXPECT_EQ(target.sample, "other sample");
    EXPECT_EQ(target.Attr("Key")->Foreground(), clMaroon);
    EXPECT_EQ(target.DefaultFilter(), "Other (*.x)|*.x");
    EXPECT_FALSE(target.Enabled());
    EXPECT_EQ(target.WordBreakChars(), CharSetOf(","));
    EXPECT_THROW(target.Assign(nullptr), Exception);
    // An attribute is an object the highlighter can't copy from; like null it raises instead of
    // being ignored.
    EXPECT_THROW(target.Assign(target.Attr("Key")), Exception);
}

namespace {
// Gives each attribute its own style, i * 5 % 16 being 0, 5, 10, 15, 4, 9, 14, 3 for the eight,
// and mixes system colours, clNone and plain colours. For i = 2 the background is 0x204060 and the
// foreground 0xABCDEF - 2. System colours are worth having here because they are stored as
// negative numbers.
void Vary(TIniLikeSyntax& h)
{
    int i = 0;
    for (int k = 0; k < h.AttributeCount(); ++k, ++i) {
        TTxHighlighterAttributes* a = h.AttributeByIndex(k);
        a->SetBackground(i % 3 == 0 ? clWindow : (i % 3 == 1 ? clNone : TColor(0x102030 * i)));
        a->SetForeground(i % 2 ? clHighlightText : TColor(0xABCDEF - i));
        a->SetStyleFromInteger(i * 5 % 16);
    }
}
} // namespace

TEST(TxEditHighlighterTest, ColourFilesRoundTripIntoAFreshInstance)
{
    TempDir dir;
    // The file already has a section that belongs to no attribute, an extra key under Key and a
    // comment. Saving must change its own keys and leave these.
    std::string file = dir.Write("Ini.syn", "; kept\r\n[Other]\r\nx=1\r\n[Key]\r\nExtra=y\r\n");
    TIniLikeSyntax saved;
    Vary(saved);
    ASSERT_TRUE(saved.SaveAttributesToIni(file));

    TIniLikeSyntax loaded;
    EXPECT_TRUE(loaded.LoadAttributesFromIni(file));
    for (int i = 0; i < saved.AttributeCount(); ++i) {
        const auto* a = saved.AttributeByIndex(i);
        const auto* b = loaded.AttributeByIndex(i);
        EXPECT_EQ(a->Background(), b->Background()) << a->Name();
        EXPECT_EQ(a->Foreground(), b->Foreground()) << a->Name();
        EXPECT_EQ(a->Style(), b->Style()) << a->Name();
    }
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Other", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("Key", "Extra", ""), "y");
    EXPECT_EQ(ini.ReadString("Comment", "Background", ""), "-2147483643");  // clWindow, signed
    EXPECT_EQ(ini.ReadString("Key", "Background", ""), "536870911");        // clNone
    EXPECT_NE(TempDir::Read(file).find("; kept"), std::string::npos);
}

TEST(TxEditHighlighterTest, LoadingCurrentValuesFiresOnlyStyleRebuilds)
{
    TempDir dir;
    TIniLikeSyntax h;  // Comment is italic, Section bold
    std::string file = dir.File("same.syn");
    ASSERT_TRUE(h.SaveAttributesToIni(file));
    std::map<std::string, int> fired;
    for (int i = 0; i < h.AttributeCount(); ++i) {
        TTxHighlighterAttributes* a = h.AttributeByIndex(i);
        a->OnChange = [&fired](TObject* s) { ++fired[static_cast<TTxHighlighterAttributes*>(s)->Name()]; };
    }
    EXPECT_TRUE(h.LoadAttributesFromIni(file));
    // Italic is taken away and set again, 2 calls. Bold survives the rebuild, so Section reports
    // nothing, and equal colours or an empty style change nothing.
    EXPECT_EQ(fired, (std::map<std::string, int>{{"Comment", 2}}));
}

TEST(TxEditHighlighterTest, MissingSectionsFailButTheRestLoads)
{
    TempDir dir;
    // Three sections for eight attributes, so loading must return false. 255 is red because red is
    // the lowest byte of a colour; "oops" spoils only its own value, and Style=2 behind it still
    // applies.
    std::string file = dir.Write("part.syn",
                                 "[Comment]\nForeground=255\n"
                                 "[Key]\n"
                                 "[Number]\nBackground=oops\nStyle=2\n");
    TIniLikeSyntax h;
    EXPECT_FALSE(h.LoadAttributesFromIni(file));
    EXPECT_EQ(h.Attr("Comment")->Foreground(), clRed);
    EXPECT_EQ(h.Attr("Comment")->Style(), TFontStyles{fsItalic});  // absent key keeps the value
    EXPECT_EQ(h.Attr("Number")->Background(), clNone);              // not a number: unchanged
    EXPECT_EQ(h.Attr("Number")->Style(), TFontStyles{fsItalic});
    EXPECT_FALSE(h.LoadAttributesFromIni(dir.File("missing.syn")));
}

TEST(TxEditHighlighterTest, SavingReportsAFailedWrite)
{
    TempDir dir;
    TIniLikeSyntax h;
    EXPECT_FALSE(h.SaveAttributesToIni(dir.File("no/such/folder/x.syn")));
    std::string locked = dir.Path() + "/locked";
    // The owner may read and enter but not write, so a file can't be created inside.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    if (access(locked.c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(h.SaveAttributesToIni(locked + "/x.syn"));
    }
    chmod(locked.c_str(), 0700);
}

TEST(TxEditHighlighterTest, AnIndependentIniReaderReadsOurColourFiles)
{
    QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed";
    TempDir dir;
    TIniLikeSyntax h;
    Vary(h);
    std::string file = dir.File("check.syn");
    ASSERT_TRUE(h.SaveAttributesToIni(file));
    // Prints a line for each section in file order. optionxform = str keeps the case of the keys,
    // which configparser would lower; interpolation=None keeps % plain; int(v) fails on a value
    // that isn't a whole number, and the exit code below then shows it.
    std::string script = dir.Write("read.py",
                                   "import configparser, sys\n"
                                   "p = configparser.ConfigParser(interpolation=None)\n"
                                   "p.optionxform = str\n"
                                   "p.read(sys.argv[1], encoding='cp1252')\n"
                                   "for s in p.sections():\n"
                                   "    print(s + '|' + ','.join(k + '=' + str(int(v)) for k, v in p[s].items()))\n");
    QProcess proc;
    proc.start(python, {QString::fromStdString(script), QString::fromStdString(file)});
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    std::string expected;
    for (int i = 0; i < h.AttributeCount(); ++i) {
        const auto* a = h.AttributeByIndex(i);
        // Sections in name order and keys as Background, Foreground, Style: the comparison also
        // fixes the order in which they are written.
        expected += a->Name() + "|Background=" + std::to_string(a->Background()) +
                    ",Foreground=" + std::to_string(a->Foreground()) + ",Style=" + std::to_string(a->StyleAsInteger()) + "\n";
    }
    EXPECT_EQ(proc.readAllStandardOutput().toStdString(), expected);
}

TEST(TxEditHighlighterTest, RegistryRoundTripAndMissingSubkeys)
{
    TTxRegistry::ClearAll();
    TIniLikeSyntax saved;
    Vary(saved);
    ASSERT_TRUE(saved.WriteToRegistry(rkCurrentUser, "\\Software\\Tessivo\\Ini"));
    TIniLikeSyntax loaded;
    // Another spelling of the same path: letter case in key names must not matter.
    EXPECT_TRUE(loaded.ReadFromRegistry(rkCurrentUser, "\\software\\tessivo\\INI"));
    for (int i = 0; i < saved.AttributeCount(); ++i) {
        EXPECT_EQ(saved.AttributeByIndex(i)->Foreground(), loaded.AttributeByIndex(i)->Foreground());
        EXPECT_EQ(saved.AttributeByIndex(i)->StyleAsInteger(), loaded.AttributeByIndex(i)->StyleAsInteger());
    }
    EXPECT_FALSE(loaded.ReadFromRegistry(rkLocalMachine, "\\Software\\Tessivo\\Ini"));
    TForeignSyntax other;  // its "Preprocessor" has no subkey
    EXPECT_FALSE(other.ReadFromRegistry(rkCurrentUser, "\\Software\\Tessivo\\Ini"));
    // The failed load still applied Comment, whose subkey was there. Index 0 is Comment in this
    // language.
    EXPECT_EQ(other.AttributeByIndex(0)->Foreground(), saved.Attr("Comment")->Foreground());
    TTxRegistry::ClearAll();
}

TEST(TxEditHighlighterTest, ForeignSettingsInBothLayouts)
{
    TTxRegistry::ClearAll();
    TTxRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Old", true));
    // One string per attribute, split at commas: the third field holds style letters, the fourth
    // and fifth say whether to use the default foreground and background, the sixth and seventh
    // are palette numbers for foreground and background. Here 0 takes palette colour 9, red, for
    // the foreground, 1 takes the default background clWindow, and BU is 1 + 4 = 5. Plain has it
    // the other way round: default foreground, and 12, blue, as background.
    reg.WriteString("Comment", "x,y,BU,0,1,9,3");
    reg.WriteString("Plain", "a,b,I,1,0,2,12");
    reg.WriteString("Short", "a,b,B");
    // 16, -1 and a word are all refused as foreground. The 3 behind them, olive, is applied first,
    // so the background has changed by the time the call fails.
    reg.WriteString("Outside", "a,b,,0,0,16,3");
    reg.WriteString("Negative", "a,b,,0,0,-1,3");
    reg.WriteString("Word", "a,b,,0,0,red,3");
    struct Case { const char* name; bool ok; TColor back, fore; int style; };
    const Case cases[] = {
        {"Comment", true, clWindow, clRed, 5},
        {"Plain", true, clBlue, clWindowText, 2},
        {"Short", false, clNone, clNone, 0},     // empty palette fields are no numbers
        {"Outside", false, clOlive, clNone, 0},  // background applied before the bad foreground
        {"Negative", false, clOlive, clNone, 0},
        {"Word", false, clOlive, clNone, 0},
        {"Missing", false, clNone, clNone, 0},
    };
    for (const Case& c : cases) {
        TTxHighlighterAttributes a("x");
        EXPECT_EQ(a.ImportForeignSettings(rkCurrentUser, "\\Old", c.name, true), c.ok) << c.name;
        EXPECT_EQ(a.Background(), c.back) << c.name;
        EXPECT_EQ(a.Foreground(), c.fore) << c.name;
        EXPECT_EQ(a.StyleAsInteger(), c.style) << c.name;
    }

    // The other layout has a subkey for each attribute and a named value for each setting.
    ASSERT_TRUE(reg.OpenKey("\\New\\Comment", true));
    reg.WriteInteger("Foreground Color", 4);
    reg.WriteString("Background Color New", "clYellow");
    // Flags come as text: "false" and "0" mean no, "True" and later "yes" mean yes.
    for (const char* f : {"Bold", "Underline", "Default Foreground"})
        reg.WriteString(f, "false");
    reg.WriteString("Italic", "True");
    reg.WriteString("Default Background", "0");
    TTxHighlighterAttributes a("Comment");
    EXPECT_TRUE(a.ImportForeignSettings(rkCurrentUser, "\\New", "Comment", false));
    EXPECT_EQ(a.Foreground(), clNavy);
    EXPECT_EQ(a.Background(), clYellow);
    EXPECT_EQ(a.Style(), TFontStyles{fsItalic});

    reg.WriteInteger("Foreground Color", 99);  // outside the palette
    EXPECT_FALSE(a.ImportForeignSettings(rkCurrentUser, "\\New", "Comment", false));
    // The foreground is valid now and the background isn't. Navy stays, so in this layout a bad
    // background keeps the foreground from being set, unlike the one-string layout, where a
    // half-applied result can remain.
    reg.WriteInteger("Foreground Color", 1);
    reg.WriteString("Background Color New", "no colour");
    EXPECT_FALSE(a.ImportForeignSettings(rkCurrentUser, "\\New", "Comment", false));
    EXPECT_EQ(a.Foreground(), clNavy);  // nothing applied before the error
    reg.WriteString("Background Color New", "$0000FF");
    // With the default switched on, Foreground Color 1 is passed over and clWindowText used.
    reg.WriteString("Default Foreground", "yes");
    EXPECT_TRUE(a.ImportForeignSettings(rkCurrentUser, "\\New", "Comment", false));
    EXPECT_EQ(a.Background(), clRed);
    EXPECT_EQ(a.Foreground(), clWindowText);

    // Neither the style and default values nor Background Color New are there, and the valid
    // foreground alone isn't applied.
    ASSERT_TRUE(reg.OpenKey("\\New\\Partial", true));
    reg.WriteInteger("Foreground Color", 1);
    reg.WriteInteger("Background Color", 2);
    TTxHighlighterAttributes b("Partial");
    EXPECT_FALSE(b.ImportForeignSettings(rkCurrentUser, "\\New", "Partial", false));
    EXPECT_EQ(b.Foreground(), clNone);
    TTxRegistry::ClearAll();
}

TEST(TxEditHighlighterTest, ColourTexts)
{
    struct Case { const char* text; bool ok; TColor color; };
    // Names are matched regardless of case, $ starts a hexadecimal number with blue in front, and
    // anything else must be a whole decimal number, sign allowed. A $ without digits, trailing
    // letters and an unknown name are refused.
    for (Case c : {Case{"clRed", true, clRed}, Case{"CLWINDOW", true, clWindow}, Case{"$FF0000", true, clBlue},
                   Case{"-2147483643", true, clWindow}, Case{"255", true, clRed}, Case{"$", false, 0},
                   Case{"", false, 0}, Case{"12x", false, 0}, Case{"clPink", false, 0}}) {
        TColor got = 0;
        EXPECT_EQ(TryStringToColor(c.text, got), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(got, c.color) << c.text;
        }
    }
}

TEST(TxEditHighlighterTest, RegisterKeepsEachClassOnce)
{
    // Counted from the present number, as the list is shared and may hold other classes already.
    int before = TTxHighlighterList::Instance().Count();
    TTxCustomHighlighter::RegisterHighlighter("TTxTestSyntax");
    TTxCustomHighlighter::RegisterHighlighter("TTxTestSyntax");
    EXPECT_EQ(TTxHighlighterList::Instance().Count(), before + 1);
}

namespace {

// Never reaches the line's end and never moves on.
class TStuckSyntax : public TTxCustomHighlighter {
public:
    TTxHighlighterAttributes* StandardAttribute(int) const override { return nullptr; }
    bool AtLineEnd() const override { return false; }
    std::string CurrentTokenText() const override { return {}; }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override { return nullptr; }
    int CurrentTokenKind() const override { return 0; }
    // The start is 3 before and after each scan, so the base class can see no progress.
    int CurrentTokenStart() const override { return 3; }
    void ScanNextToken() override { ++scans; }
    void BeginLine(const std::string&, int) override {}
    int scans = 0;
};

}  // namespace

TEST(TxEditHighlighterTest, ScanToLineEndGivesUpOnAScannerThatStandsStill)
{
    TStuckSyntax h;
    h.ScanToLineEnd();
    // Only that it scans and stops is checked, not the exact limit; without a limit the call above
    // would never return.
    EXPECT_GT(h.scans, 0);
    EXPECT_LT(h.scans, 1000);
}
