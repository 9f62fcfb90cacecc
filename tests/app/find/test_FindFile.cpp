/*
 * Checks the file search from its parts up to the whole engine: masks and target lists, walks over
 * a small tree in a temporary folder, the content scan, the threaded mode, and last a comparison
 * with find and grep. The walks use no thread, so the handlers have collected their results when
 * Execute returns; these are sorted because the order within a folder is not fixed. In threaded
 * mode Execute returns early, and the caller has to run its event loop or call Abort before Busy
 * turns false.
 */
#include "app/find/FindFile.h"
#include "shared/kl_procs.h"
#include "tests/support/TempDir.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct MaskCase {
    const char* mask;
    const char* name;
    bool match;
};

TEST(FindFileMasks, Table)
{
    // A mask without a dot, readme, also takes readme.txt; *. takes names without an extension,
    // and *.* takes Makefile, which has no dot. A ? may stand for nothing right before the dot, so
    // ab?.txt takes ab.txt, but a?c does not take ac. The last two rows show that case is ignored
    // beyond ASCII too: \xC4 and \xE4 are the capital and small form of one letter.
    const MaskCase cases[] = {
        {"readme", "readme.txt", true}, {"*.", "README", true},       {"*.", "a.txt", false},
        {"a*z.txt", "abc.txt", false},  {"a*z.txt", "abz.txt", true}, {"ab?.txt", "ab.txt", true},
        {"ab?.txt", "abc.txt", true},   {"ab.txt", "abc.txt", false}, {"*.TXT", "x.txt", true},
        {"*", ".bashrc", true},         {"*_test.cpp", "a.cpp", false}, {"*_test.cpp", "a_test.cpp", true},
        {"*.h", "x.hpp", false},        {"*.*", "Makefile", true},    {"a?c", "ac", false},
        {"*.pas", "\xC4rger.PAS", true}, {"\xE4*", "\xC4rger.pas", true},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.mask << " / " << c.name;
}

TEST(FindFileMasks, SplittingTrimsAndDropsCaseFreeDuplicates)
{
    EXPECT_EQ(SplitMaskList("*.txt; *.TXT;;"), std::vector<std::string>{"*.txt"});
    EXPECT_EQ(SplitMaskList(" *.pas ;\ta*\n"), (std::vector<std::string>{"*.pas", "a*"}));
    EXPECT_TRUE(SplitMaskList(" ; ").empty());
}

TEST(FindFileMasks, PathMasks)
{
    // The part before the slash is compared with the end of the folder, the rest with the name.
    // obj/ has no name part and takes any name there, in OBJ as well; *.bak has no folder part and
    // looks at the name alone.
    EXPECT_TRUE(MatchesPathMask("/a/b/obj/", "x.o", "obj/*.o"));
    EXPECT_TRUE(MatchesPathMask("/a/b/OBJ/", "x.o", "obj/"));
    EXPECT_FALSE(MatchesPathMask("/a/b/src/", "x.o", "obj/*.o"));
    EXPECT_TRUE(MatchesPathMask("/a/", "x.bak", "*.bak"));
    EXPECT_FALSE(MatchesPathMask("/a/", "x.pas", "*.bak"));
}

TEST(FindFilePrepare, TargetsKeepOrderGrowMasksAndCompareFoldersExactly)
{
    TFileCriteria c;
    c.FileName = "*.pas";
    // The included entry is taken first, so /d/a/ leads the list with extra.txt, and the location
    // adds *.pas to it. /d/A is named twice and stays one folder, with *.pas twice. A leading >
    // asks for subfolders and < for none.
    c.Location = "/d/A;/d/a;>/x/;</y;/d/A/";
    c.Included.Add("</d/a/extra.txt");
    const TTargetFolderList list = PrepareTargetFolders(c);
    ASSERT_EQ(list.Folders.size(), 4u);
    EXPECT_EQ(list.Folders[0].Path, "/d/a/");
    EXPECT_EQ(list.Folders[0].Masks, (std::vector<std::string>{"extra.txt", "*.pas"}));
    EXPECT_TRUE(list.Folders[0].Recurse) << "the location's flags overwrite the included entry's";
    EXPECT_EQ(list.Folders[1].Path, "/d/A/");
    EXPECT_EQ(list.Folders[1].Masks, (std::vector<std::string>{"*.pas", "*.pas"}));
    EXPECT_EQ(list.Folders[2].Path, "/x/");
    EXPECT_TRUE(list.Folders[2].Recurse);
    EXPECT_EQ(list.Folders[3].Path, "/y/");
    EXPECT_FALSE(list.Folders[3].Recurse);
    // Resolving . and .. and ending in one slash lets equal folders compare equal as strings; the
    // root stays / and does not become //.
    EXPECT_EQ(NormalizeFolder("/a/./b/../c"), "/a/c/");
    EXPECT_EQ(NormalizeFolder("/"), "/");
}

// A small tree: root/{a.pas,b.txt,.hidden,ro.txt,sub/{c.pas,deep/d.pas}}.
class FindFileTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.Path() + "/";
        dir.Write("a.pas", "program a; uses foo; end.");
        dir.Write("b.txt", "Grüße aus der Datei\n");
        dir.Write(".hidden", "x");
        dir.Write("ro.txt", "readonly");
        chmod((root + "ro.txt").c_str(), 0444);
        mkdir((root + "sub").c_str(), 0755);
        mkdir((root + "sub/deep").c_str(), 0755);
        dir.Write("sub/c.pas", "xfoo foo");
        dir.Write("sub/deep/d.pas", "foo_bar");
    }

    // Replaces both handlers of f, executes, and returns the matches relative to root, sorted,
    // with duplicates kept. folders receives the number of folder changes, the starting folder
    // included. The handlers refer to locals of this call, so a further search with f must go
    // through Run again or set new handlers.
    std::vector<std::string> Run(TFindFile& f, int* folders = nullptr)
    {
        std::vector<std::string> found;
        f.OnFileMatch = [&](TFindFile*, const std::string& folder, const TSearchRec& r) {
            found.push_back(folder.substr(root.size()) + r.Name);
        };
        int count = 0;
        f.OnFolderChange = [&](TFindFile*, const std::string&, TFolderIgnore&) { ++count; };
        f.Execute();
        if (folders)
            *folders = count;
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<std::string> Find(const std::string& masks, const std::function<void(TFindFile&)>& setup = {})
    {
        TFindFile f;
        f.Criteria.Files.Location = root;
        f.Criteria.Files.FileName = masks;
        if (setup)
            setup(f);
        return Run(f);
    }

    using V = std::vector<std::string>;
    TempDir dir;
    std::string root;
};

