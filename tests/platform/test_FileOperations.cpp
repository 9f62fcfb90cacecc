// Copying and moving files into a folder, and the file-list clipboard formats.
#include "platform/ClipboardFormats.h"
#include "platform/FileOperations.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs file operations on real temporary trees and reads the outcome back from disk, then checks
// that a file list survives its clipboard formats. A test lays out sources and a destination,
// builds a TFileOperation from kind, sources and folder, and sets its callbacks before Execute,
// which calls them for answers and progress. Execute returns false where a callback cancelled; a
// refused or missing source still gives true or goes unchecked there, and shows up in Errors
// instead. Targets holds the names really used, which differ from the source names after a
// "(Kopie)" rename. The two parameterized suites feed scripted answers to the callbacks and
// compare the number of questions with the number of answers.
struct stat Stat(const std::string& path)
{
    struct stat st {};
    // Uses lstat so that a link is reported as itself, not as what it names: the S_ISLNK check and
    // the walk in Tree depend on it. For a missing path the zeroed struct goes back, which matches
    // none of the modes or times expected below.
    lstat(path.c_str(), &st);
    return st;
}

void MakeFolder(const std::string& path) { QDir().mkpath(QFile::decodeName(path.c_str())); }

// Sets access and modification time alike, to whole seconds, so that a later comparison with
// st_mtime is exact. With AT_SYMLINK_NOFOLLOW a link would get the time itself instead of its
// target.
void SetMtime(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

TEST(FileOperations, CopiesTreesWithLinksModesAndTimes)
{
    TempDir dir;
    MakeFolder(dir.File("src/tree/deep"));
    MakeFolder(dir.File("dst"));
    // The odd 17 bytes keep the size from being a multiple of any even piece size, so the end of
    // the file is a short piece.
    const std::string big(3 * 1024 * 1024 + 17, 'x'); // several pieces
    dir.Write("src/big.bin", big);
    dir.Write("src/tree/deep/a.pas", "program a;");
    chmod(dir.File("src/tree/deep/a.pas").c_str(), 0640);
    // Seen from src/tree/deep the link leads to src, which holds tree again; a copy that followed
    // it would never come to an end.
    symlink("../..", dir.File("src/tree/deep/up").c_str()); // a link above must not recurse
    SetMtime(dir.File("src/big.bin"), 1000000000);
    chmod(dir.File("src/tree/deep").c_str(), 0750);
    // Comes last because creating a.pas and the link in the folder changed its modification time;
    // set earlier, the value would be lost.
    SetMtime(dir.File("src/tree/deep"), 1100000000);

    // The second source ends in a slash on purpose: its target must still be dst/tree, as checked
    // below.
    TFileOperation op(fokCopy, {dir.File("src/big.bin"), dir.File("src/tree/")}, dir.File("dst"));
    int calls = 0;
    // Starts at -1 so that a first report of 0 bytes done passes the check that progress never
    // goes back.
    int64_t lastDone = -1, total = 0;
    op.OnProgress = [&](const std::string&, int64_t done, int64_t all) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        total = all;
        ++calls;
        return true;
    };
    EXPECT_TRUE(op.Execute());
    // The message is evaluated only when the check fails, that is when there is an error, so
    // front() is not called on an empty list.
    EXPECT_TRUE(op.Errors().empty()) << op.Errors().front().toStdString();
    EXPECT_EQ(op.Targets(), (std::vector<std::string>{dir.File("dst/big.bin"), dir.File("dst/tree")}));
    EXPECT_EQ(TempDir::Read(dir.File("dst/big.bin")), big);
    EXPECT_EQ(TempDir::Read(dir.File("dst/tree/deep/a.pas")), "program a;");
    EXPECT_EQ(Stat(dir.File("dst/tree/deep/a.pas")).st_mode & 0777, 0640u);
    EXPECT_EQ(Stat(dir.File("dst/big.bin")).st_mtime, 1000000000);
    EXPECT_EQ(Stat(dir.File("dst/tree/deep")).st_mode & 0777, 0750u);
    // Holds only if the copy sets the folder's time after filling it, since making a.pas and the
    // link inside touches it.
    EXPECT_EQ(Stat(dir.File("dst/tree/deep")).st_mtime, 1100000000);
    EXPECT_TRUE(S_ISLNK(Stat(dir.File("dst/tree/deep/up")).st_mode));
    // Only file contents count: 3145745 bytes of big.bin and the 10 of "program a;" make 3145755.
    // Folders and the link add nothing.
    EXPECT_EQ(total, static_cast<int64_t>(big.size() + 10));
    EXPECT_EQ(lastDone, total);
    EXPECT_GE(calls, 4);
    EXPECT_EQ(TempDir::Read(dir.File("src/big.bin")), big) << "a copy leaves its source";
}

