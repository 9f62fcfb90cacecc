// Replacing a file through a temporary file: links, non-regular targets, permission bits, names
// that are no UTF-8, and nothing left behind.
#include "platform/AtomicFile.h"
#include "platform/SystemError.h"
#include "tests/support/KeptCopies.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriterHarness.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

void Replace(const std::string& name, const std::string& bytes)
{
    TAtomicFile f(name);
    f.Write(bytes);
    f.Commit();
}

// The errno of the writer's failure, 0 when write did not fail.
int FailureOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const EAtomicFileError& e) {
        return e.Error();
    }
    return 0;
}

std::string LinkTarget(const std::string& link)
{
    char buf[4096];
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

} // namespace

TEST(AtomicFile, ReplacesContentKeepsModeAndLeavesNoOtherFile)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "old");
    ASSERT_EQ(chmod(f.c_str(), 0640), 0);
    Replace(f, "new content");
    EXPECT_EQ(TempDir::Read(f), "new content");
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"doc.txt"});
}

TEST(AtomicFile, NewFileTakesTheUmask)
{
    TempDir dir;
    const mode_t old = umask(027);
    Replace(dir.File("fresh.txt"), "x");
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(dir.File("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, UncommittedContentIsThrownAway)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "old");
    {
        TAtomicFile file(f);
        file.Write("half of the new");
    }
    EXPECT_EQ(TempDir::Read(f), "old");
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"doc.txt"});
}

TEST(AtomicFile, UnnamedWhileWritingWhereTheFileSystemAllows)
{
    TempDir dir;
    TAtomicFile file(dir.File("doc.txt"));
    file.Write("abc");
    if (!file.Unnamed())
        GTEST_SKIP() << "no unnamed temporary files on this file system";
    EXPECT_TRUE(TempDir::Entries(dir.Path()).empty());
}

TEST(AtomicFile, WritesThroughLinksAndKeepsThem)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    dir.Write("sub/real.txt", "old");
    ASSERT_EQ(symlink("sub/real.txt", dir.File("link").c_str()), 0);
    // A chain: a link to a link.
    ASSERT_EQ(symlink(dir.File("link").c_str(), dir.File("link2").c_str()), 0);
    Replace(dir.File("link2"), "new");
    EXPECT_EQ(TempDir::Read(dir.File("sub/real.txt")), "new");
    EXPECT_EQ(LinkTarget(dir.File("link")), "sub/real.txt");
    EXPECT_EQ(LinkTarget(dir.File("link2")), dir.File("link"));
    EXPECT_EQ(TempDir::Entries(dir.File("sub")), std::set<std::string>{"real.txt"});
}

TEST(AtomicFile, DanglingLinkCreatesItsTarget)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("sub/missing.txt", dir.File("link").c_str()), 0);
    Replace(dir.File("link"), "made");
    EXPECT_EQ(TempDir::Read(dir.File("sub/missing.txt")), "made");
    EXPECT_EQ(LinkTarget(dir.File("link")), "sub/missing.txt");

    // A link into a folder that does not exist creates nothing.
    ASSERT_EQ(symlink("nowhere/x.txt", dir.File("lost").c_str()), 0);
    try {
        Replace(dir.File("lost"), "x");
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Ordner existiert nicht"), std::string::npos) << e.what();
    }
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"link", "lost", "sub"}));
}

TEST(AtomicFile, LinkLoopIsRefused)
{
    TempDir dir;
    ASSERT_EQ(symlink("b", dir.File("a").c_str()), 0);
    ASSERT_EQ(symlink("a", dir.File("b").c_str()), 0);
    EXPECT_THROW(Replace(dir.File("a"), "x"), EFileError);
    EXPECT_EQ(LinkTarget(dir.File("a")), "b");
}

TEST(AtomicFile, NonRegularTargetsAreRefused)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    std::vector<std::string> targets{"folder", "fifo"};
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock = dir.File("sock");
    if (s >= 0 && sock.size() < sizeof addr.sun_path) {
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
        if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            targets.push_back("sock");
    }
    // A copy of /dev/full; only a privileged process may make one.
    if (mknod(dir.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        targets.push_back("full");
    for (const std::string& t : targets) {
        struct stat before;
        ASSERT_EQ(lstat(dir.File(t).c_str(), &before), 0);
        try {
            Replace(dir.File(t), "x");
            ADD_FAILURE() << t << ": no error";
        } catch (const EFileError& e) {
            EXPECT_NE(std::string(e.what()).find("wird nicht überschrieben"), std::string::npos) << e.what();
        }
        struct stat after;
        ASSERT_EQ(lstat(dir.File(t).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << t;
        EXPECT_EQ(after.st_ino, before.st_ino) << t;
    }
    if (s >= 0)
        close(s);
    EXPECT_EQ(TempDir::Entries(dir.File("folder")), std::set<std::string>{});
}

TEST(AtomicFile, NameKeepsBytesThatAreNoUtf8)
{
    TempDir dir;
    const std::string name = "\xff\xfe.txt";
    Replace(dir.File(name), "bytes");
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{name});
    EXPECT_EQ(TempDir::Read(dir.File(name)), "bytes");
    // The folder's own cleanup goes through QString and cannot name it.
    unlink(dir.File(name).c_str());
}

// A file with a second hard link is written in place: both names show the new text, the link
// stays, and a write that fails puts the old content back and says so. Nothing is left beside.
TEST(AtomicFile, AFileWithHardLinksIsWrittenInPlace)
{
    TempDir dir;
    const std::string h1 = dir.Write("h1.txt", "old text\n");
    const std::string h2 = dir.File("h2.txt");
    ASSERT_EQ(link(h1.c_str(), h2.c_str()), 0);
    ASSERT_EQ(chmod(h1.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(h1.c_str(), &before), 0);

    Replace(h1, "new, longer text\n");
    EXPECT_EQ(TempDir::Read(h2), "new, longer text\n");
    struct stat after;
    ASSERT_EQ(stat(h1.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    Replace(h2, "short");
    EXPECT_EQ(TempDir::Read(h1), "short");
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"h1.txt", "h2.txt"}));

    // The write fails after the file was written over: the old content is back, and until then
    // it lay whole in the named copy beside it.
    std::string keptDuringTheWrite;
    TAtomicFile::SetInPlaceHookForTest([&] {
        keptDuringTheWrite = TempDir::Read(TAtomicFile::KeptCopyName(h1));
        return ENOSPC;
    });
    try {
        Replace(h1, "never seen");
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("wiederhergestellt"), std::string::npos) << e.what();
    }
    TAtomicFile::SetInPlaceHookForTest(nullptr);
    EXPECT_EQ(keptDuringTheWrite, "short");
    EXPECT_EQ(TAtomicFile::KeptCopyName(h1), dir.File("h1.txt.tessivo-alt"));
    EXPECT_EQ(TempDir::Read(h2), "short");
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"h1.txt", "h2.txt"}));
}

