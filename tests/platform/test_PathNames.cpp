// The parts of a file name.
#include "platform/PathNames.h"
#include "platform/FileColumns.h"
#include <QDir>
#include <gtest/gtest.h>

TEST(PathNames, FolderBaseNameAndExtension)
{
    struct Case {
        const char* path;
        const char* folder; // to put before a name
        const char* name;   // to open
        const char* base;
        const char* extension;
    };
    // The folder keeps its slashes, so folder + base gives the path back; the name to open drops
    // them, except that the root stays "/" and no folder becomes ".". The extension runs from the
    // last dot of the base name, dot included: the dot in "a.d/README" does not count, and
    // ".profile" is all extension.
    const Case cases[] = {
        {"/home/user/doc.txt", "/home/user/", "/home/user", "doc.txt", ".txt"},
        {"/doc.txt", "/", "/", "doc.txt", ".txt"},
        {"/", "/", "/", "", ""},
        {"//doc.txt", "//", "/", "doc.txt", ".txt"},
        {"docs/doc.txt", "docs/", "docs", "doc.txt", ".txt"},
        {"docs//doc.txt", "docs//", "docs", "doc.txt", ".txt"},
        {"docs/sub/", "docs/sub/", "docs/sub", "", ""},
        {"doc.txt", "", ".", "doc.txt", ".txt"},
        {"", "", ".", "", ""},
        {"a.d/README", "a.d/", "a.d", "README", ""},
        {"a/archive.tar.gz", "a/", "a", "archive.tar.gz", ".gz"},
        {"a/.profile", "a/", "a", ".profile", ".profile"},
        {"a/name.", "a/", "a", "name.", "."},
        {"/a/\xff\xfe/b.\xe4", "/a/\xff\xfe/", "/a/\xff\xfe", "b.\xe4", ".\xe4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(FolderNameOf(c.path), c.name);
        EXPECT_EQ(BaseNameOf(c.path), c.base);
        EXPECT_EQ(ExtensionOf(c.path), c.extension);
        // Joining the two again shows that exactly the extension was cut: "a/archive.tar" + ".gz".
        EXPECT_EQ(WithoutExtension(c.path) + c.extension, c.path);
    }
}

TEST(PathNames, TheCallerSaysWhatABareNamesFolderIs)
{
    // The second argument takes the place of the "." given by default.
    EXPECT_EQ(FolderNameOf("doc.txt", ""), "");
    EXPECT_EQ(FolderNameOf("doc.txt", "/"), "/");
    // Only a bare name takes it.
    EXPECT_EQ(FolderNameOf("/doc.txt", ""), "/");
    EXPECT_EQ(FolderNameOf("a/doc.txt", "/"), "a");
}

// A name read from a file or a dialog may be relative to the current folder, or hold "." and "..".
TEST(PathNames, AnAbsoluteFolderCountsFromTheCurrentOne)
{
    // The expected folders are built from the current one, so the test holds wherever it is
    // started.
    const std::string current = QStringToFileName(QDir::currentPath());
    const std::string above = current == "/" ? "/" : FolderNameOf(current);
    EXPECT_EQ(AbsoluteFolderOf("/home/user/doc.txt"), "/home/user");
    EXPECT_EQ(AbsoluteFolderOf("/doc.txt"), "/");
    // "." drops out and "user/.." cancels, which leaves /home/doc.txt.
    EXPECT_EQ(AbsoluteFolderOf("/home/./user/../doc.txt"), "/home");
    EXPECT_EQ(AbsoluteFolderOf("doc.txt"), current);
    // At the root, plain joining would give "//sub".
    EXPECT_EQ(AbsoluteFolderOf("sub/doc.txt"), current == "/" ? "/sub" : current + "/sub");
    EXPECT_EQ(AbsoluteFolderOf("../doc.txt"), above);
}