// One run of three conflicting files. The answers are used up in order, and their number is also
// the number of questions expected, so an "all" answer shows by the questions it saves.
struct ConflictCase {
    const char* name;
    std::vector<TConflictAnswer> answers; // one per question asked
    const char* contents;                 // a, b, c afterwards: n new, o old
    bool cancelled;
};
// googletest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

class FileOperationConflicts : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(FileOperationConflicts, AnswersDecidePerFileOrForTheRest)
{
    const ConflictCase& c = GetParam();
    TempDir dir;
    MakeFolder(dir.File("src"));
    MakeFolder(dir.File("dst"));
    for (const char* name : {"a", "b", "c"}) {
        dir.Write(std::string("src/") + name, "n");
        dir.Write(std::string("dst/") + name, "o");
    }
    TFileOperation op(fokCopy, {dir.File("src/a"), dir.File("src/b"), dir.File("src/c")}, dir.File("dst"));
    size_t asked = 0;
    op.OnConflict = [&](const std::string& source, const std::string& target) {
        EXPECT_EQ(target, dir.File("dst/" + source.substr(source.rfind('/') + 1)));
        // A question beyond the script is still counted, so the comparison of asked with the
        // script's size fails, and it is answered with a cancel instead of reading past the end of
        // the vector.
        return asked < c.answers.size() ? c.answers[asked++] : (++asked, caCancel);
    };
    EXPECT_EQ(op.Execute(), !c.cancelled);
    EXPECT_EQ(asked, c.answers.size());
    std::string contents;
    for (const char* name : {"a", "b", "c"})
        contents += TempDir::Read(dir.File(std::string("dst/") + name));
    EXPECT_EQ(contents, c.contents);
    // Replacing a file may go through a temporary one; three entries mean that none stays behind
    // after a skip, a replacement or a cancel.
    EXPECT_EQ(TempDir::Entries(dir.File("dst")).size(), 3u) << "no temporary file is left";
}

// The letters follow from the answers. YesToAll: a is skipped and stays "o", b is replaced and c
// follows without a third question, giving "onn". Cancel: a is replaced, the question about b ends
// the run, giving "noo"; what was replaced before the cancel is not rolled back.
INSTANTIATE_TEST_SUITE_P(
    Answers, FileOperationConflicts,
    ::testing::Values(ConflictCase{"YesNoYes", {caReplace, caSkip, caReplace}, "non", false},
                      ConflictCase{"YesToAll", {caSkip, caReplaceAll}, "onn", false},
                      ConflictCase{"NoToAll", {caReplace, caSkipAll}, "noo", false},
                      ConflictCase{"Cancel", {caReplace, caCancel}, "noo", true},
                      ConflictCase{"CancelAtOnce", {caCancel}, "ooo", true}), ByCaseName());

TEST(FileOperations, CopyIntoItsOwnFolderTakesAKopieName)
{
    TempDir dir;
    dir.Write("a.txt", "1");
    dir.Write(".hidden", "h");
    MakeFolder(dir.File("sub.d"));
    const std::vector<std::string> sources{dir.File("a.txt"), dir.File(".hidden"), dir.File("sub.d")};
    // The trailing slash on the destination must not hide that it is the folder the sources are
    // in.
    TFileOperation first(fokCopy, sources, dir.Path() + "/");
    first.OnConflict = [](const std::string&, const std::string&) {
        ADD_FAILURE() << "no question for a copy into its own folder";
        return caCancel;
    };
    EXPECT_TRUE(first.Execute());
    TFileOperation second(fokCopy, {dir.File("a.txt")}, dir.Path());
    EXPECT_TRUE(second.Execute());
    // The suffix goes before the extension of a file, but the leading dot of ".hidden" starts no
    // extension, and a folder's name is taken whole: "sub.d (Kopie)", not "sub (Kopie).d". The
    // second copy of a.txt finds the first suffix taken and goes on to "(Kopie 2)".
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"a.txt", "a (Kopie).txt", "a (Kopie 2).txt", ".hidden",
                                                                    ".hidden (Kopie)", "sub.d", "sub.d (Kopie)"}));
    EXPECT_EQ(second.Targets(), std::vector<std::string>{dir.File("a (Kopie 2).txt")});

    TFileOperation move(fokMove, {dir.File("a.txt")}, dir.Path());
    EXPECT_TRUE(move.Execute());
    // Nothing to do is neither a target nor an error, so a caller can't take the file for moved.
    EXPECT_TRUE(move.Targets().empty() && move.Errors().empty());
    EXPECT_EQ(TempDir::Read(dir.File("a.txt")), "1") << "a move into its own folder leaves it";
}