// A file with further names is written in place only into the file the writer decided on: another
// user who may rename in its folder and exchanges its name for a link, or for a file of their own,
// gets nothing written there, whether before the decision (the link's target with a second name
// of its own, so that it too would be written in place) or between the decision and the write.
TEST(AtomicFile, AnInPlaceWriteLandsOnlyInTheFileDecidedOn)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "acting as another user needs root";
    const struct {
        const char* what;
        bool beforeDecision; // else at the open of the file to write
        bool link;           // else the other user's own file
    } cases[] = {
        {"a link, before the decision", true, true},
        {"a link, after the decision", false, true},
        {"the other user's file, after the decision", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
        ASSERT_EQ(mkdir(dir.File("home").c_str(), 0700), 0);
        const std::string rc = dir.Write("home/rc", "RC\n");
        ASSERT_EQ(link(rc.c_str(), dir.File("home/rc.2").c_str()), 0);
        const std::string notes = dir.Write("notes.txt", "mine\n");
        ASSERT_EQ(link(notes.c_str(), dir.File("notes.2").c_str()), 0);
        const std::string swap = dir.File("swap");
        if (c.link) {
            ASSERT_TRUE(AsOtherUser([&] { return symlink(rc.c_str(), swap.c_str()); }));
        } else {
            ASSERT_TRUE(PlantAsOtherUser(swap, "THEIRS\n"));
        }
        bool exchanged = false;
        const auto exchange = [&] {
            if (!exchanged)
                exchanged = AsOtherUser([&] { return renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, notes.c_str(), RENAME_EXCHANGE); });
        };
        if (c.beforeDecision) {
            TAtomicFile::SetStepHookForTest([&](const char* call) {
                if (std::string(call) == "fsync")
                    exchange();
            });
        } else {
            TAtomicFile::SetFailHookForTest([&](const char* call) {
                if (std::string(call) == "open")
                    exchange();
                return 0;
            });
        }
        std::string message;
        try {
            Replace(notes, "the user's new text\n");
        } catch (const EFileError& e) {
            message = e.what();
        }
        TAtomicFile::SetStepHookForTest(nullptr);
        TAtomicFile::SetFailHookForTest(nullptr);
        ASSERT_TRUE(exchanged);
        EXPECT_NE(message.find("ersetzt"), std::string::npos) << message;
        EXPECT_EQ(TempDir::Read(rc), "RC\n");
        EXPECT_EQ(TempDir::Read(dir.File("notes.2")), "mine\n");
        if (!c.link) {
            EXPECT_EQ(TempDir::Read(notes), "THEIRS\n");
        }
        EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"home", "notes.txt", "notes.2", "swap"}));
    }
}

