// The line list: loading and saving bytes, Text, change events, index errors and caches.
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/LargeBuffer.h"
#include "tests/support/TempDir.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <cstdint>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

Lines LinesOf(const TTxEditStringList& l) { return l.ToVector(); }

void Fill(TTxEditStringList& l, const Lines& lines)
{
    for (const auto& s : lines)
        l.Add(s);
}

// Records every event as one short word, in order.
struct EventLog {
    explicit EventLog(TTxEditStringList& l)
    {
        l.OnChanging = [this](TObject*) { log += "changing "; };
        l.OnChange = [this](TObject*) { log += "change "; };
        l.OnCleared = [this](TObject*) { log += "cleared "; };
        auto rec = [this](const char* what) {
            return [this, what](TObject*, int i, int n) { log += std::string(what) + std::to_string(i) + "," + std::to_string(n) + " "; };
        };
        l.OnLinesInserted = rec("ins");
        l.OnLinesDeleted = rec("del");
        l.OnLinesReplaced = rec("rep");
    }
    std::string Take() { return std::exchange(log, std::string()); }
    std::string log;
};

struct LoadCase {
    const char* name;
    std::string bytes;
    Lines lines;
    TLineEndingFormat format;
    std::string saved; // what saving writes back
};

std::vector<LoadCase> LoadCases()
{
    using namespace std::string_literals;
    return {
        {"empty", "", {}, lefCrLf, ""},
        {"only crlf", "\r\n", {"", ""}, lefCrLf, "\r\n"},
        {"lf", "a\nb", {"a", "b"}, lefLf, "a\nb"},
        {"cr with final break", "a\rb\r", {"a", "b", ""}, lefCr, "a\rb\r"},
        {"lf cr is two breaks", "a\n\rb", {"a", "", "b"}, lefCrLf, "a\n\rb"},
        {"crlf", "a\r\nb\r\n", {"a", "b", ""}, lefCrLf, "a\r\nb\r\n"},
        {"mixed", "a\r\nb\nc\r\n", {"a", "b", "c", ""}, lefCrLf, "a\r\nb\nc\r\n"},
        {"no break", "abc", {"abc"}, lefCrLf, "abc"},
        {"nul bytes", "a\0b\n\0\n"s, {"a\0b"s, "\0"s, ""}, lefLf, "a\0b\n\0\n"s},
        {"long line", std::string(40000, 'x') + "\ny", {std::string(40000, 'x'), "y"}, lefLf,
         std::string(40000, 'x') + "\ny"},
    };
}

} // namespace

TEST(TxEditStringList, LoadAndSaveByteForByte)
{
    TempDir dir;
    for (const LoadCase& c : LoadCases()) {
        TTxEditStringList l;
        l.Add("old");
        l.SetLineEndingFormat(lefLf); // a file without breaks must not keep it
        std::string in = dir.Write("in.txt", c.bytes);
        l.LoadFromFile(in);
        EXPECT_EQ(LinesOf(l), c.lines) << c.name;
        EXPECT_EQ(l.LineEndingFormat(), c.format) << c.name;
        l.SaveToFile(dir.File("out.txt"));
        EXPECT_EQ(TempDir::Read(dir.File("out.txt")), c.saved) << c.name;
        std::ostringstream os;
        l.SaveToStream(os);
        EXPECT_EQ(os.str(), c.saved) << c.name;
    }
}

// A decoded file is read in pieces, each decoded at once: whatever the pieces cut, the lines are
// those of the whole text decoded in one go, and a file that turns out not to decode (late, after
// many pieces) loads byte for byte.
TEST(TxEditStringList, DecodedLoadInPiecesEqualsOneGo)
{
    TempDir dir;
    // About 1.3 MB: several pieces, with umlauts, three-byte forms and CR LF at every offset.
    std::string utf8;
    for (int i = 0; utf8.size() < 1300000; ++i)
        utf8 += (i % 7 == 0 ? "\xE2\x80\x9EGr\xC3\xBC\xC3\x9F" "e\xE2\x80\x9C " : "Stra\xC3\x9F" "e ") + std::to_string(i) +
                (i % 11 == 0 ? " \xE2\x82\xAC\r\n" : "\n");
    const struct {
        const char* name;
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"decoded", utf8, true},
        {"with mark", std::string(kUtf8Mark) + utf8, true},
        {"outside the page after 1 MB", utf8.substr(0, 1100000) + "\xE2\x86\x92" + utf8.substr(1100000), false},
        {"broken at the end", utf8 + "\xC3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string whole = c.bytes;
        const TUtf8Decoding oneGo = DecodeUtf8ToAnsiInPlace(whole.data(), whole.size());
        ASSERT_EQ(oneGo.form == u8Decoded, c.decodes);
        whole.resize(oneGo.size);
        // The line list's own split of the same bytes.
        TTxEditStringList expected;
        expected.SetText(whole);
        TTxEditStringList l;
        TUtf8Decoder decoder;
        l.LoadFromFile(dir.Write("in.txt", c.bytes), std::ref(decoder));
        EXPECT_EQ(decoder.Result().form, oneGo.form);
        // Not printed on failure: a diff of 150,000 lines takes minutes.
        EXPECT_TRUE(LinesOf(l) == LinesOf(expected));
        EXPECT_EQ(l.Count(), expected.Count());
        EXPECT_EQ(l.LineEndingFormat(), lefCrLf);
        if (!c.decodes) {
            EXPECT_TRUE(whole == c.bytes);
        }
    }
}