TEST_F(FindFileTree, LevelsAndFolderAnswers)
{
    // The starting folder is level 1: MaxLevel 1 gives a.pas alone, and MinLevel 2 gives the files
    // below it.
    EXPECT_EQ(Find("*.pas"), (V{"a.pas", "sub/c.pas", "sub/deep/d.pas"}));
    EXPECT_EQ(Find("*.pas", [](TFindFile& f) { f.Criteria.Files.MaxLevel = 1; }), V{"a.pas"});
    EXPECT_EQ(Find("*.pas", [](TFindFile& f) { f.Criteria.Files.MinLevel = 2; }), (V{"sub/c.pas", "sub/deep/d.pas"}));
    EXPECT_EQ(Find("*.pas", [](TFindFile& f) { f.Criteria.Files.Subfolders = false; }), V{"a.pas"});
    // The answer is given for the starting folder alone. fiFiles skips its files yet still
    // descends, fiSubfolders takes its files and goes no deeper, and fiBoth leaves nothing to
    // find.
    const struct {
        TFolderIgnore answer;
        V found;
    } answers[] = {{fiFiles, {"sub/c.pas", "sub/deep/d.pas"}}, {fiSubfolders, {"a.pas"}}, {fiBoth, {}}};
    for (const auto& a : answers) {
        TFindFile f;
        f.Criteria.Files.Location = root;
        f.Criteria.Files.FileName = "*.pas";
        std::vector<std::string> found;
        f.OnFolderChange = [&](TFindFile*, const std::string& folder, TFolderIgnore& ignore) {
            if (folder == root)
                ignore = a.answer;
        };
        f.OnFileMatch = [&](TFindFile*, const std::string& folder, const TSearchRec& r) {
            found.push_back(folder.substr(root.size()) + r.Name);
        };
        f.Execute();
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, a.found) << int(a.answer);
    }
}