TEST(FileOperations, KeepBothTakesAFreeName)
{
    TempDir dir;
    MakeFolder(dir.File("dst"));
    dir.Write("a.txt", "new");
    dir.Write("dst/a.txt", "old");
    TFileOperation op(fokCopy, {dir.File("a.txt")}, dir.File("dst"));
    op.OnConflict = [](const std::string&, const std::string&) { return caKeepBoth; };
    EXPECT_TRUE(op.Execute());
    EXPECT_EQ(TempDir::Read(dir.File("dst/a.txt")), "old");
    EXPECT_EQ(TempDir::Read(dir.File("dst/a (Kopie).txt")), "new");
    // Targets must give the name that was free, not the one asked about, or a caller would go on
    // to work with the old file.
    EXPECT_EQ(op.Targets(), std::vector<std::string>{dir.File("dst/a (Kopie).txt")});
}

TEST(FileOperations, RefusesAFolderIntoItselfAndReportsMissingNames)
{
    TempDir dir;
    MakeFolder(dir.File("f/inner"));
    // The alias does not begin with the path of f, though it leads inside it. Comparing the names
    // alone would let the folder be copied into itself.
    symlink(dir.File("f/inner").c_str(), dir.File("alias").c_str());
    for (TFileOperationKind kind : {fokCopy, fokMove})
        for (const std::string& into : {dir.File("f"), dir.File("f/inner"), dir.File("alias")}) {
            TFileOperation op(kind, {dir.File("f")}, into);
            // A refusal does not count as a cancel: Execute still returns true and the reason is
            // found in Errors.
            EXPECT_TRUE(op.Execute());
            ASSERT_EQ(op.Errors().size(), 1u) << into;
            EXPECT_EQ(op.Errors()[0], TFileOperation::IntoItselfText());
        }
    EXPECT_EQ(TempDir::Entries(dir.File("f")), std::set<std::string>{"inner"});
    EXPECT_TRUE(TempDir::Entries(dir.File("f/inner")).empty());

    TFileOperation missing(fokCopy, {dir.File("gone.txt")}, dir.File("f"));
    missing.Execute();
    ASSERT_EQ(missing.Errors().size(), 1u);
    EXPECT_TRUE(missing.Errors()[0].contains("gone.txt"));
    TFileOperation noFolder(fokCopy, {dir.File("f")}, dir.File("nowhere"));
    noFolder.Execute();
    EXPECT_EQ(noFolder.Errors().size(), 1u);
}

TEST(FileOperations, MergesFoldersAndRefusesAFileInAFoldersPlace)
{
    TempDir dir;
    MakeFolder(dir.File("src/f"));
    MakeFolder(dir.File("dst/f"));
    MakeFolder(dir.File("dst/x"));
    dir.Write("src/f/one", "1");
    dir.Write("src/f/two", "2");
    dir.Write("dst/f/two", "old");
    dir.Write("dst/f/keep", "k");
    dir.Write("src/x", "file");
    TFileOperation op(fokMove, {dir.File("src/f"), dir.File("src/x")}, dir.File("dst"));
    // For two folders caReplace means merge: "keep", which exists in the destination alone, is
    // still there afterwards.
    op.OnFolderConflict = [](const std::string&, const std::string&) { return caReplace; };
    int asked = 0;
    op.OnConflict = [&](const std::string&, const std::string& target) {
        ++asked;
        EXPECT_EQ(target, dir.File("dst/f/two"));
        return caSkip;
    };
    EXPECT_TRUE(op.Execute());
    // One question for "two" only. The file x meeting the folder x is not asked about; it becomes
    // the single error below, and both stay as they were.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TempDir::Entries(dir.File("dst/f")), (std::set<std::string>{"one", "two", "keep"}));
    EXPECT_EQ(TempDir::Read(dir.File("dst/f/two")), "old");
    EXPECT_EQ(TempDir::Entries(dir.File("src/f")), std::set<std::string>{"two"}) << "a skipped file stays behind";
    ASSERT_EQ(op.Errors().size(), 1u);
    EXPECT_TRUE(TempDir::Entries(dir.File("dst/x")).empty());
    EXPECT_EQ(TempDir::Read(dir.File("src/x")), "file");
}