// A copy that an earlier, killed write left is never replaced: the next one takes the next
// number. Putting one back writes into the file itself (the links stay) and removes that copy.
TEST(AtomicFile, KeptCopiesAreNumberedListedAndPutBack)
{
    const TKeptCopyRecord record;
    TempDir dir;
    const std::string h1 = dir.Write("h1.txt", "older");
    ASSERT_EQ(link(h1.c_str(), dir.File("h2.txt").c_str()), 0);
    EXPECT_TRUE(TAtomicFile::KeptCopiesOf(h1).empty());
    EXPECT_EQ(LeaveKeptCopy(h1), dir.File("h1.txt.tessivo-alt"));
    dir.Write("h1.txt", "current");
    // Names that only look alike are no copies.
    dir.Write("h1.txt.tessivo-alt-0", "x");
    dir.Write("h1.txt.tessivo-alt-x", "x");
    dir.Write("h1.txt.tessivo-alt.txt", "x");
    std::string second;
    TAtomicFile::SetInPlaceHookForTest([&] {
        second = TempDir::Read(dir.File("h1.txt.tessivo-alt-2"));
        return 0;
    });
    Replace(h1, "newer");
    TAtomicFile::SetInPlaceHookForTest(nullptr);
    EXPECT_EQ(second, "current");
    EXPECT_EQ(TempDir::Read(dir.File("h1.txt.tessivo-alt")), "older");
    EXPECT_FALSE(TempDir::Entries(dir.Path()).count("h1.txt.tessivo-alt-2"));

    EXPECT_EQ(LeaveKeptCopy(h1), dir.File("h1.txt.tessivo-alt-2"));
    // Oldest first; the copies are named after the name the file was saved under.
    EXPECT_TRUE(TAtomicFile::KeptCopiesOf(dir.File("h2.txt")).empty());
    EXPECT_EQ(TAtomicFile::KeptCopiesOf(h1),
              (std::vector<std::string>{dir.File("h1.txt.tessivo-alt"), dir.File("h1.txt.tessivo-alt-2")}));

    struct stat before;
    ASSERT_EQ(stat(h1.c_str(), &before), 0);
    TAtomicFile::RestoreKeptCopy(h1, dir.File("h1.txt.tessivo-alt"));
    EXPECT_EQ(TempDir::Read(dir.File("h2.txt")), "older");
    struct stat after;
    ASSERT_EQ(stat(h1.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(TAtomicFile::KeptCopiesOf(h1), std::vector<std::string>{dir.File("h1.txt.tessivo-alt-2")});
    EXPECT_EQ(TempDir::Entries(dir.Path()),
              (std::set<std::string>{"h1.txt", "h2.txt", "h1.txt.tessivo-alt-0", "h1.txt.tessivo-alt-x",
                                     "h1.txt.tessivo-alt.txt", "h1.txt.tessivo-alt-2"}));
}

// Only a copy the writer noted when it left it, and that this user's writer could have made, is
// offered: the user's own regular file, with no further name but the hidden one a kill leaves,
// that nobody else may write, under the name and with the identity noted. Any other is passed
// over with its reason, and cannot be put back by its name either.
TEST(AtomicFile, KeptCopiesTheUserCouldNotHaveMadeAreNotOffered)
{
    const TKeptCopyRecord record;
    const struct {
        const char* what;
        std::function<void(const TempDir& dir, const std::string& copy)> plant;
        const char* reason; // null: offered
    } cases[] = {
        {"the user's own", [](const TempDir&, const std::string&) {}, nullptr},
        {"a link to another file of the user's",
         [](const TempDir& dir, const std::string& copy) {
             ::unlink(copy.c_str());
             ASSERT_EQ(symlink(dir.Write("mine.txt", "mine").c_str(), copy.c_str()), 0);
         },
         "symbolischer Verweis"},
        {"a further name of another file",
         [](const TempDir& dir, const std::string& copy) {
             ::unlink(copy.c_str());
             ASSERT_EQ(link(dir.Write("mine.txt", "mine").c_str(), copy.c_str()), 0);
         },
         "weitere Namen"},
        {"the group may write it", [](const TempDir&, const std::string& copy) { ASSERT_EQ(chmod(copy.c_str(), 0620), 0); },
         "andere Benutzer dürfen sie ändern"},
        {"anyone may write it", [](const TempDir&, const std::string& copy) { ASSERT_EQ(chmod(copy.c_str(), 0602), 0); },
         "andere Benutzer dürfen sie ändern"},
        {"a pipe",
         [](const TempDir&, const std::string& copy) {
             ::unlink(copy.c_str());
             ASSERT_EQ(mkfifo(copy.c_str(), 0600), 0);
         },
         "keine reguläre Datei"},
        {"another file of the user's, alike in all but the note",
         [](const TempDir& dir, const std::string& copy) {
             const std::string mine = dir.Write("mine.txt", "mine");
             ASSERT_EQ(chmod(mine.c_str(), 0600), 0);
             ASSERT_EQ(rename(mine.c_str(), copy.c_str()), 0);
         },
         "nicht als Kopie vermerkt"},
        {"the copy changed since it was made",
         [](const TempDir& dir, const std::string&) { dir.Write("notes.txt.tessivo-alt", "changed"); },
         "nicht als Kopie vermerkt"},
        // A kill between naming the copy and removing its hidden name leaves both: still ours.
        {"also under the hidden name a kill left",
         [](const TempDir& dir, const std::string& copy) {
             ASSERT_EQ(link(copy.c_str(), dir.File(".notes.txt.tessivo-Ab12cd").c_str()), 0);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string notes = dir.Write("notes.txt", "current");
        ASSERT_EQ(link(notes.c_str(), dir.File("notes.2").c_str()), 0);
        const std::string copy = LeaveKeptCopy(notes);
        ASSERT_EQ(copy, dir.File("notes.txt.tessivo-alt"));
        c.plant(dir, copy);
        TKeptCopies found = TAtomicFile::OpenKeptCopies(notes);
        if (!c.reason) {
            ASSERT_EQ(found.offered.size(), 1u);
            EXPECT_EQ(found.offered[0].Name(), copy);
            EXPECT_TRUE(found.passedOver.empty());
            continue;
        }
        EXPECT_TRUE(found.offered.empty());
        EXPECT_TRUE(TAtomicFile::KeptCopiesOf(notes).empty());
        ASSERT_EQ(found.passedOver.size(), 1u);
        EXPECT_EQ(found.passedOver[0].name, copy);
        EXPECT_NE(found.passedOver[0].reason.find(c.reason), std::string::npos) << found.passedOver[0].reason;
        EXPECT_THROW(TAtomicFile::RestoreKeptCopy(notes, copy), EFileError);
        EXPECT_EQ(TempDir::Read(notes), "current");
    }
}

// In a folder both may write, what another user puts at the copy names of the user's file is
// never offered, however it is numbered and dated: neither files of their own nor files of the
// user's they renamed there (another file, or the copy kept for another file).
TEST(AtomicFile, AnotherUsersKeptCopiesAreNotOffered)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "planting a file as another user needs root";
    const TKeptCopyRecord record;
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string notes = dir.Write("notes.txt", "current");
    ASSERT_EQ(link(notes.c_str(), dir.File("notes.2").c_str()), 0);
    ASSERT_TRUE(PlantAsOtherUser(dir.File("notes.txt.tessivo-alt"), "EVIL"));
    ASSERT_TRUE(PlantAsOtherUser(dir.File("notes.txt.tessivo-alt-2"), "EVIL", time(nullptr) + 365 * 86400));
    const std::string mine = LeaveKeptCopy(notes);
    EXPECT_EQ(mine, dir.File("notes.txt.tessivo-alt-3"));
    const std::string diary = dir.Write("diary.txt", "the user's diary");
    ASSERT_EQ(chmod(diary.c_str(), 0600), 0);
    const std::string other = dir.Write("other.txt", "other");
    ASSERT_EQ(link(other.c_str(), dir.File("other.2").c_str()), 0);
    const std::string othersCopy = LeaveKeptCopy(other);
    const struct {
        std::string from, to;
    } renames[] = {{diary, dir.File("notes.txt.tessivo-alt-4")}, {othersCopy, dir.File("notes.txt.tessivo-alt-5")}};
    for (const auto& r : renames)
        ASSERT_TRUE(AsOtherUser([&] { return rename(r.from.c_str(), r.to.c_str()); }));
    TKeptCopies found = TAtomicFile::OpenKeptCopies(notes);
    ASSERT_EQ(found.offered.size(), 1u);
    EXPECT_EQ(found.offered[0].Name(), mine);
    ASSERT_EQ(found.passedOver.size(), 4u);
    std::map<std::string, std::string> reasons;
    for (const TPassedOverCopy& p : found.passedOver)
        reasons[p.name] = p.reason;
    const std::string foreign = "gehört einem anderen Benutzer", unnoted = "nicht als Kopie vermerkt";
    for (const auto& [name, reason] : std::map<std::string, std::string>{{dir.File("notes.txt.tessivo-alt"), foreign},
                                                                         {dir.File("notes.txt.tessivo-alt-2"), foreign},
                                                                         {dir.File("notes.txt.tessivo-alt-4"), unnoted},
                                                                         {dir.File("notes.txt.tessivo-alt-5"), unnoted}}) {
        EXPECT_NE(reasons[name].find(reason), std::string::npos) << name << ": " << reasons[name];
        EXPECT_THROW(TAtomicFile::RestoreKeptCopy(notes, name), EFileError);
    }
    EXPECT_EQ(TempDir::Read(notes), "current");
}

// A copy dated anew since it was made is no longer the copy noted, so a date set ahead never
// makes it the newest: it is not offered at all.
TEST(AtomicFile, AKeptCopyDatedInTheFutureIsNotTheNewest)
{
    const TKeptCopyRecord record;
    TempDir dir;
    const std::string notes = dir.Write("notes.txt", "current");
    ASSERT_EQ(link(notes.c_str(), dir.File("notes.2").c_str()), 0);
    const std::string ahead = LeaveKeptCopy(notes);
    const std::string later = LeaveKeptCopy(notes);
    EXPECT_EQ(TAtomicFile::KeptCopiesOf(notes), (std::vector<std::string>{ahead, later}));
    timespec future[2] = {{time(nullptr) + 365 * 86400, 0}, {time(nullptr) + 365 * 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ahead.c_str(), future, 0), 0);
    EXPECT_EQ(TAtomicFile::KeptCopiesOf(notes), (std::vector<std::string>{later}));
}

// The text put back is the one read from the checked descriptor: a file put at the copy's name
// after the check neither goes into the user's file nor is removed.
TEST(AtomicFile, AKeptCopyIsPutBackFromWhatWasChecked)
{
    const TKeptCopyRecord record;
    TempDir dir;
    const std::string notes = dir.Write("notes.txt", "checked");
    ASSERT_EQ(link(notes.c_str(), dir.File("notes.2").c_str()), 0);
    const std::string copy = LeaveKeptCopy(notes);
    dir.Write("notes.txt", "current");
    TKeptCopies found = TAtomicFile::OpenKeptCopies(notes);
    ASSERT_EQ(found.offered.size(), 1u);
    ASSERT_EQ(rename(dir.Write("swap", "swapped in").c_str(), copy.c_str()), 0);
    TAtomicFile::RestoreKeptCopy(notes, found.offered[0]);
    EXPECT_EQ(TempDir::Read(notes), "checked");
    EXPECT_EQ(TempDir::Read(copy), "swapped in");
}

// The file of a save in place killed half-way is told from one that another program wrote in place
// since (its inode kept): torn, it holds the new text's bytes up to where the write was cut and the
// old text's after it, or where the copy was being put back, the old text's before that. Anything
// else was written since. A note without chunk sums tells only the old text whole. Both with
// chunks of a page (a small file) and larger ones (the write cut inside a chunk).
TEST(AtomicFile, ASaveCutShortIsToldFromAFileWrittenInPlaceSince)
{
    const TKeptCopyRecord record;
    // The writes whose calls are counted from the first byte of the new text on.
    const auto killedAtWrite = [](int n) {
        return [n, writes = 0](const char* call) mutable { return std::string(call) == "write" && ++writes == n; };
    };
    const struct {
        const char* what;
        int oldLines, newLines;
        int cutAtWrite;
    } sizes[] = {{"pages", 6000, 5000, 3}, {"larger chunks", 55000, 60000, 20}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.what);
        TempDir dir;
        const std::string oldText = SampleText(size.oldLines, "old"), newText = SampleText(size.newLines, "new");
        const std::string notes = dir.Write("notes.txt", oldText);
        ASSERT_EQ(link(notes.c_str(), dir.File("notes.2").c_str()), 0);
        ASSERT_TRUE(KillInPlaceSave(
            notes, [&] { Replace(notes, newText); }, killedAtWrite(size.cutAtWrite)));
        const std::string torn = TempDir::Read(notes);
        const std::size_t cut = static_cast<std::size_t>(size.cutAtWrite - 1) << 16;
        ASSERT_EQ(torn, newText.substr(0, cut) + oldText.substr(cut));
        const std::string copy = TAtomicFile::KeptCopyName(notes);
        const struct {
            const char* what;
            std::function<void()> since;
            TKeptCopySave told;
        } cases[] = {
            {"as the kill left it", [] {}, TKeptCopySave::Interrupted},
            {"other text of the same size", [&] { ASSERT_TRUE(WriteInPlace(notes, SampleText(size.oldLines, "oth"), 0, true)); },
             TKeptCopySave::ChangedSince},
            {"other text of another size", [&] { ASSERT_TRUE(WriteInPlace(notes, "other\n", 0, true)); },
             TKeptCopySave::ChangedSince},
            {"text that starts like the new one",
             [&] {
                 const std::string start = newText.substr(0, cut + 70000);
                 ASSERT_TRUE(WriteInPlace(notes, start + std::string(oldText.size() - start.size(), 'x'), 0, true));
             },
             TKeptCopySave::ChangedSince},
            {"a few bytes over the new part", [&] { ASSERT_TRUE(WriteInPlace(notes, "EDIT", 100)); }, TKeptCopySave::ChangedSince},
            {"a few bytes over the old part",
             [&] { ASSERT_TRUE(WriteInPlace(notes, "EDIT", static_cast<off_t>(oldText.size() - 100))); },
             TKeptCopySave::ChangedSince},
            {"the old text whole again", [&] { ASSERT_TRUE(WriteInPlace(notes, oldText, 0, true)); }, TKeptCopySave::Interrupted},
            {"cut short again while the copy was put back",
             [&] {
                 // Killed once the old text is back as far as back.
                 const std::size_t back = static_cast<std::size_t>(size.cutAtWrite / 2) << 16;
                 const std::string oldStart = oldText.substr(0, back);
                 ASSERT_TRUE(RunForked([&](std::string&) {
                                 TAtomicFile::SetStepHookForTest([&](const char* call) {
                                     if (std::string(call) == "write" && TempDir::Read(notes).compare(0, back, oldStart) == 0)
                                         raise(SIGKILL);
                                 });
                                 TAtomicFile::RestoreKeptCopy(notes, copy);
                                 return 0;
                             })
                                 .Killed(SIGKILL));
                 ASSERT_EQ(TempDir::Read(notes), oldStart + torn.substr(back));
             },
             TKeptCopySave::Interrupted},
            {"noted without chunk sums, torn", ForgetChunkSums, TKeptCopySave::Unverified},
            {"noted without chunk sums, the old text whole",
             [&] { ASSERT_TRUE(WriteInPlace(notes, oldText, 0, true)); }, TKeptCopySave::Interrupted},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(WriteInPlace(notes, torn, 0, true));
            c.since();
            TKeptCopies found = TAtomicFile::OpenKeptCopies(notes);
            ASSERT_EQ(found.offered.size(), 1u);
            EXPECT_EQ(found.offered[0].Save(), c.told);
        }
        TAtomicFile::RestoreKeptCopy(notes, copy);
        EXPECT_EQ(TempDir::Read(dir.File("notes.2")), oldText);
    }
}

// What a killed save left beside the file goes at its next save: hidden temporaries and a plug-in's
// scratch folder. A save still running (its temporary locked), another user's kind of file, and
// names that only look alike stay.
TEST(AtomicFile, TheNextSaveRemovesWhatAKilledOneLeft)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "old");
    dir.Write(".doc.txt.tessivo-Ab12Cd", "left by a kill");
    ASSERT_EQ(mkdir(dir.File(".doc.txt.tessivo-Zz99Yy").c_str(), 0700), 0);
    dir.Write(".doc.txt.tessivo-Zz99Yy/doc.txt", "a plug-in's half");
    dir.Write(".doc.txt.backup", "the user's");
    dir.Write(".doc.txt.tessivo-toolong", "the user's");
    dir.Write(".other.txt.tessivo-Ab12Cd", "another file's");
    const std::string running = dir.Write(".doc.txt.tessivo-Run123", "being written");
    const int lock = open(running.c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    ASSERT_EQ(mkfifo(dir.File(".doc.txt.tessivo-Fifo12").c_str(), 0600), 0);
    Replace(f, "new");
    close(lock);
    EXPECT_EQ(TempDir::Read(f), "new");
    EXPECT_EQ(TempDir::Entries(dir.Path()),
              (std::set<std::string>{"doc.txt", ".doc.txt.backup", ".doc.txt.tessivo-toolong", ".other.txt.tessivo-Ab12Cd",
                                     ".doc.txt.tessivo-Run123", ".doc.txt.tessivo-Fifo12"}));
}

// Run as a user without write permission there: as "nobody" where the tests run privileged.
TEST(AtomicFile, AFolderThatCannotBeWrittenIsNamed)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("locked").c_str(), 0755), 0);
    const std::string f = dir.Write("locked/doc.txt", "old");
    ASSERT_EQ(chmod(f.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.File("locked").c_str(), 0555), 0);
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (geteuid() == 0 && !nobody)
        GTEST_SKIP() << "no unprivileged user";
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string message = "no error";
        if (nobody && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            message = "setuid";
        else
            try {
                Replace(f, "new");
            } catch (const EFileError& e) {
                message = e.what();
            }
        _exit(::write(pipeFd[1], message.data(), message.size()) < 0);
    }
    close(pipeFd[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<std::size_t>(n));
    close(pipeFd[0]);
    waitpid(child, nullptr, 0);
    chmod(dir.File("locked").c_str(), 0755);
    EXPECT_EQ(message, "In den Ordner \"" + dir.File("locked") + "\" kann nicht geschrieben werden: " +
                           SystemErrorText(EACCES));
    EXPECT_EQ(TempDir::Read(f), "old");
}