// Between pieces the caller hears how far the load is and may stop it: then the list is as it
// was. A list loaded aside hands its lines over in one change.
TEST(TxEditStringList, LoadInStepsMayStopAndHandsOverInOneChange)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 900000; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    const std::string file = dir.Write("in.txt", bytes);
    for (bool decoded : {false, true}) {
        SCOPED_TRACE(decoded);
        TTxEditStringList l;
        l.Add("old");
        std::vector<std::size_t> seen;
        const auto stopAtThird = [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, bytes.size());
            seen.push_back(done);
            return seen.size() < 3;
        };
        const TTxFileDecoder decode = decoded ? TTxFileDecoder(TUtf8Decoder()) : TTxFileDecoder();
        EXPECT_THROW(l.LoadFromFile(file, decode, stopAtThird), ETxLoadCancelled);
        EXPECT_EQ(LinesOf(l), Lines{"old"});
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_TRUE(seen[0] < seen[1] && seen[1] < seen[2]);

        TTxEditStringList aside;
        seen.clear();
        aside.LoadFromFile(file, decode, [&](std::size_t done, std::size_t) { seen.push_back(done); return true; });
        EXPECT_EQ(seen.back(), bytes.size());
        EventLog log(l);
        l.TakeLines(aside);
        EXPECT_EQ(aside.Count(), 0);
        EXPECT_EQ(l.LineEndingFormat(), lefLf);
        TTxEditStringList oneGo;
        oneGo.LoadFromFile(file);
        EXPECT_TRUE(LinesOf(l) == LinesOf(oneGo));
        // One notice for all the lines.
        EXPECT_EQ(log.Take(), "changing cleared ins0," + std::to_string(oneGo.Count()) + " change ");
    }
}

TEST(TxEditStringList, TxbenchLoadRoundTrip)
{
    const QString txbench = QCoreApplication::applicationDirPath() + "/../bench/txbench";
    if (!QFileInfo::exists(txbench))
        GTEST_SKIP() << "txbench not built";
    TempDir dir;
    const std::vector<LoadCase> cases = LoadCases();
    // One process per case, all at once: the programs start slowly under the sanitizers.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i);
        const std::string in = dir.Write("in" + n + ".txt", cases[i].bytes);
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(txbench, {"load", QString::fromStdString(in), "--save", QString::fromStdString(dir.File("out" + n + ".txt"))});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LoadCase& c = cases[i];
        QProcess& p = *runs[i];
        ASSERT_TRUE(p.waitForFinished(30000)) << c.name;
        EXPECT_EQ(p.exitCode(), 0) << c.name;
        const std::string out = p.readAllStandardOutput().toStdString();
        const char* fmt = c.format == lefLf ? "lf" : (c.format == lefCr ? "cr" : "crlf");
        const std::string expect = "lines=" + std::to_string(c.lines.size()) + " bytes=" + std::to_string(c.bytes.size()) +
                                   " format=" + fmt + " load_s=";
        EXPECT_EQ(out.rfind(expect, 0), 0u) << c.name << ": " << out;
        EXPECT_NE(out.find(" save_s="), std::string::npos) << out;
        EXPECT_EQ(TempDir::Read(dir.File("out" + std::to_string(i) + ".txt")), c.saved) << c.name;
    }
}

TEST(TxEditStringList, LongLinesWithEachBreak)
{
    const std::size_t len = (1 << 20) + 1;
    for (const std::string brk : {"\r\n", "\r", "\n\r"}) {
        std::istringstream in(std::string(len, 'x') + brk + "y\r\n");
        TTxEditStringList l;
        l.LoadFromStream(in);
        const int extra = brk == "\n\r" ? 1 : 0;
        ASSERT_EQ(l.Count(), 3 + extra) << brk;
        EXPECT_EQ(l.Get(0).size(), len);
        EXPECT_EQ(l.Get(1 + extra), "y");
        EXPECT_EQ(l.Get(2 + extra), "");
        EXPECT_EQ(l.Capacity(), l.Count()); // counted before the records are made
    }
}