TEST_F(FindFileTree, EmptyMasksWalkFoldersOnlyAndTwoMasksReportTwice)
{
    TFindFile f;
    f.Criteria.Files.Location = root;
    int folders = 0;
    EXPECT_TRUE(Run(f, &folders).empty());
    // Without a mask no file is reported, but the walk still visits root, sub and sub/deep. In the
    // next check a.pas fits both masks and is reported once for each.
    EXPECT_EQ(folders, 3);
    EXPECT_EQ(Find("*.pas;a*"), (V{"a.pas", "a.pas", "sub/c.pas", "sub/deep/d.pas"}));
}

TEST_F(FindFileTree, PrefixesChooseDepthPerFolder)
{
    mkdir((root + "D1").c_str(), 0755);
    mkdir((root + "D1/s").c_str(), 0755);
    mkdir((root + "D2").c_str(), 0755);
    mkdir((root + "D2/s").c_str(), 0755);
    for (const char* n : {"D1/x.c", "D1/s/x.c", "D2/x.c", "D2/s/x.c"})
        dir.Write(n, "");
    TFindFile f;
    f.Criteria.Files.Location = ">" + root + "D1;<" + root + "D2";
    f.Criteria.Files.FileName = "*.c";
    EXPECT_EQ(Run(f), (V{"D1/s/x.c", "D1/x.c", "D2/x.c"}));
}

TEST_F(FindFileTree, Attributes)
{
    EXPECT_EQ(Find("*"), (V{".hidden", "a.pas", "b.txt", "ro.txt", "sub/c.pas", "sub/deep/d.pas"}));
    auto with = [&](TFileAttributes a, bool exact) {
        return Find("*", [&](TFindFile& f) {
            f.Criteria.Attribute.Attributes = a;
            f.Criteria.Attribute.ExactMatch = exact;
        });
    };
    // Without ExactMatch an entry passes when it has no attribute outside the set: {ffArchive}
    // drops ro.txt, which is also read-only, and .hidden, whose leading dot makes it hidden. With
    // ExactMatch the sets must be equal, so {ffArchive, ffReadonly} leaves ro.txt alone.
    EXPECT_EQ(with({ffArchive}, false), (V{"a.pas", "b.txt", "sub/c.pas", "sub/deep/d.pas"}));
    EXPECT_EQ(with({ffArchive, ffReadonly}, true), V{"ro.txt"});
    EXPECT_EQ(with({ffArchive, ffHidden}, true), V{".hidden"});
    EXPECT_EQ(with({ffDirectory}, false), (V{"sub", "sub/deep"}));
    // A phrase never matches folders.
    EXPECT_EQ(Find("*", [](TFindFile& f) {
                  f.Criteria.Attribute.Attributes = {ffDirectory, ffArchive};
                  f.Criteria.Content.SetPhrase("foo");
              }),
              (V{"a.pas", "sub/c.pas", "sub/deep/d.pas"}));
}

TEST_F(FindFileTree, SizesAreSixtyFourBit)
{
    for (int n : {1023, 1024, 2048, 2049})
        dir.Write("s" + std::to_string(n) + ".bin", std::string(n, 'x'));
    // Both limits are inclusive: 1024 and 2048 pass, while 1023 and 2049 fall outside.
    EXPECT_EQ(Find("*.bin", [](TFindFile& f) {
                  f.Criteria.Size.Min = 1024;
                  f.Criteria.Size.Max = 2048;
              }),
              (V{"s1024.bin", "s2048.bin"}));
    // A sparse file beyond 4 GiB compares by its real size.
    const std::string big = root + "big.bin";
    const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ftruncate(fd, 5LL << 30) == 0;
    close(fd);
    if (!sized)
        GTEST_SKIP() << "no sparse files here";
    // Cut to 32 bits, the 5 GiB would read as 1 GiB and the limit of 4 GiB as 0, so this file
    // would be missed or the small ones would match too.
    EXPECT_EQ(Find("*.bin", [](TFindFile& f) { f.Criteria.Size.Min = 4ULL << 30; }), V{"big.bin"});
}