// Every name below folder, relative and sorted, folders too.
std::string Tree(const std::string& folder, const std::string& prefix = "")
{
    std::string out;
    for (const std::string& name : TempDir::Entries(folder)) {
        out += prefix + name + " ";
        // A link to a folder is listed but not entered, as Stat does not follow it. A folder f
        // holding keep gives "f f/keep ", with a space after the last name too, which the expected
        // strings must repeat.
        if (S_ISDIR(Stat(folder + "/" + name).st_mode))
            out += Tree(folder + "/" + name, prefix + name + "/");
    }
    return out;
}

// One run in which the folders f and g both meet a folder of the same name. The tree tells what
// was merged; finished tells a cancel from a skip, which can leave the same tree.
struct FolderConflictCase {
    const char* name;
    std::vector<TConflictAnswer> answers; // empty: no question is set
    const char* tree;                     // dst afterwards
    bool finished;
};
void PrintTo(const FolderConflictCase& c, std::ostream* os) { *os << c.name; }

class FolderConflicts : public ::testing::TestWithParam<FolderConflictCase> {};

TEST_P(FolderConflicts, AFolderMeetingAFolderIsMergedOnlyWhenTheAnswerSaysSo)
{
    const FolderConflictCase& c = GetParam();
    TempDir dir;
    MakeFolder(dir.File("src/f/sub"));
    MakeFolder(dir.File("src/g"));
    MakeFolder(dir.File("dst/f/sub"));
    MakeFolder(dir.File("dst/g"));
    dir.Write("src/f/one", "1");
    dir.Write("src/f/sub/a", "a");
    dir.Write("src/g/one", "1");
    dir.Write("dst/f/keep", "k");
    dir.Write("dst/f/sub/b", "b");
    dir.Write("dst/g/keep", "k");
    TFileOperation op(fokCopy, {dir.File("src/f"), dir.File("src/g")}, dir.File("dst"));
    std::vector<std::string> asked;
    // With no answers the callback stays unset, so that the case covers an operation nobody can be
    // asked about: it leaves both folders alone and still finishes without an error.
    if (!c.answers.empty())
        op.OnFolderConflict = [&](const std::string& source, const std::string& target) {
            // Stores target and source relative to the test folder, as "/dst/f</src/f". The entry
            // is added before the answer is looked up, hence the index size() - 1.
            asked.push_back(target.substr(dir.Path().size()) + "<" + source.substr(dir.Path().size()));
            return asked.size() <= c.answers.size() ? c.answers[asked.size() - 1] : caCancel;
        };
    op.OnConflict = [](const std::string&, const std::string&) {
        ADD_FAILURE() << "no file meets a file here";
        return caCancel;
    };
    EXPECT_EQ(op.Execute(), c.finished);
    EXPECT_TRUE(op.Errors().empty());
    EXPECT_EQ(asked.size(), c.answers.size()) << "only the pasted folders are asked about, \"all\" answers for the rest";
    if (!asked.empty()) {
        EXPECT_EQ(asked[0], "/dst/f</src/f");
    }
    EXPECT_EQ(Tree(dir.File("dst")), c.tree);
}