// A plug-in writes into a scratch folder beside the file; it goes with what is in it.
TEST(AtomicFile, AScratchFolderGoesWithItsContent)
{
    TempDir dir;
    const std::string f = dir.Write("a.hl", "old");
    std::string inside;
    {
        TScratchFolder scratch(f);
        inside = scratch.File();
        EXPECT_EQ(inside.substr(inside.rfind('/')), "/a.hl");
        std::ofstream(inside) << "written";
        std::ofstream(inside + ".tmp") << "the plug-in's own";
        EXPECT_EQ(TempDir::Entries(dir.Path()).size(), 2u);
    }
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"a.hl"});
}

TEST(AtomicFile, ExtendedAttributesStay)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "old");
    if (setxattr(f.c_str(), "user.tessivo", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    Replace(f, "new");
    char value[16] = {};
    ASSERT_EQ(getxattr(f.c_str(), "user.tessivo", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "kept");
}

// A write into a file with hard links that the file system stops half-way (here the file-size
// limit, as a full disk would): the file gets its old content back, whole.
TEST(AtomicFile, AnInPlaceWriteStoppedHalfWayPutsTheOldContentBack)
{
    TempDir dir;
    const std::string old(4096, 'o');
    const std::string h1 = dir.Write("h1.txt", old);
    ASSERT_EQ(link(h1.c_str(), dir.File("h2.txt").c_str()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        IgnoreWriteSignals();
        int code = 1;
        try {
            TAtomicFile f(h1);
            f.Write(std::string(100000, 'n'));
            rlimit limit{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &limit);
            f.Commit();
        } catch (const EFileError& e) {
            code = std::string(e.what()).find("wiederhergestellt") != std::string::npos ? 0 : 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDir::Read(dir.File("h2.txt")), old);
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"h1.txt", "h2.txt"}));
}

// A name replaced as such: whatever lies there (a link, a further hard link) goes with the rename
// and what it named is untouched; the new file has the mode and times it was given.
TEST(AtomicFile, AReplacedNameIsNeverWrittenThrough)
{
    const struct {
        const char* what;
        std::function<void(const TempDir& dir)> plant;
    } cases[] = {
        {"a link to another file", [](const TempDir& d) { symlink(d.File("other.txt").c_str(), d.File("name").c_str()); }},
        {"a dangling link", [](const TempDir& d) { symlink(d.File("made.txt").c_str(), d.File("name").c_str()); }},
        {"a hard link of another file", [](const TempDir& d) { link(d.File("other.txt").c_str(), d.File("name").c_str()); }},
        {"an older file", [](const TempDir& d) { d.Write("name", "older"); }},
        {"nothing", [](const TempDir&) {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("other.txt", "other");
        c.plant(dir);
        std::set<std::string> entries = TempDir::Entries(dir.Path());
        entries.insert("name");
        const timespec made{1000000000, 0};
        TAtomicFile f(dir.File("name"), TAtomicName::ReplaceName);
        f.SetMode(0640);
        f.SetTimes(made, made);
        f.Write("new");
        f.Commit();
        struct stat st;
        ASSERT_EQ(lstat(dir.File("name").c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << c.what;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
        EXPECT_EQ(st.st_mtim.tv_sec, made.tv_sec) << c.what;
        EXPECT_EQ(TempDir::Read(dir.File("name")), "new") << c.what;
        EXPECT_EQ(TempDir::Read(dir.File("other.txt")), "other") << c.what;
        EXPECT_EQ(TempDir::Entries(dir.Path()), entries) << c.what;
    }
}

// A link followed by hand passes by the kernel's protected_symlinks: a link that another user owns
// is followed only in a folder that no one but the user (and root) may change, sticky or not.
TEST(AtomicFile, ALinkOfAnotherUserIsFollowedOnlyWhereNoOneElseMayChangeItsFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links of another user need root";
    const uid_t self = geteuid(), other = 65534, third = 65533;
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        gid_t folderGroup;
        bool chained; // an own link in a private folder that leads to the planted one
        bool followed;
    } cases[] = {
        {"another user's link, world may write", 01777, self, other, self, false, false},
        {"another user's link, the group may write", 01770, self, other, 65534, false, false},
        {"the folder owner's link", 01777, other, other, other, false, false},
        {"a third user's link in the folder of another", 01777, other, third, other, false, false},
        {"own link", 01777, other, self, other, false, true},
        {"no sticky bit", 00777, self, other, self, false, false},
        {"another user's folder that only they may write", 00755, other, other, other, false, false},
        {"only the user may write", 01755, self, other, self, false, true},
        {"reached through an own link", 01777, self, other, self, true, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ASSERT_EQ(mkdir(dir.File("home").c_str(), 0700), 0);
        const std::string victim = dir.Write("home/doc.txt", "old");
        const std::string shared = dir.File("shared");
        ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
        const std::string planted = shared + "/report.txt";
        ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
        ASSERT_EQ(lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        std::string name = planted;
        if (c.chained) {
            name = dir.File("own-link");
            ASSERT_EQ(symlink(planted.c_str(), name.c_str()), 0);
        }
        std::string message;
        try {
            Replace(name, "new");
        } catch (const EFileError& e) {
            message = e.what();
        }
        EXPECT_EQ(TempDir::Read(victim), c.followed ? "new" : "old") << c.what;
        if (c.followed) {
            EXPECT_EQ(message, "") << c.what;
        } else {
            EXPECT_EQ(message, "Die symbolische Verknüpfung \"" + planted + "\" zeigt auf \"" + victim +
                                   "\" und gehört einem anderen Benutzer in einem Ordner, in den auch andere "
                                   "schreiben dürfen. Ihr wird zum Schreiben nicht gefolgt.")
                << c.what;
            EXPECT_EQ(TempDir::Entries(shared), std::set<std::string>{"report.txt"}) << c.what;
            EXPECT_THROW(TAtomicFile::CheckLinks(name), EFileError) << c.what;
        }
        chmod(shared.c_str(), 0700);
    }
}

// The same rule for a link as a folder of the path: the other user's "share/work", leading to a
// folder of theirs that anyone may write, does not take the user's "share/work/todo.txt" there;
// the user's own link as a folder is followed, and a folder of the user's is walked as it is.
TEST(AtomicFile, ALinkOfAnotherUserAsAFolderOfThePathIsNotFollowed)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "a link of another user needs root";
    const uid_t other = 65534;
    const struct {
        const char* what;
        mode_t shareMode;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"world may write the share", 00777, other, false},
        {"sticky share", 01777, other, false},
        {"the group may write the share", 00770, other, false},
        {"the user's own link", 00777, geteuid(), true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string share = dir.File("share");
        const std::string theirs = dir.File("theirs");
        ASSERT_EQ(mkdir(share.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
        ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
        ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
        const std::string work = share + "/work";
        ASSERT_EQ(symlink(theirs.c_str(), work.c_str()), 0);
        ASSERT_EQ(lchown(work.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown(share.c_str(), geteuid(), 65534), 0);
        ASSERT_EQ(chmod(share.c_str(), c.shareMode), 0);
        const std::string todo = work + "/todo.txt";
        std::string message;
        try {
            Replace(todo, "my plans");
        } catch (const EFileError& e) {
            message = e.what();
        }
        if (c.followed) {
            EXPECT_EQ(message, "") << c.what;
            EXPECT_EQ(TempDir::Read(theirs + "/todo.txt"), "my plans") << c.what;
            continue;
        }
        EXPECT_NE(message.find("\"" + work + "\" zeigt auf \"" + theirs + "\""), std::string::npos)
            << c.what << ": " << message;
        EXPECT_TRUE(TempDir::Entries(theirs).empty()) << c.what;
        EXPECT_THROW(TAtomicFile::CheckLinks(todo), EFileError) << c.what;
        EXPECT_THROW(TAtomicFile::CheckLinks(todo, TAtomicName::ReplaceName), EFileError) << c.what;
    }
}

// The folders are walked by descriptor: a folder of the path that is moved away and replaced by
// a link while the file is written takes nothing; the file lands in the folder that was walked.
TEST(AtomicFile, AFolderSwappedForALinkDuringTheWriteTakesNothing)
{
    for (const bool named : {false, true}) {
        TempDir dir;
        ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0700), 0);
        dir.Write("sub/f.txt", "old");
        TAtomicFile::ForceNamedTemporariesForTest(named);
        {
            TAtomicFile f(dir.File("sub/f.txt"));
            f.Write("new");
            ASSERT_EQ(rename(dir.File("sub").c_str(), dir.File("moved").c_str()), 0);
            ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), dir.File("sub").c_str()), 0);
            f.Commit();
        }
        TAtomicFile::ForceNamedTemporariesForTest(false);
        EXPECT_EQ(TempDir::Read(dir.File("moved/f.txt")), "new") << named;
        EXPECT_EQ(TempDir::Entries(dir.File("moved")), std::set<std::string>{"f.txt"}) << named;
        EXPECT_TRUE(TempDir::Entries(dir.File("elsewhere")).empty()) << named;
    }
}

// A write held to the file that was read: the name swapped for a link, or for a new file as
// another program saves by rename, before the write or while it runs, fails it with nothing
// written or replaced; unchanged, the file is written (in place when it has further names) and
// the new identity told. Replacing the name writes the name, never what a link there names.
TEST(AtomicFile, AWriteHeldToTheFileReadWritesOnlyIntoIt)
{
    enum TWhen { before, during };
    const struct {
        const char* what;
        std::function<void(const TempDir&)> swap;
    } swaps[] = {
        {"a link to the user's file",
         [](const TempDir& d) {
             rename(d.File("shared.txt").c_str(), d.File(".o").c_str());
             symlink(d.File("bashrc").c_str(), d.File("shared.txt").c_str());
         }},
        {"a new file by rename",
         [](const TempDir& d) {
             d.Write("fresh", "theirs");
             rename(d.File("fresh").c_str(), d.File("shared.txt").c_str());
         }},
    };
    for (const auto& s : swaps)
        for (const TWhen when : {before, during}) {
            TempDir dir;
            const std::string name = dir.Write("shared.txt", "read");
            const std::string bashrc = dir.Write("bashrc", "my shell");
            const TFileIdentity read = TAtomicFile::IdentityOf(name);
            TExpectedFile expected(name, read);
            if (when == before)
                s.swap(dir);
            const std::set<std::string> after = when == before ? TempDir::Entries(dir.Path()) : std::set<std::string>{};
            EXPECT_THROW(
                {
                    TAtomicFile f(name);
                    f.Write("mine");
                    if (when == during)
                        s.swap(dir);
                    f.Commit();
                },
                EFileReplaced)
                << s.what << " " << when;
            EXPECT_EQ(TempDir::Read(bashrc), "my shell") << s.what << " " << when;
            EXPECT_NE(TempDir::Read(name), "mine") << s.what << " " << when;
            if (when == before) {
                EXPECT_EQ(TempDir::Entries(dir.Path()), after) << s.what;
            }
        }

    TempDir dir;
    const std::string name = dir.Write("shared.txt", "read");
    ASSERT_EQ(link(name.c_str(), dir.File("second").c_str()), 0);
    {
        TExpectedFile expected(name, TAtomicFile::IdentityOf(name));
        Replace(name, "mine");
        EXPECT_EQ(TempDir::Read(dir.File("second")), "mine");
        EXPECT_TRUE(expected.Written().SameAs(TAtomicFile::IdentityOf(name)));
    }
    const std::string bashrc = dir.Write("bashrc", "my shell");
    ASSERT_EQ(unlink(name.c_str()), 0);
    ASSERT_EQ(symlink(bashrc.c_str(), name.c_str()), 0);
    {
        TExpectedFile expected(name, TAtomicFile::IdentityOf(name), TAtomicName::ReplaceName);
        Replace(name, "mine again");
        EXPECT_FALSE(expected.Written().link);
    }
    EXPECT_EQ(TempDir::Read(bashrc), "my shell");
    EXPECT_EQ(TempDir::Read(name), "mine again");
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The step hook is called before each call that changes the disk and only then, so that a kill
// test can stop the writer there: on the failure path too, where the copy of the old content
// cannot be named (every number taken) and its hidden name goes again.
TEST(AtomicFile, EveryChangeOfTheDiskHasItsStepAndNothingElse)
{
    TempDir dir;
    const std::string h1 = dir.Write("h1.txt", "old");
    ASSERT_EQ(link(h1.c_str(), dir.File("h2.txt").c_str()), 0);
    dir.Write("h1.txt.tessivo-alt", "taken");
    for (int n = 2; n <= 100; ++n)
        dir.Write("h1.txt.tessivo-alt-" + std::to_string(n), "taken");
    const std::set<std::string> before = TempDir::Entries(dir.Path());
    std::vector<std::string> calls;
    TAtomicFile::ForceNamedTemporariesForTest(true);
    TAtomicFile::SetStepHookForTest([&](const char* call) { calls.emplace_back(call); });
    EXPECT_THROW(Replace(h1, "new"), EFileError);
    TAtomicFile::SetStepHookForTest(nullptr);
    TAtomicFile::ForceNamedTemporariesForTest(false);
    EXPECT_EQ(TempDir::Read(h1), "old");
    EXPECT_EQ(TempDir::Entries(dir.Path()), before);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), 0);
    // The writer's own temporary and the copy's: each name made goes with a step of its own.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "unlink"), 2);
}

// A temporary or scratch folder that cannot be locked is not used: unlocked, a cleanup by another
// save of the file would take it away while it is written. The write fails and leaves nothing.
TEST(AtomicFile, WhatCannotBeLockedIsNotWritten)
{
    const struct {
        const char* what;
        bool named;
        bool linked;
        // Which lock fails, from 1.
        int failing;
        bool scratch;
    } cases[] = {
        {"the save's unnamed temporary", false, false, 1, false},
        {"the save's named temporary", true, false, 1, false},
        {"the temporary of the copy of the old content", true, true, 2, false},
        {"a scratch folder", false, false, 1, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string f = dir.Write("doc.txt", "old");
        ASSERT_TRUE(!c.linked || link(f.c_str(), dir.File("doc2.txt").c_str()) == 0) << c.what;
        const std::set<std::string> before = TempDir::Entries(dir.Path());
        int locks = 0;
        TAtomicFile::ForceNamedTemporariesForTest(c.named);
        TAtomicFile::SetFailHookForTest([&](const char* call) {
            return std::string(call) == "lock" && ++locks == c.failing ? ENOLCK : 0;
        });
        EXPECT_EQ(FailureOf([&] {
                      if (c.scratch)
                          TScratchFolder scratch(f);
                      else
                          Replace(f, "new");
                  }),
                  ENOLCK)
            << c.what << ": used unlocked";
        TAtomicFile::SetFailHookForTest(nullptr);
        TAtomicFile::ForceNamedTemporariesForTest(false);
        EXPECT_EQ(TempDir::Read(f), "old") << c.what;
        EXPECT_EQ(TempDir::Entries(dir.Path()), before) << c.what;
    }
}

// A folder whose names cannot be put on disk fails the save: after the rename a crash could bring
// the old file back, and before an in-place write the copy of the old content could go with it,
// so the write stops before the file is touched and takes its copy away again.
TEST(AtomicFile, AFolderThatCannotBeSyncedFailsTheWrite)
{
    const struct {
        const char* what;
        bool linked;
        const char* left;
    } cases[] = {
        {"replaced by a rename", false, "new"},
        {"written in place", true, "old"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string f = dir.Write("doc.txt", "old");
        ASSERT_TRUE(!c.linked || link(f.c_str(), dir.File("doc2.txt").c_str()) == 0) << c.what;
        const std::set<std::string> before = TempDir::Entries(dir.Path());
        TAtomicFile::SetFailHookForTest([](const char* call) { return std::string(call) == "syncfolder" ? EIO : 0; });
        EXPECT_EQ(FailureOf([&] { Replace(f, "new"); }), EIO) << c.what << ": the failure was not reported";
        TAtomicFile::SetFailHookForTest(nullptr);
        EXPECT_EQ(TempDir::Read(f), c.left) << c.what;
        EXPECT_EQ(TempDir::Entries(dir.Path()), before) << c.what;
    }
}

// A file of another user's, saved by a user who may write its folder: only a privileged process
// can keep its owner, so the file becomes the user's, the user is told, and its set-id bits do
// not go with it (they would lend the user's rights to whoever runs it).
TEST(AtomicFile, AnOwnerThatCannotBeKeptIsToldAndLendsNoRights)
{
    // getpwnam answers in one buffer: each user is read off before the next is looked up.
    const passwd* alice = getpwnam("alice");
    const uid_t aliceUid = alice ? alice->pw_uid : 0;
    const gid_t aliceGid = alice ? alice->pw_gid : 0;
    const passwd* bob = getpwnam("bob");
    if (geteuid() != 0 || !alice || !bob)
        GTEST_SKIP() << "saving another user's file needs root and the users alice and bob";
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string f = dir.Write("tool.sh", "old");
    ASSERT_EQ(chown(f.c_str(), bob->pw_uid, bob->pw_gid), 0);
    ASSERT_EQ(chmod(f.c_str(), 06775), 0);
    const TForkedRun run = RunForked([&](std::string& notices) {
        if (setgroups(0, nullptr) != 0 || setgid(aliceGid) != 0 || setuid(aliceUid) != 0)
            return 3;
        TAtomicFile::SetNoticeListener([&](const std::string& notice) { notices += notice + "\n"; });
        return FailureOf([&] { Replace(f, "new"); });
    });
    ASSERT_TRUE(run.ExitedWith(0)) << run.status;
    EXPECT_EQ(TempDir::Read(f), "new");
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, aliceUid);
    EXPECT_EQ(st.st_mode & 07777, 0775u);
    EXPECT_EQ(run.told, "Besitzer und Gruppe von \"" + f +
                           "\" (bob:bob) konnten nicht beibehalten werden: die gespeicherte Datei gehört alice:alice.\n");
}

// A copy to a new name takes the name whole and at once, and never from a file or link that
// appeared there while it was written.
TEST(AtomicFile, ANewNameIsTakenOnlyWhileItIsFree)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        TAtomicFile::ForceNamedTemporariesForTest(named);
        TempDir dir;
        {
            TAtomicFile f(dir.File("new.txt"), TAtomicName::NewName);
            f.Write("whole");
            EXPECT_EQ(TempDir::Entries(dir.Path()).count("new.txt"), 0u);
            f.Commit();
        }
        EXPECT_EQ(TempDir::Read(dir.File("new.txt")), "whole");
        EXPECT_EQ(FailureOf([&] { TAtomicFile(dir.File("new.txt"), TAtomicName::NewName); }), EEXIST);
        for (const bool link : {false, true}) {
            const std::string late = dir.File(link ? "late-link.txt" : "late.txt");
            TAtomicFile f(late, TAtomicName::NewName);
            f.Write("mine");
            if (link) {
                ASSERT_EQ(symlink(dir.File("new.txt").c_str(), late.c_str()), 0);
            } else {
                dir.Write(late.substr(late.rfind('/') + 1), "theirs");
            }
            EXPECT_EQ(FailureOf([&] { f.Commit(); }), EEXIST);
        }
        TAtomicFile::ForceNamedTemporariesForTest(false);
        EXPECT_EQ(TempDir::Read(dir.File("late.txt")), "theirs");
        EXPECT_EQ(TempDir::Read(dir.File("new.txt")), "whole");
        EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"new.txt", "late.txt", "late-link.txt"}));
    }
}