TEST_F(FindFileTree, DateOnlyLimitTakesTheWholeDay)
{
    // The limits are local dates, so the zone is fixed for the process, and tzset makes the C
    // library take it over. The checks are EXPECT, which go on after a failure, so the zone is
    // taken back at the end even then.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 15 June 2024 23:30 local, 16 June 00:30 local.
    struct tm t {};
    // tm_year counts from 1900 and tm_mon from 0, so this is June 2024; -1 leaves it to mktime to
    // find out whether summer time applies.
    t.tm_year = 124, t.tm_mon = 5, t.tm_mday = 15, t.tm_hour = 23, t.tm_min = 30, t.tm_isdst = -1;
    const time_t late = mktime(&t);
    struct timespec times[2] = {{late, 0}, {late, 0}};
    utimensat(AT_FDCWD, (root + "a.pas").c_str(), times, 0);
    times[0].tv_sec = times[1].tv_sec = late + 3600;
    utimensat(AT_FDCWD, (root + "sub/c.pas").c_str(), times, 0);
    // Noon of the next day, so that the time-of-day check below does not depend on the clock.
    times[0].tv_sec = times[1].tv_sec = late + 12 * 3600 + 1800;
    utimensat(AT_FDCWD, (root + "sub/deep/d.pas").c_str(), times, 0);
    const TDateTime day = SafeEncodeDate(2024, 6, 15);
    // A limit without a time part covers its day: with both set to 15 June, a.pas from 23:30 still
    // passes, while sub/c.pas, one hour later, already belongs to the next day.
    EXPECT_EQ(Find("*.pas", [&](TFindFile& f) {
                  f.Criteria.TimeStamp.ModifiedBefore = day;
                  f.Criteria.TimeStamp.ModifiedAfter = day;
              }),
              V{"a.pas"});
    EXPECT_EQ(Find("*.pas", [&](TFindFile& f) { f.Criteria.TimeStamp.ModifiedAfter = day + 1; }),
              (V{"sub/c.pas", "sub/deep/d.pas"}));
    // A time-only limit compares the time of day: after 23:00.
    EXPECT_EQ(Find("*.pas", [&](TFindFile& f) { f.Criteria.TimeStamp.ModifiedAfter = 23.0 / 24; }), V{"a.pas"});
    unsetenv("TZ");
    tzset();
}

TEST_F(FindFileTree, ExcludedMasks)
{
    EXPECT_EQ(Find("*.pas", [](TFindFile& f) { f.Criteria.Files.Excluded.Add("deep/"); }), (V{"a.pas", "sub/c.pas"}));
    EXPECT_EQ(Find("*.pas", [](TFindFile& f) { f.Criteria.Files.Excluded.Add("c.*"); }),
              (V{"a.pas", "sub/deep/d.pas"}));
}

TEST_F(FindFileTree, LinkLoopsFifosAndFoldersDifferingInCase)
{
    // The target .. is resolved from the folder of the link, so sub/up leads back to root, as
    // sub/deep/top does; a walk that did not notice would go round and report files again. The
    // phrase makes the search look into files, and a plain open of the pipe for reading would
    // block until a writer came.
    ASSERT_EQ(symlink("..", (root + "sub/up").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "sub/deep/top").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "dangling.pas").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "pipe.pas").c_str(), 0644), 0);
    EXPECT_EQ(Find("*.pas", [](TFindFile& f) { f.Criteria.Content.SetPhrase("foo"); }),
              (V{"a.pas", "sub/c.pas", "sub/deep/d.pas"}));
    mkdir((root + "A").c_str(), 0755);
    mkdir((root + "a").c_str(), 0755);
    dir.Write("A/x.q", "");
    dir.Write("a/x.q", "");
    TFindFile f;
    f.Criteria.Files.Location = root + "A;" + root + "a";
    f.Criteria.Files.FileName = "*.q";
    EXPECT_EQ(Run(f), (V{"A/x.q", "a/x.q"}));
}