TEST(TxEditStringList, TextIsTheInverseOfSetText)
{
    using namespace std::string_literals;
    const Lines cases[] = {{}, {"a", ""}, {"", ""}, {"a", "b"}, {"a\0b"s, "\0"s}, {"", "x", ""}};
    for (const Lines& lines : cases) {
        TTxEditStringList l;
        Fill(l, lines);
        const std::string text = l.Text();
        TTxEditStringList back;
        back.SetText(text);
        EXPECT_EQ(LinesOf(back), lines) << testing::PrintToString(text);
    }
    TTxEditStringList l;
    l.SetText("a\r\nb\nc\rd\r\n"s);
    EXPECT_EQ(LinesOf(l), (Lines{"a", "b", "c", "d", ""}));
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
    // One empty line and no line give the same text; the text comes back as no line.
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
    l.Add("");
    EXPECT_EQ(l.Text(), "");
}

TEST(TxEditStringList, EventsAndUpdates)
{
    TTxEditStringList l;
    EventLog ev(l);
    l.Add("a");
    EXPECT_EQ(ev.Take(), "changing ins0,1 change ");
    l.Put(1, "b"); // Put at Count appends
    EXPECT_EQ(ev.Take(), "changing ins1,1 change ");
    l.Put(0, "A");
    EXPECT_EQ(ev.Take(), "changing rep0,1 change ");
    l.Insert(0, "z");
    l.Delete(1);
    EXPECT_EQ(ev.Take(), "changing ins0,1 change changing del1,1 change ");
    l.BeginUpdate();
    l.InsertEmptyLines(1, 3);
    l.RemoveLines(2, 10); // cut to the lines that are left
    l.SetLineRange(0, 7);
    l.EndUpdate();
    EXPECT_EQ(ev.Take(), "changing ins1,3 del2,3 change ");
    EXPECT_EQ(LinesOf(l), (Lines{"z", ""}));
    // RemoveLines reports after its own update has ended.
    l.RemoveLines(0, 1);
    EXPECT_EQ(ev.Take(), "changing change del0,1 ");
    TTxEditStringList other;
    Fill(other, {"p", "q"});
    l.AddStrings(other);
    EXPECT_EQ(ev.Take(), "changing ins1,2 change ");
    l.Exchange(0, 2);
    EXPECT_EQ(ev.Take(), "changing change ");
    EXPECT_EQ(LinesOf(l), (Lines{"q", "p", ""}));
    l.Clear();
    EXPECT_EQ(ev.Take(), "changing cleared change ");
    l.Clear();
    EXPECT_EQ(ev.Take(), "");
    l.SetText("x\ny");
    EXPECT_EQ(ev.Take(), "changing ins0,1 ins1,1 change ");
    {
        TTxEditStringList dying;
        EventLog dyingLog(dying);
        dying.Add("x");
        dyingLog.Take();
        dying.BeginUpdate(); // destroyed inside an update: no OnChange
    }
}

TEST(TxEditStringList, IndexErrorsAndSafeReads)
{
    TTxEditStringList l;
    Fill(l, {"a", "b"});
    struct Case {
        const char* name;
        std::function<void()> call;
        int badIndex;
    };
    const Case cases[] = {
        {"Insert", [&] { l.Insert(3, "x"); }, 3},
        {"Insert", [&] { l.Insert(-1, "x"); }, -1},
        {"Put", [&] { l.Put(3, "x"); }, 3},
        {"Delete", [&] { l.Delete(2); }, 2},
        {"RemoveLines", [&] { l.RemoveLines(2, 1); }, 2},
        {"InsertEmptyLines", [&] { l.InsertEmptyLines(3, 1); }, 3},
        {"Exchange", [&] { l.Exchange(5, 7); }, 5},
        {"Exchange", [&] { l.Exchange(0, 7); }, 7},
        {"PutObject", [&] { l.PutObject(2, nullptr); }, 2},
        {"SetLineRange", [&] { l.SetLineRange(-1, 0); }, -1},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << " did not raise";
        } catch (const ETxEditStringList& e) {
            EXPECT_EQ(e.Message(), "Invalid stringlist index " + std::to_string(c.badIndex)) << c.name;
        }
    }
    EXPECT_EQ(LinesOf(l), (Lines{"a", "b"}));
    l.RemoveLines(5, 0); // nothing to remove: no check
    l.InsertEmptyLines(2, 0);
    EXPECT_EQ(l.Get(2), "");
    EXPECT_EQ(l.Get(-1), "");
    EXPECT_EQ(l.GetObject(2), nullptr);
    EXPECT_EQ(l.LineRange(2), 0);
    EXPECT_EQ(l.LineRange(0), -1); // not scanned yet
    EXPECT_EQ(l.TabExpandedText(9), "");
    EXPECT_EQ(l.TabExpandedLength(-3), 0);
}