// In MergeThenSkip the answer for f covers f/sub as well, so the second answer goes to g. In
// KeepBoth the whole source f lands in "f (Kopie)" and the old f keeps just its own entries; g is
// then skipped. SkipAll and Cancel end with the same tree and differ in the last value.
INSTANTIATE_TEST_SUITE_P(
    Answers, FolderConflicts,
    ::testing::Values(
        FolderConflictCase{"NoQuestionSet", {}, "f f/keep f/sub f/sub/b g g/keep ", true},
        FolderConflictCase{"MergeThenSkip", {caReplace, caSkip}, "f f/keep f/one f/sub f/sub/a f/sub/b g g/keep ", true},
        FolderConflictCase{"MergeAll", {caReplaceAll}, "f f/keep f/one f/sub f/sub/a f/sub/b g g/keep g/one ", true},
        FolderConflictCase{"SkipAll", {caSkipAll}, "f f/keep f/sub f/sub/b g g/keep ", true},
        FolderConflictCase{"KeepBoth",
                           {caKeepBoth, caSkip},
                           "f f/keep f/sub f/sub/b f (Kopie) f (Kopie)/one f (Kopie)/sub f (Kopie)/sub/a g g/keep ",
                           true},
        FolderConflictCase{"Cancel", {caCancel}, "f f/keep f/sub f/sub/b g g/keep ", false}),
    ByCaseName());

// What the paste of a private folder into a shared one must not do: put its files into a folder
// of the same name that someone else can read or change. Nothing is asked and nothing goes in.
void ExpectNoMergeInto(TempDir& dir, const std::string& other, const char* why)
{
    // Both kinds can run on the same folders because a refused one changes nothing; the check on
    // diary.txt at the end of the loop covers the move.
    for (TFileOperationKind kind : {fokCopy, fokMove}) {
        TFileOperation op(kind, {dir.File("home/private")}, dir.File("shared"));
        op.OnFolderConflict = [](const std::string&, const std::string&) {
            ADD_FAILURE() << "not asked about";
            return caReplace;
        };
        EXPECT_TRUE(op.Execute());
        ASSERT_EQ(op.Errors().size(), 1u);
        EXPECT_EQ(op.Errors()[0].toStdString(), "\"" + dir.File("home/private") +
                                                    "\" wird nicht mit dem vorhandenen Ordner zusammengeführt: \"" +
                                                    other + "\" " + why + ".");
        EXPECT_TRUE(TempDir::Entries(other).empty());
        EXPECT_EQ(TempDir::Read(dir.File("home/private/diary.txt")), "secret") << "nothing moved";
    }
}

// Lays out a folder for its owner alone and a destination open to everyone with the sticky bit, as
// /tmp has it. The modes are set with chmod because the umask would cut those given when a folder
// is made.
void MakePrivateFolder(TempDir& dir)
{
    MakeFolder(dir.File("home/private"));
    MakeFolder(dir.File("shared"));
    dir.Write("home/private/diary.txt", "secret");
    ASSERT_EQ(chmod(dir.File("home/private").c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), 01777), 0);
}

TEST(FileOperations, NeverMergesIntoAFolderAnotherUserOwns)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    TempDir dir;
    MakePrivateFolder(dir);
    const std::string other = dir.File("shared/private");
    MakeFolder(other);
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
    // Mode 0755 lets no one but the owner write, so ownership is the only reason left for the
    // refusal.
    ASSERT_EQ(chmod(other.c_str(), 0755), 0);
    ExpectNoMergeInto(dir, other, "gehört einem anderen Benutzer");
}

TEST(FileOperations, NeverMergesIntoAFolderOthersMayWriteNorOneSwappedDuringTheQuestion)
{
    TempDir dir;
    MakePrivateFolder(dir);
    const std::string there = dir.File("shared/private");
    MakeFolder(there);
    ASSERT_EQ(chmod(there.c_str(), 0777), 0);
    ExpectNoMergeInto(dir, there, "kann auch von anderen Benutzern geändert werden");

    // The user's own folder, exchanged for another while the user reads the question.
    ASSERT_EQ(chmod(there.c_str(), 0700), 0);
    TFileOperation op(fokCopy, {dir.File("home/private")}, dir.File("shared"));
    op.OnFolderConflict = [&](const std::string&, const std::string& target) {
        // Renaming keeps the first folder in existence, so the new one at the same path must have
        // another inode number. Path and owner stay the same; noticing the exchange takes a
        // comparison with the folder seen before the question.
        EXPECT_EQ(rename(target.c_str(), dir.File("shared/away").c_str()), 0);
        MakeFolder(target);
        return caReplace;
    };
    EXPECT_TRUE(op.Execute());
    ASSERT_EQ(op.Errors().size(), 1u);
    // The word sets this refusal apart from those for a foreign owner and for a folder others may
    // write.
    EXPECT_TRUE(op.Errors()[0].contains("Rückfrage")) << op.Errors()[0].toStdString();
    EXPECT_TRUE(TempDir::Entries(there).empty());

    // A folder the paste makes is the source's mode, also under a "(Kopie)" name.
    TFileOperation copy(fokCopy, {dir.File("home/private")}, dir.File("shared"));
    copy.OnFolderConflict = [](const std::string&, const std::string&) { return caKeepBoth; };
    EXPECT_TRUE(copy.Execute());
    // The mask 07777 takes in the sticky bit too: the copy must have exactly 0700 and nothing from
    // the 01777 of the folder around it.
    EXPECT_EQ(Stat(dir.File("shared/private (Kopie)")).st_mode & 07777, 0700u);
    EXPECT_EQ(TempDir::Read(dir.File("shared/private (Kopie)/diary.txt")), "secret");
}