// Links fanning out (two in each folder to the next) reach every folder many ways: each is
// walked once, so the walk stays linear in the folders that exist.
TEST_F(FindFileTree, LinkFansWalkEachFolderOnce)
{
    const int levels = 16; // 2^16 folder walks without the visited set
    for (int k = 1; k < levels; ++k)
        ASSERT_EQ(mkdir((root + "L" + std::to_string(k)).c_str(), 0755), 0);
    dir.Write("L" + std::to_string(levels - 1) + "/end.pas", "");
    ASSERT_EQ(mkdir((root + "start").c_str(), 0755), 0);
    // start links twice to L1, L1 twice to L2, and so on up to L15. Following each link anew would
    // make 1 + 2 + 4 + ... + 2^15 = 65535 walks; walked once, the folders are 16: start and L1 to
    // L15.
    for (int k = 0; k + 1 < levels; ++k) {
        const std::string from = k == 0 ? root + "start/" : root + "L" + std::to_string(k) + "/";
        const std::string to = root + "L" + std::to_string(k + 1);
        ASSERT_EQ(symlink(to.c_str(), (from + "a").c_str()), 0);
        ASSERT_EQ(symlink(to.c_str(), (from + "b").c_str()), 0);
    }
    TFindFile f;
    f.Criteria.Files.Location = root + "start";
    f.Criteria.Files.FileName = "*.pas";
    int folders = 0;
    const V found = Run(f, &folders);
    ASSERT_EQ(found.size(), 1u);
    // Which of the links a and b was followed is not fixed, so just the end of the path is
    // compared.
    EXPECT_EQ(found[0].substr(found[0].size() - 8), "/end.pas");
    EXPECT_EQ(folders, levels);
}

// A target that is not there (or is a file) is named after the search instead of counted.
TEST_F(FindFileTree, MissingTargetsAreNamed)
{
    TFindFile f;
    f.Criteria.Files.Location = root + "gone;" + root + "sub;" + root + "a.pas";
    f.Criteria.Files.FileName = "*.pas";
    int folders = 0;
    EXPECT_EQ(Run(f, &folders), (V{"sub/c.pas", "sub/deep/d.pas"}));
    EXPECT_EQ(folders, 2);
    // The names come in the order of the targets and in normalized form, with a slash even behind
    // the file a.pas.
    EXPECT_EQ(f.MissingFolders(), (V{root + "gone/", root + "a.pas/"}));
    f.Criteria.Files.Location = root;
    Run(f);
    EXPECT_TRUE(f.MissingFolders().empty()) << "each search starts afresh";
}

namespace {
bool FileHolds(const TempDir& dir, const std::string& bytes, const std::string& phrase, bool ignoreCase, bool word)
{
    const std::string file = dir.Write("f", bytes);
    TContentCriteria c;
    c.SetPhrase(phrase);
    c.SetIgnoreCase(ignoreCase);
    c.WholeWord = word;
    return FileContainsPhrase(file, c);
}
} // namespace

TEST(FindFileContent, ChunksWordsAndCase)
{
    TempDir dir;
    auto contains = [&](const std::string& bytes, const std::string& phrase, bool ignoreCase, bool word) {
        return FileHolds(dir, bytes, phrase, ignoreCase, word);
    };
    // Every offset around the chunk border, with a word and a non-word follower.
    for (size_t at = 61430; at <= 61450; ++at) {
        // With the border at 61440, the six bytes are split for at from 61435 to 61439: at 61437,
        // NEE ends one chunk and DLE begins the next. In the two whole-word checks the space moves
        // the word on by one, and the byte after it, which may lie in the next chunk, decides the
        // result.
        const std::string before(at, 'x');
        EXPECT_TRUE(contains(before + "NEEDLE" + std::string(61440, 'y'), "needle", true, false)) << at;
        EXPECT_FALSE(contains(before + "NEEDLE" + std::string(61440, 'y'), "needle", false, false)) << at;
        EXPECT_TRUE(contains(before + " NEEDLE " + std::string(61440, 'y'), "NEEDLE", false, true)) << at;
        EXPECT_FALSE(contains(before + " NEEDLEy" + std::string(61440, 'y'), "NEEDLE", false, true)) << at;
    }
    // Longer than a chunk of 61440 bytes, so the comparison cannot be done within a single one.
    const std::string longPhrase(70000, 'a');
    EXPECT_TRUE(contains("b" + longPhrase + "b", longPhrase, false, false));
    EXPECT_FALSE(contains(std::string(69999, 'a'), longPhrase, false, false));
    EXPECT_TRUE(contains("text foo", "foo", false, true)) << "whole word at the end of the file";
    // The first foo fails as a word because of the x before it; the scan has to go on to the
    // second.
    EXPECT_TRUE(contains("xfoo foo", "foo", false, true));
    EXPECT_TRUE(contains("xfoo foo_", "foo", false, true)) << "_ counts as a delimiter";
    EXPECT_FALSE(contains("xfoo foo\xE4", "foo", false, true)) << "an ANSI letter does not";
    EXPECT_FALSE(contains("xfoo", "foo", false, true));
    // The literals are split because e is a hex digit, and \xDFe would be read as one escape.
    EXPECT_TRUE(contains("Gr\xC4\xDF" "e", "gr\xE4\xDF" "e", true, false)) << "\xC4 = \xE4 ignoring case";
    EXPECT_FALSE(contains("Gr\xC4\xDF" "e", "gr\xE4\xDF" "e", false, false));
    EXPECT_FALSE(contains("ab", "abc", false, false));
}