TEST(TxEditStringList, CapacityGrowth)
{
    TTxEditStringList l;
    std::vector<int> seen;
    for (int i = 0; i < 120; ++i) {
        l.Add("x");
        if (seen.empty() || seen.back() != l.Capacity())
            seen.push_back(l.Capacity());
    }
    EXPECT_EQ(seen, (std::vector<int>{16, 32, 48, 64, 80, 100, 125}));
    EXPECT_THROW(l.SetCapacity(119), ETxEditStringList);
    EXPECT_EQ(l.Capacity(), 125);
    l.SetCapacity(120);
    EXPECT_EQ(l.Capacity(), 120);
    TTxEditStringList other;
    Fill(other, {"a", "b", "c"});
    l.AddStrings(other);
    EXPECT_EQ(l.Capacity(), 128);
    EXPECT_EQ(l.Count(), 123);
}

TEST(TxEditStringList, RecordsKeepRangeAndObjectOnReplace)
{
    TObject tag;
    TTxEditStringList l;
    l.AddObject("a\tb", &tag);
    l.SetLineRange(0, 42);
    l.Put(0, "changed");
    EXPECT_EQ(l.GetObject(0), &tag);
    EXPECT_EQ(l.LineRange(0), 42);
    l.Exchange(0, 0);
    l.Add("n");
    EXPECT_EQ(l.LineRange(1), -1);
    EXPECT_EQ(l.GetObject(1), nullptr);
}

// Loaded lines are compact records; a range of any width or an object must survive on them, through
// replacing the text (also by an empty one), swapping and moving the records.
TEST(TxEditStringList, LoadedLinesKeepAnyRangeAndObject)
{
    const intptr_t ranges[] = {-1, 0, 7, intptr_t(UINT32_MAX) - 1, intptr_t(UINT32_MAX), INTPTR_MAX, INTPTR_MIN, -2};
    TObject tag;
    for (intptr_t r : ranges) {
        SCOPED_TRACE(std::to_string(r));
        TTxEditStringList l;
        l.SetText("first\nsecond\nthird\n");
        l.SetLineRange(1, r);
        l.PutObject(2, &tag);
        EXPECT_EQ(l.LineRange(1), r);
        EXPECT_EQ(l.Get(1), "second");
        EXPECT_EQ(l.LineRange(0), -1);
        EXPECT_EQ(l.GetObject(2), &tag);
        EXPECT_EQ(l.Get(2), "third");
        l.Put(1, "");
        EXPECT_EQ(l.LineRange(1), r);
        l.Put(1, "other");
        EXPECT_EQ(l.LineRange(1), r);
        l.Exchange(1, 2);
        EXPECT_EQ(l.LineRange(2), r);
        EXPECT_EQ(l.GetObject(1), &tag);
        l.InsertEmptyLines(0, 1);
        l.Delete(1);
        EXPECT_EQ(l.Get(1), "third");
        EXPECT_EQ(l.GetObject(1), &tag);
        EXPECT_EQ(l.Get(2), "other");
        EXPECT_EQ(l.LineRange(2), r);
        EXPECT_EQ(l.Text(), "\r\nthird\r\nother\r\n");
    }
}

TEST(TxEditStringList, TabsAndLongestLine)
{
    TTxEditStringList l;
    Fill(l, {"a\tb", "", "abcdef", "xyzuvw"});
    l.SetTabWidth(4);
    EXPECT_EQ(l.TabExpandedText(0), "a\t\t\tb");
    EXPECT_EQ(l.TabExpandedLength(0), 5);
    EXPECT_EQ(l.TabExpandedText(2), "abcdef");
    EXPECT_EQ(l.LongestLineLength(), 6);
    l.SetTabWidth(1);
    EXPECT_EQ(l.TabExpandedText(0), "a b");
    l.SetTabWidth(8);
    EXPECT_EQ(l.TabExpandedLength(0), 9);
    EXPECT_EQ(l.LongestLineLength(), 9);

    // Every change that can make a line longer or move the longest one is seen.
    l.Insert(0, std::string(12, 'i'));
    EXPECT_EQ(l.LongestLineLength(), 12);
    l.Add(std::string(13, 'a'));
    EXPECT_EQ(l.LongestLineLength(), 13);
    l.Put(2, std::string(20, 'p'));
    EXPECT_EQ(l.LongestLineLength(), 20);
    l.Exchange(2, 0);
    l.Delete(1);
    EXPECT_EQ(l.LongestLineLength(), 20);
    l.RemoveLines(0, 1);
    EXPECT_EQ(l.LongestLineLength(), 13);
    l.AddStrings(TStringList{std::string(30, 's')});
    EXPECT_EQ(l.LongestLineLength(), 30);
    l.InsertEmptyLines(0, 2);
    EXPECT_EQ(l.LongestLineLength(), 30);
    l.Clear();
    EXPECT_EQ(l.LongestLineLength(), 0);
}