TEST(FileOperations, MoveWithinOneFileSystemRenames)
{
    TempDir dir;
    MakeFolder(dir.File("dst"));
    MakeFolder(dir.File("tree"));
    dir.Write("tree/a", "a");
    // Taken before the move. The same number afterwards proves a rename, as a copy made while the
    // source exists would have an inode of its own.
    const ino_t inode = Stat(dir.File("tree/a")).st_ino;
    TFileOperation op(fokMove, {dir.File("tree")}, dir.File("dst"));
    EXPECT_TRUE(op.Execute());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("tree"))));
    EXPECT_EQ(Stat(dir.File("dst/tree/a")).st_ino, inode);
}

TEST(FileOperations, CancelRemovesThePartialFileAndKeepsAReplacedOne)
{
    TempDir dir;
    MakeFolder(dir.File("dst"));
    const std::string big(4 * 1024 * 1024, 'n');
    dir.Write("new.bin", big);
    dir.Write("rep.bin", big);
    dir.Write("dst/rep.bin", "old");
    for (const char* name : {"new.bin", "rep.bin"}) {
        // "later" does not exist, so trying it would leave an error; the empty Errors below shows
        // that the cancel ended the whole run.
        TFileOperation op(fokCopy, {dir.File(name), dir.File("later")}, dir.File("dst"));
        op.OnConflict = [](const std::string&, const std::string&) { return caReplace; };
        // Lets the 4 MiB file get to 2 MiB before it cancels, so that part of the contents has
        // been copied by then.
        op.OnProgress = [](const std::string&, int64_t done, int64_t) { return done < 2 * 1024 * 1024; };
        EXPECT_FALSE(op.Execute());
        EXPECT_TRUE(op.Cancelled());
        EXPECT_TRUE(op.Errors().empty()) << "nothing after the cancel is tried";
    }
    // new.bin has no entry at all, and rep.bin still has its old contents, which rules out writing
    // over the target in place.
    EXPECT_EQ(TempDir::Entries(dir.File("dst")), std::set<std::string>{"rep.bin"});
    EXPECT_EQ(TempDir::Read(dir.File("dst/rep.bin")), "old");
}