TEST(FindFileContent, APhraseBeyondAsciiMatchesBothByteForms)
{
    TempDir dir;
    auto contains = [&](const std::string& bytes, const std::string& phrase, bool ignoreCase, bool word) {
        return FileHolds(dir, bytes, phrase, ignoreCase, word);
    };
    // This has one byte per character, while a file may hold the same text as UTF-8, where \xFC
    // becomes \xC3\xBC and \xDF becomes \xC3\x9F. The two forms differ in length, five bytes here
    // and seven in UTF-8, so a scan for both cannot assume one length at a chunk border.
    const std::string gruesse = "Gr\xFC\xDF" "e"; // the phrase as the editor holds it
    EXPECT_TRUE(contains("viele Gr\xC3\xBC\xC3\x9F" "e", gruesse, false, false));
    EXPECT_TRUE(contains("viele Gr\xFC\xDF" "e", gruesse, false, false));
    EXPECT_TRUE(contains("GR\xC3\x9C\xC3\x9F" "E", gruesse, true, false)) << "case of the UTF-8 form ignored";
    EXPECT_FALSE(contains("GR\xC3\x9C\xC3\x9F" "E", gruesse, false, false));
    EXPECT_FALSE(contains("Gr\xC3\xBC\xC3", gruesse, false, false)) << "cut before its last character";
    EXPECT_TRUE(contains("\xE2\x82\xAC 5", "\x80 5", false, false)) << "three-byte form";
    EXPECT_TRUE(contains("(Gr\xC3\xBC\xC3\x9F" "e)", gruesse, false, true));
    EXPECT_FALSE(contains("Gr\xC3\xBC\xC3\x9F" "en", gruesse, false, true));
    EXPECT_FALSE(contains("\xC3\xA4Gr\xC3\xBC\xC3\x9F" "e", gruesse, false, true)) << "a UTF-8 letter before";
    // Across the chunk border: the UTF-8 form is longer than the phrase.
    for (size_t at = 61420; at <= 61450; ++at)
        EXPECT_TRUE(contains(std::string(at, 'x') + " \xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC " + std::string(61440, 'y'),
                             "\xFC\xFC\xFC\xFC", false, true))
            << at;
}

TEST(FindFileThreads, AbortReturnsAfterFinishAndNothingComesAfterTheFlag)
{
    TempDir dir;
    for (int i = 0; i < 200; ++i)
        dir.Write("f" + std::to_string(i) + ".txt", "");
    TFindFile f;
    f.Threaded = true;
    f.Criteria.Files.Location = dir.Path();
    f.Criteria.Files.FileName = "*.txt";
    std::vector<std::string> events;
    std::atomic<int> afterAbort{0};
    std::atomic<bool> aborted{false};
    f.OnSearchBegin = [&](TFindFile*) { events.push_back("begin"); };
    f.OnSearchAbort = [&](TFindFile*) {
        events.push_back("abort");
        aborted = true;
    };
    f.OnSearchFinish = [&](TFindFile* s) {
        events.push_back("finish");
        EXPECT_TRUE(s->Busy());
    };
    f.OnFileMatch = [&](TFindFile*, const std::string&, const TSearchRec&) {
        if (aborted)
            ++afterAbort;
        // Makes the 200 matches take at least 200 ms, so the search is still under way when Abort
        // is called.
        usleep(1000);
    };
    f.Execute();
    EXPECT_TRUE(f.Busy());
    f.Abort();
    EXPECT_FALSE(f.Busy());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "abort", "finish"}));
    EXPECT_LE(afterAbort.load(), 1) << "at most the match under way when the flag was set";
    QCoreApplication::processEvents(); // the queued end of the worker must not finish twice
    EXPECT_EQ(events.size(), 3u);
}