TEST(TxEditStringList, SaveKeepsPermissionsAndLinks)
{
    TempDir dir;
    TTxEditStringList l;
    Fill(l, {"new", "text"});
    const std::string f = dir.Write("doc.txt", "old");
    ASSERT_EQ(chmod(f.c_str(), 0640), 0);
    l.SaveToFile(f);
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDir::Read(f), "new\r\ntext");

    const std::string link = dir.File("link.txt");
    ASSERT_EQ(symlink(f.c_str(), link.c_str()), 0);
    l.SetLineEndingFormat(lefLf);
    l.SaveToFile(link);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempDir::Read(f), "new\ntext");

    const mode_t mask = umask(022);
    l.SaveToFile(dir.File("fresh.txt"));
    umask(mask);
    ASSERT_EQ(stat(dir.File("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    EXPECT_THROW(l.SaveToFile(dir.File("missing/doc.txt")), EFileError);
}

TEST(TxEditStringList, FailedSaveLeavesTheOldFile)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "precious");
    TTxEditStringList l;
    for (int i = 0; i < 2000; ++i)
        l.Add(std::string(100, 'x'));
    // A file-size limit makes the write fail part-way, for root too.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        l.SaveToFile(f);
    } catch (const EFileError& e) {
        raised = true;
        EXPECT_NE(e.Message().find("Fehler beim Schreiben"), std::string::npos) << e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(TempDir::Read(f), "precious");
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(TxEditStringList, OversizedFileIsRefused)
{
    TempDir dir;
    const std::string f = dir.File("huge.txt");
    {
        std::ofstream create(f);
    }
    ASSERT_EQ(truncate(f.c_str(), (2LL << 30) + 1), 0); // sparse: no disk space used
    TTxEditStringList l;
    l.Add("kept");
    try {
        l.LoadFromFile(f);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_NE(e.Message().find("zu groß"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(LinesOf(l), (Lines{"kept"}));
    EXPECT_THROW(l.LoadFromFile(dir.File("absent.txt")), EFileError);
    EXPECT_EQ(LinesOf(l), (Lines{"kept"}));
}

TEST(TxEditStringList, OnlyRegularFilesLoadLinksAreFollowed)
{
    TempDir dir;
    const std::string text = dir.Write("real.txt", "one\ntwo");
    const std::string link = dir.File("link.txt");
    ASSERT_EQ(symlink(text.c_str(), link.c_str()), 0);
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoLink = dir.File("pipe-link");
    ASSERT_EQ(symlink(fifo.c_str(), fifoLink.c_str()), 0);
    const std::string folder = dir.File("sub");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));

    TTxEditStringList l;
    l.LoadFromFile(link);
    EXPECT_EQ(LinesOf(l), (Lines{"one", "two"}));

    // A pipe without a writer would block the load for ever; none of these is read.
    struct {
        std::string name;
        const char* says;
    } const refused[] = {
        {fifo, "ist keine reguläre Datei"},
        {fifoLink, "ist keine reguläre Datei"},
        {"/dev/null", "ist keine reguläre Datei"},
        {folder, "ist ein Ordner"},
    };
    for (const auto& r : refused) {
        try {
            l.LoadFromFile(r.name);
            ADD_FAILURE() << r.name << ": no error";
        } catch (const EFileError& e) {
            EXPECT_NE(e.Message().find("\"" + r.name + "\" " + r.says), std::string::npos) << e.Message();
        }
        EXPECT_EQ(LinesOf(l), (Lines{"one", "two"})) << r.name;
    }
}

TEST(TxEditStringList, LongestLineFollowsReplacedLines)
{
    TTxEditStringList l;
    l.SetText("aaaa\r\nbb\r\nccc");
    EXPECT_EQ(l.LongestLineLength(), 4);
    l.Put(1, "bbbbbb"); // another line grows past the longest
    EXPECT_EQ(l.LongestLineLength(), 6);
    l.Put(2, "c"); // a line that is not the longest shrinks
    EXPECT_EQ(l.LongestLineLength(), 6);
    l.Put(1, "b"); // the longest shrinks: measured again
    EXPECT_EQ(l.LongestLineLength(), 4);
    // Inserts and deletes elsewhere move the longest line without measuring again.
    l.SetText("aaaa\r\nbb");
    EXPECT_EQ(l.LongestLineLength(), 4);
    l.Insert(0, "c");
    EXPECT_EQ(l.LongestLineLength(), 4);
    l.Delete(0);
    EXPECT_EQ(l.LongestLineLength(), 4);
    l.Delete(0); // the longest itself goes
    EXPECT_EQ(l.LongestLineLength(), 2);
    l.Put(0, "bbbbb"); // the longest grows
    EXPECT_EQ(l.LongestLineLength(), 5);
}

// Edits that jump back and forth through loaded and own lines: every line keeps its text, range
// and object wherever the records around it had to move.
TEST(TxEditStringList, EditsAnywhereKeepEveryRecord)
{
    struct Model {
        std::string text;
        intptr_t range;
        TObject* obj;
    };
    TObject tags[3];
    TTxEditStringList l;
    l.SetText("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7");
    std::vector<Model> model;
    for (int i = 0; i < 8; ++i)
        model.push_back({"l" + std::to_string(i), -1, nullptr});
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int step = 0; step < 3000; ++step) {
        const int count = static_cast<int>(model.size());
        const int at = next(count + 1);
        const std::string fresh = "s" + std::to_string(step);
        switch (next(7)) {
        case 0:
            l.Insert(at, fresh);
            model.insert(model.begin() + at, {fresh, -1, nullptr});
            break;
        case 1: {
            const int n = 1 + next(5);
            std::vector<std::string> texts;
            for (int k = 0; k < n; ++k)
                texts.push_back(fresh + "." + std::to_string(k));
            l.InsertTexts(at, texts);
            for (int k = 0; k < n; ++k)
                model.insert(model.begin() + at + k, {texts[static_cast<std::size_t>(k)], -1, nullptr});
            break;
        }
        case 2:
            l.InsertEmptyLines(at, 2);
            model.insert(model.begin() + at, 2, {"", -1, nullptr});
            break;
        case 3:
            if (at < count) {
                const int n = std::min(1 + next(4), count - at);
                l.RemoveLines(at, n);
                model.erase(model.begin() + at, model.begin() + at + n);
            }
            break;
        case 4:
            if (at < count) {
                l.Put(at, fresh);
                model[static_cast<std::size_t>(at)].text = fresh;
            }
            break;
        case 5:
            if (at < count) {
                const intptr_t r = step % 2 ? step : INTPTR_MAX - step;
                l.SetLineRange(at, r);
                l.PutObject(at, &tags[step % 3]);
                model[static_cast<std::size_t>(at)].range = r;
                model[static_cast<std::size_t>(at)].obj = &tags[step % 3];
            }
            break;
        case 6:
            if (at < count && count > 1) {
                const int other = next(count);
                l.Exchange(at, other);
                std::swap(model[static_cast<std::size_t>(at)], model[static_cast<std::size_t>(other)]);
            }
            break;
        }
        ASSERT_EQ(l.Count(), static_cast<int>(model.size())) << "step " << step;
    }
    std::size_t longest = 0;
    for (int i = 0; i < l.Count(); ++i) {
        const Model& m = model[static_cast<std::size_t>(i)];
        EXPECT_EQ(l.View(i), m.text) << i;
        EXPECT_EQ(l.LineRange(i), m.range) << i;
        EXPECT_EQ(l.GetObject(i), m.obj) << i;
        longest = std::max(longest, m.text.size());
    }
    EXPECT_EQ(l.LongestLineLength(), static_cast<int>(longest));
    EXPECT_GE(l.Capacity(), l.Count());
}

// Edits scattered over a long line wait as runs and are put in where they stand: whatever the
// runs (bytes taken before others added, so that parts move both ways; more runs than are kept),
// the line reads as the same edits on a copy, and edits go on after it was read.
TEST(TxEditStringList, ScatteredEditsOfALongLineReadAsTheSameEditsOnACopy)
{
    std::string model;
    for (int i = 0; model.size() < (3u << 20); ++i)
        model += "piece " + std::to_string(i) + "; ";
    TTxEditStringList l;
    l.SetText(model);
    uint32_t seed = 777;
    auto next = [&seed](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (const int edits : {2, 3, 40, 3000, 700}) {
        SCOPED_TRACE(edits);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = (1u << 17) + next(model.size() - (1u << 18));
            const std::size_t count = next(3) == 0 ? next(40) : 0;
            const std::string text = next(4) == 0 ? std::string() : std::string(1 + next(6), static_cast<char>('A' + e % 26));
            l.PutPart(0, at, count, text);
            model.replace(at, count, text);
        }
        ASSERT_EQ(l.LineLength(0), model.size());
        ASSERT_TRUE(l.View(0) == model);
    }
}

// A line edited in place, over and over at its start, middle and end, growing and shrinking,
// reads as the same edits on a copy; range and object stay, each edit is one replace notice, and
// the tab and length caches follow.
// Long loaded lines give their pages up to their first edit; the lines around them share their
// first and last pages, and a holder of the block keeps seeing the text it saw.
TEST(TxEditStringList, AFirstEditOfALongLoadedLineLeavesEverythingElseAsItWas)
{
    std::string longA(3u << 20, 'a'), longB((3u << 19) + 77, 'b');
    for (std::size_t i = 0; i < longA.size(); i += 4093)
        longA[i] = static_cast<char>('A' + i % 26);
    for (std::size_t i = 0; i < longB.size(); i += 911)
        longB[i] = static_cast<char>('0' + i % 10);
    const std::vector<std::string> base = {std::string(5000, 'h'), longA, "middle", longB};
    struct Case { const char* name; int line; std::size_t pos, count; const char* text; bool hold; };
    const Case cases[] = {
        {"insert near the start", 1, 1025, 0, "y", false},
        {"insert at the end", 1, SIZE_MAX, 0, "zz", false},
        {"delete in the middle", 1, 1u << 20, 3, "", false},
        {"the last line, to the block's end", 3, longB.size() - 1, 1, "QQ", false},
        {"while the block is held", 1, 7, 0, "held", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTxEditStringList l;
        l.SetText(base[0] + "\r\n" + base[1] + "\r\n" + base[2] + "\r\n" + base[3]);
        l.SetLineRange(c.line, 5);
        std::shared_ptr<const char[]> held = c.hold ? l.Block() : nullptr;
        const std::string_view heldView = c.hold ? l.View(c.line) : std::string_view();
        std::vector<std::string> model = base;
        std::string& m = model[static_cast<std::size_t>(c.line)];
        const std::size_t pos = std::min(c.pos, m.size());
        m.replace(pos, std::min(c.count, m.size() - pos), c.text);
        l.PutPart(c.line, c.pos, c.count, c.text);
        // Edited again in place, as the next keys are.
        m.insert(pos, "k");
        l.PutPart(c.line, pos, 0, "k");
        ASSERT_EQ(l.Count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(l.View(i) == model[static_cast<std::size_t>(i)]) << "line " << i;
        EXPECT_EQ(l.LineRange(c.line), 5);
        if (c.hold) {
            EXPECT_TRUE(heldView == base[static_cast<std::size_t>(c.line)]);
        }
        l.Clear();
        EXPECT_EQ(l.Count(), 0);
    }
}

// A line of megabytes leaves the block at its place within a huge page, so that the kernel moves
// whole huge pages; its text reads as edited.
TEST(TxEditStringList, ALongLineLeavesTheBlockAtItsPlaceWithinAHugePage)
{
    TTxEditStringList l;
    std::string line(5u << 20, 'a');
    l.SetText("x\r\n" + line + "\r\ny");
    const auto before = reinterpret_cast<std::uintptr_t>(l.View(1).data());
    l.PutPart(1, 1u << 20, 0, "k");
    const auto after = reinterpret_cast<std::uintptr_t>(l.View(1).data());
    EXPECT_NE(after, before);
    // The edit moves the bytes on its shorter side by what it put in; the others stay.
    const std::uintptr_t cut = 1u << 20;
    EXPECT_TRUE(after % kHugePageSize == before % kHugePageSize ||
                (after + cut + 1) % kHugePageSize == (before + cut) % kHugePageSize);
    line.insert(1u << 20, "k");
    EXPECT_TRUE(l.View(1) == line);
    EXPECT_TRUE(l.View(0) == "x" && l.View(2) == "y");
}

// A line with tabs keeps its display length through edits in place without being measured
// again; each length must be that of the same text measured from scratch.
TEST(TxEditStringList, EditsOfATabbedLineKeepItsDisplayLengthRight)
{
    struct Edit { std::size_t pos, count; const char* text; };
    const Edit edits[] = {
        {1, 0, "y"},            // within a tab's run: the tab absorbs it
        {1, 0, "yyyyyyy"},      // past the next stop: everything after the tab moves
        {0, 3, ""},             // shrinking before the first tab
        {6, 0, "\t"},          // a tab comes in
        {40, 0, "after"},       // after the last tab
        {9, 0, "a\tb\tc"},    // text with tabs of its own
        {3, 1, "Z"},            // replacing a char
        {2, 4, ""},             // a deletion that may take a tab: measured again
        {0, 0, "\t\t"},       // before everything
    };
    for (const int width : {1, 3, 4, 8}) {
        SCOPED_TRACE(width);
        TTxEditStringList l;
        l.SetTabWidth(width);
        std::string model = "ab\tcd\t\tefghij\tklm nop\tq r s t u v w\tend";
        l.Add(model);
        ASSERT_GT(l.TabExpandedLength(0), static_cast<int>(model.size()) - 8);
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.text);
            const std::size_t pos = std::min(e.pos, model.size());
            model.replace(pos, std::min(e.count, model.size() - pos), e.text);
            l.PutPart(0, e.pos, e.count, e.text);
            ASSERT_EQ(l.View(0), model);
            TTxEditStringList fresh;
            fresh.SetTabWidth(width);
            fresh.Add(model);
            EXPECT_EQ(l.TabExpandedLength(0), fresh.TabExpandedLength(0));
            EXPECT_EQ(l.LineHasTabs(0), fresh.LineHasTabs(0));
            EXPECT_EQ(l.LongestLineLength(), fresh.TabExpandedLength(0));
        }
    }
}

// A long line edited far from its ends keeps its edits aside until it is read whole: every part
// read meanwhile, its length and the whole text after any number of edits (also past the number
// of runs kept) are what the same edits give a plain string.
TEST(TxEditStringList, LongLineEditsReadTheSameBeforeAndAfterTheyGoIn)
{
    std::string model;
    for (int i = 0; model.size() < (3u << 20); ++i)
        model += "token" + std::to_string(i) + ' ';
    struct Round { int edits; int wholeEvery; };
    const Round rounds[] = {{1, 1}, {2, 2}, {7, 0}, {1500, 0}, {300, 37}};
    unsigned seed = 12345;
    auto next = [&seed](std::size_t n) { seed = seed * 1103515245u + 12345u; return (seed >> 8) % n; };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.edits);
        TObject tag;
        TTxEditStringList l;
        l.SetText("first\n" + model + "\nlast");
        l.SetLineRange(1, 5);
        l.PutObject(1, &tag);
        std::string m = model;
        std::string scratch;
        for (int e = 0; e < round.edits; ++e) {
            // The middle, the ends and cuts of every size, with text or without.
            const std::size_t pos = e % 3 == 0 ? m.size() / 2 + next(64) : e % 3 == 1 ? m.size() - next(3) : next(m.size());
            const std::size_t count = next(8) == 0 ? next(20000) : next(3);
            const std::string text = next(3) == 0 ? std::string() : std::string(1 + next(5), static_cast<char>('a' + e % 26));
            const std::size_t drop = next(10) == 0 ? next(50) : 0;
            const std::size_t at = std::min(pos, m.size());
            m.replace(at, std::min(count, m.size() - at), text);
            m.resize(m.size() - std::min(drop, m.size()));
            l.PutPart(1, pos, count, text, drop);
            ASSERT_EQ(l.LineLength(1), m.size());
            const std::size_t from = std::min(at > 10 ? at - 10 : 0, m.size());
            ASSERT_EQ(l.LinePart(1, from, 40, scratch), std::string_view(m).substr(from, 40));
            const std::size_t tail = m.size() > 5 ? m.size() - 5 : 0;
            ASSERT_EQ(l.LinePart(1, tail, 100, scratch), std::string_view(m).substr(tail));
            if (round.wholeEvery > 0 && e % round.wholeEvery == 0) {
                ASSERT_EQ(l.View(1), m);
            }
        }
        // The records move when lines come in before it (the array grows).
        l.InsertEmptyLines(0, 100);
        EXPECT_EQ(l.LineLength(101), m.size());
        EXPECT_EQ(l.View(101), m);
        EXPECT_EQ(l.LineRange(101), 5);
        EXPECT_EQ(l.GetObject(101), &tag);
        EXPECT_EQ(l.Get(100), "first");
        EXPECT_EQ(l.Get(102), "last");
    }
}