// /dev/shm is a tmpfs on most machines: a move there crosses file systems.
TEST(FileOperations, MoveAcrossFileSystemsKeepsEachSourceUntilItIsCopied)
{
    TempDir dir;
    // mkdtemp writes the name it made into this array, so it can't be a string literal, and the
    // path is read from it only afterwards.
    char pattern[] = "/dev/shm/tessivo-test-XXXXXX";
    if (!mkdtemp(pattern))
        GTEST_SKIP() << "no /dev/shm";
    const std::string other = pattern;
    // Removes the second folder however the test is left, also by the skip just below, as TempDir
    // does not know about it.
    struct Cleanup {
        std::string path;
        ~Cleanup() { QDir(QString::fromStdString(path)).removeRecursively(); }
    } cleanup{other};
    // On one file system the move would be a plain rename and none of the copying below would take
    // place.
    if (Stat(other).st_dev == Stat(dir.Path()).st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";
    MakeFolder(dir.File("tree/sub"));
    dir.Write("tree/first", std::string(3 * 1024 * 1024, 'a'));
    dir.Write("tree/sub/second", std::string(3 * 1024 * 1024, 'b'));
    SetMtime(dir.File("tree/first"), 1200000000);

    // Each source still exists while its copy is under way; cancel during "second", once a
    // piece of it is copied (the copy takes its name only when whole).
    TFileOperation op(fokMove, {dir.File("tree")}, other);
    int secondReports = 0;
    op.OnProgress = [&](const std::string& source, int64_t, int64_t) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(source))) << source;
        // Reports for other files always go on; those for "second" are counted and the third one
        // cancels. By then "first" is complete and its source is gone.
        return source.find("second") == std::string::npos || ++secondReports < 3;
    };
    EXPECT_FALSE(op.Execute());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("tree/first")))) << "moved completely";
    EXPECT_EQ(Stat(other + "/tree/first").st_mtime, 1200000000);
    EXPECT_EQ(TempDir::Read(dir.File("tree/sub/second")), std::string(3 * 1024 * 1024, 'b'));
    EXPECT_TRUE(TempDir::Entries(other + "/tree/sub").empty()) << "no partial copy";

    // Takes up the cancelled move. The destination tree exists by now, so the folder question
    // comes up and is answered with a merge; at the end the source tree must be gone.
    TFileOperation rest(fokMove, {dir.File("tree")}, other);
    rest.OnFolderConflict = [](const std::string&, const std::string&) { return caReplace; };
    EXPECT_TRUE(rest.Execute());
    EXPECT_TRUE(rest.Errors().empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("tree"))));
    EXPECT_EQ(TempDir::Read(other + "/tree/sub/second"), std::string(3 * 1024 * 1024, 'b'));
}

TEST(FileListFormats, EveryFormatReadsBackThroughASecondMimeData)
{
    // Names that break careless encoding: a space, "#" and "%" have a meaning in URLs, the second
    // has letters beyond ASCII, and the last is the root itself.
    const std::vector<std::string> files{"/tmp/a b#1%.txt", "/tmp/\xc3\xa4rger/x", "/"};
    for (bool cut : {false, true}) {
        QMimeData data;
        SetFileList(data, files, cut);
        EXPECT_EQ(data.text(), QString::fromUtf8("/tmp/a b#1%.txt\n/tmp/ärger/x\n/"));
        for (const char* format : {"x-special/gnome-copied-files", "text/uri-list", "text/plain"}) {
            QMimeData copy;
            copy.setData(format, data.data(format));
            // A list of URLs has no place for the cut mark; it travels in a format of its own,
            // which therefore has to be carried over as well.
            if (std::string(format) == "text/uri-list")
                copy.setData("application/x-kde-cutselection", data.data("application/x-kde-cutselection"));
            // Starts as the opposite of the value expected from the formats that carry it, so a
            // FileListOf that leaves the flag untouched fails.
            bool readCut = !cut;
            EXPECT_EQ(FileListOf(&copy, readCut), files) << format;
            // Plain text can't say that the files were cut, so it reads back as a copy even when
            // cut is true.
            EXPECT_EQ(readCut, cut && std::string(format) != "text/plain") << format;
        }
    }
}

TEST(FileListFormats, LeavesOutOtherUrlsAndText)
{
    QMimeData urls;
    urls.setUrls({QUrl("https://example.org/x"), QUrl::fromLocalFile("/tmp/y")});
    bool cut = true;
    EXPECT_EQ(FileListOf(&urls, cut), std::vector<std::string>{"/tmp/y"});
    // The flag was true before the call: without a cut mark in the data it must be set to false,
    // not left alone.
    EXPECT_FALSE(cut);
    QMimeData text;
    text.setText("/tmp/y\r\nnot a path\r\n");
    // Unlike the URL list, which just drops the web address, text with one line that is no path
    // gives no files at all, though "/tmp/y" is a good one.
    EXPECT_TRUE(FileListOf(&text, cut).empty());
    text.setText("/tmp/y\r\nfile:///tmp/z\r\n");
    // Paths and file URLs may be mixed in one text, and the carriage returns must not end up in
    // the names.
    EXPECT_EQ(FileListOf(&text, cut), (std::vector<std::string>{"/tmp/y", "/tmp/z"}));
    EXPECT_TRUE(FileListOf(nullptr, cut).empty());
}