// The content scan looks at the abort flag per chunk, so stopping never waits for the rest of
// a large file.
TEST(FindFileContent, AnAbortFlagStopsTheScan)
{
    TempDir dir;
    // The phrase comes after five chunks of filler. With the flag set the result is false although
    // the phrase is there, so after an abort false does not mean that the phrase is absent.
    const std::string file = dir.Write("big", std::string(5 * 61440, 'x') + "needle");
    TContentCriteria c;
    c.SetPhrase("needle");
    std::atomic<bool> abort{false};
    EXPECT_TRUE(FileContainsPhrase(file, c, &abort));
    abort = true;
    EXPECT_FALSE(FileContainsPhrase(file, c, &abort));
}

// Counts the keys and clicks it is given.
class InputCounter : public QWidget {
public:
    int inputs = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            ++inputs;
        return QWidget::event(e);
    }
};

// While Abort waits for the worker, the caller's thread keeps running its timers: here the
// worker can only end once a timer of the caller's thread has fired. Keys and clicks that come
// meanwhile are dropped, neither run during the wait nor afterwards.
TEST(FindFileThreads, AbortKeepsTheCallersTimersRunningDropsInputAndUsesThePriority)
{
    TempDir dir;
    dir.Write("a.txt", "");
    TFindFile f;
    f.Threaded = true;
    f.ThreadPriority = tpLower;
    f.Criteria.Files.Location = dir.Path();
    f.Criteria.Files.FileName = "*.txt";
    QSemaphore entered;
    std::atomic<bool> released{false}, sawRelease{false};
    std::atomic<int> priority{-1};
    // Runs on the worker and holds it until the caller's timer sets released. The limit of 5
    // seconds keeps a stalled wait from hanging the test; sawRelease then stays false and tells
    // the two endings apart.
    f.OnFolderChange = [&](TFindFile*, const std::string&, TFolderIgnore&) {
        priority = QThread::currentThread()->priority();
        entered.release();
        QElapsedTimer waited;
        waited.start();
        while (!released && waited.elapsed() < 5000)
            QThread::msleep(1);
        sawRelease = released.load();
    };
    int finished = 0;
    f.OnSearchFinish = [&](TFindFile*) { ++finished; };
    f.Execute();
    // Abort must come after the worker has entered the handler; earlier, the search could end
    // before a folder was reported, and priority would stay -1.
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    InputCounter target;
    // Neither timer can fire before Abort runs an event loop. The input is posted first and the
    // release follows 50 ms later, so key and click arrive while Abort is still waiting.
    QTimer::singleShot(0, [&] {
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(&target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    });
    QTimer::singleShot(50, [&] { released = true; });
    f.Abort();
    EXPECT_TRUE(sawRelease) << "the timer did not run while Abort waited";
    EXPECT_FALSE(f.Busy());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(priority.load(), QThread::LowPriority);
    // Would deliver input that had merely been held back, so a count of 0 after it means the
    // events were discarded.
    QCoreApplication::processEvents();
    EXPECT_EQ(target.inputs, 0);
}

TEST(FindFileThreads, ExecuteWhileBusyDoesNothing)
{
    TempDir dir;
    dir.Write("a.txt", "");
    TFindFile f;
    f.Threaded = true;
    f.Criteria.Files.Location = dir.Path();
    f.Criteria.Files.FileName = "*.txt";
    // entered tells the test that the worker is in its folder handler, and release lets it go on.
    // Between the two the search is held busy, for up to 10 seconds, which the second Execute
    // below needs.
    QSemaphore entered, release;
    f.OnFolderChange = [&](TFindFile*, const std::string&, TFolderIgnore&) {
        entered.release();
        release.tryAcquire(1, 10000);
    };
    int begins = 0, matches = 0;
    f.OnSearchBegin = [&](TFindFile*) { ++begins; };
    f.OnFileMatch = [&](TFindFile*, const std::string&, const TSearchRec&) { ++matches; };
    f.Execute();
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    f.Criteria.Files.FileName = "*.none";
    f.Execute();
    EXPECT_EQ(begins, 1);
    release.release();
    QElapsedTimer timer;
    timer.start();
    // The end of the search is handled on this thread, so Busy turns false only when events are
    // processed here.
    while (f.Busy() && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    EXPECT_EQ(matches, 1) << "the running search kept its criteria";
}

TEST(FindFileThreads, FinishArrivesOnTheCallersThreadAndABusyComponentCanBeDestroyed)
{
    TempDir dir;
    dir.Write("a.txt", "");
    // Declared outside the block, like the folder, so that they outlive a worker that is still
    // running when the search object is destroyed.
    int finished = 0, matches = 0;
    {
        TFindFile f;
        f.Threaded = true;
        f.Criteria.Files.Location = dir.Path();
        f.Criteria.Files.FileName = "*.txt";
        f.OnFileMatch = [&](TFindFile*, const std::string&, const TSearchRec&) { ++matches; };
        f.OnSearchFinish = [&](TFindFile*) { ++finished; };
        f.Execute();
        QElapsedTimer timer;
        timer.start();
        while (f.Busy() && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(matches, 1);
        // No events are processed after this, so the search still counts as busy at the end of the
        // block even if its worker is already done. matches may grow in this run and is not
        // checked again.
        f.Execute();
        // Destroyed while busy: aborts and waits for the worker.
    }
    EXPECT_EQ(finished, 1) << "no events while being destroyed";
}

// The engine against find and grep on the same files (skipped when the tools or folder are absent).
std::set<std::string> Lines(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        // The C locale makes grep compare bytes and fold ASCII letters alone, whatever the locale
        // of the machine.
        env.insert("LC_ALL", "C");
        return env;
    }());
    p.start(program, args);
    p.waitForFinished(120000);
    std::set<std::string> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            out.insert(line.toStdString());
    return out;
}

std::set<std::string> Engine(const std::string& dir, const std::string& masks, const std::string& phrase, bool ignoreCase)
{
    TFindFile f;
    f.Criteria.Files.Location = dir;
    f.Criteria.Files.FileName = masks;
    f.Criteria.Content.SetPhrase(phrase);
    f.Criteria.Content.SetIgnoreCase(ignoreCase);
    std::set<std::string> out;
    f.OnFileMatch = [&](TFindFile*, const std::string& folder, const TSearchRec& r) {
        out.insert(folder + r.Name);
    };
    f.Execute();
    return out;
}

std::set<std::string> Real(const std::set<std::string>& paths)
{
    std::set<std::string> out;
    for (const std::string& p : paths) {
        // Without a buffer realpath allocates the result, which is freed here. It returns null for
        // a path it cannot resolve; that path is kept as it was, and free accepts the null.
        char* real = realpath(p.c_str(), nullptr);
        out.insert(real ? real : p);
        free(real);
    }
    return out;
}

TEST(FindFileAgainstTools, UsrIncludeAgreesWithFindAndGrep)
{
    // The options bring the tools in line with the engine: -L and -R follow links, -iname ignores
    // case as masks do, -l prints names instead of lines, and -F takes the phrase literally. The
    // phrase is plain ASCII, so its one-byte and UTF-8 forms are the same and grep needs a single
    // run.
    const std::string dir = "/usr/include";
    if (access(dir.c_str(), R_OK) != 0 || QStandardPaths::findExecutable("grep").isEmpty())
        GTEST_SKIP();
    // The tools walk a folder once per link to it, the engine once: the files agree by their
    // real paths.
    EXPECT_EQ(Real(Engine(dir, "*.h", "", true)), Real(Lines("find", {"-L", "/usr/include", "-iname", "*.h", "!", "-type", "d"})));
    EXPECT_EQ(Real(Engine(dir, "*", "uint32_t", false)), Real(Lines("grep", {"-RlF", "uint32_t", "/usr/include"})));
    EXPECT_EQ(Real(Engine(dir, "*", "uint32_t", true)), Real(Lines("grep", {"-RliF", "uint32_t", "/usr/include"})));
}

} // namespace