TEST(TxEditStringList, EditsInPlaceGiveWhatPutGives)
{
    TObject tag;
    TTxEditStringList l;
    l.SetText("head\nloaded line of text\ntail");
    l.SetTabWidth(4);
    l.SetLineRange(1, 9);
    l.PutObject(1, &tag);
    EXPECT_EQ(l.TabExpandedLength(1), 19); // known to have no tabs before the edits
    std::string model = "loaded line of text";
    EventLog events(l);
    struct Edit { std::size_t pos, count; const char* text; std::size_t drop; };
    const Edit edits[] = {
        {0, 0, "A", 0},         // before the first byte
        {5, 0, "xyz", 0},       // near the start: the head moves
        {100, 0, "end", 0},     // past the end: appended
        {10, 4, "", 0},         // shrinking in the middle
        {3, 1, "0123456789012345678901234567890123456789", 0}, // more than the room
        {0, 0, "", 2},          // only cut at the end
        {2, 3, "\t", 0},        // a tab comes in
        {1, 0, "  ", 5},        // insert and cut
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.text);
        const std::size_t pos = std::min(e.pos, model.size());
        model.replace(pos, std::min(e.count, model.size() - pos), e.text);
        model.resize(model.size() - e.drop);
        l.PutPart(1, e.pos, e.count, e.text, e.drop);
        EXPECT_EQ(l.Get(1), model);
        EXPECT_EQ(events.Take(), "changing rep1,1 change ");
        EXPECT_EQ(l.LineRange(1), 9);
        EXPECT_EQ(l.GetObject(1), &tag);
        EXPECT_EQ(l.TabExpandedLength(1), static_cast<int>(l.TabExpandedText(1).size()));
    }
    TTxEditStringList fresh;
    fresh.SetTabWidth(4);
    fresh.Add(model);
    EXPECT_EQ(l.TabExpandedText(1), fresh.TabExpandedText(0));
    EXPECT_EQ(l.Get(0), "head");
    EXPECT_EQ(l.Get(2), "tail");
    EXPECT_EQ(l.LongestLineLength(), l.TabExpandedLength(1));
}
