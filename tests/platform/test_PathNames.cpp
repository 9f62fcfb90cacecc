// The folder part of a file name, in both of its forms.
#include "platform/PathNames.h"
#include <gtest/gtest.h>

TEST(PathNames, FolderOfAndItsName)
{
    struct Case {
        const char* path;
        const char* folder; // to put before a name
        const char* name;   // to open
    };
    const Case cases[] = {
        {"/home/user/doc.txt", "/home/user/", "/home/user"},
        {"/doc.txt", "/", "/"},
        {"/", "/", "/"},
        {"//doc.txt", "//", "/"},
        {"docs/doc.txt", "docs/", "docs"},
        {"docs//doc.txt", "docs//", "docs"},
        {"docs/sub/", "docs/sub/", "docs/sub"},
        {"doc.txt", "", "."},
        {"", "", "."},
        {"/a/\xff\xfe/b", "/a/\xff\xfe/", "/a/\xff\xfe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(FolderNameOf(c.path), c.name);
    }
}
