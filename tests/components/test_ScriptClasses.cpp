// The script library's streams and string lists where they go beyond what the comparison with
// Free Pascal shows: buffers, positions, file errors naming the file, share modes, limits.
#include "tests/support/CaseNames.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TempDir.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat Stat(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

struct ClassCase {
    const char* name;
    const char* body; // statements; S is the result; F names a file in an empty folder
    const char* want; // "!" and the error text when the run must fail
};
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class ScriptClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ScriptClasses, GiveTheirResultOrError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string file = QDir(dir.path()).filePath("daten.bin").toStdString();
    TScriptRunner r;
    std::string text = "var S, T, F: String; I, J: Integer; B: Byte; A: array[0..2] of Word; D: array of Byte;\n"
                       "  M: TMemoryStream; SS: TStringStream; FS, FS2: TFileStream; L: TStringList;\n"
                       "begin\n  F := '" + file + "';\n" + GetParam().body + "\n  SetBuffer(S);\nend.";
    std::string got = r.Result(text);
    for (std::size_t at; (at = got.find(file)) != std::string::npos;)
        got.replace(at, file.size(), "FILE");
    EXPECT_EQ(got, GetParam().want);
}

const ClassCase kClassCases[] = {
    // Buffers: the bytes of the variable, of an array from an element on, of a string from S[i] on.
    {"BuffersOfEveryShape",
     "M := TMemoryStream.Create; A[0] := $0102; A[1] := $0304; A[2] := $0506; M.WriteBuffer(A[1], 4);\n"
     "T := 'abc'; M.WriteBuffer(T[2], 2); M.Position := 0; SetLength(D, 6); M.ReadBuffer(D[0], 6);\n"
     "for I := 0 to 5 do S := S + IntToStr(D[I]) + ' ';\n"
     "M.Position := 0; M.ReadBuffer(A, 5); S := S + IntToHex(A[0], 4) + IntToHex(A[1], 4) + IntToHex(A[2], 4);",
     "4 3 6 5 98 99 030405060562"},
    {"ReadPastTheEndGivesWhatThereIs",
     "SS := TStringStream.Create('xy'); T := '....'; I := SS.Read(T[1], 4); S := IntToStr(I) + T;\n"
     "SS.Position := 1; SS.ReadBuffer(T[1], 4);",
     "!EReadError: Fehler beim Lesen aus dem Stream (Zeile 6)"},
    {"BufferSmallerThanTheCount", "M := TMemoryStream.Create; M.Size := 10; SetLength(T, 2); M.ReadBuffer(T[1], 3);",
     "!ERangeError: Der Puffer fasst nur 2 Bytes, nicht 3 (Zeile 5)"},
    {"AStringIsNoBuffer", "M := TMemoryStream.Create; M.WriteBuffer(T, 1);",
     "![Fehler] (5:30): 'WriteBuffer': Puffer erwartet: eine Variable einfachen Typs, ein statisches Array, A[i] "
     "oder S[i]"},
    {"PositionsPastTheEndAndBeforeTheStart",
     "M := TMemoryStream.Create; M.Position := 3; B := 7; M.Write(B, 1); M.Position := 0; M.Read(A, 4);\n"
     "S := IntToStr(M.Size) + ' ' + IntToHex(A[1], 4) + ' ' + IntToStr(M.Seek(-2, 0)) + ' ' + IntToStr(M.Read(B, 1));",
     "4 0700 -2 0"},
    {"FileErrorsNameTheFile", "FS := TFileStream.Create(F, fmOpenRead);",
     "!EFOpenError: Datei \"FILE\" kann nicht ge\xC3\xB6" "ffnet werden: Datei oder Ordner existiert nicht (Zeile 5)"},
    {"ExclusiveShareKeepsOthersOut",
     "FS := TFileStream.Create(F, fmCreate); FS.Free;\n"
     "FS := TFileStream.Create(F, fmCreate or fmShareExclusive); FS2 := TFileStream.Create(F, fmShareDenyNone);",
     "!EFOpenError: Datei \"FILE\" kann nicht ge\xC3\xB6" "ffnet werden: Die Datei ist von einem anderen Prozess gesperrt "
     "(Zeile 6)"},
    {"DenyWriteKeepsWritersOut",
     "FS := TFileStream.Create(F, fmCreate); FS.Free; FS := TFileStream.Create(F, fmOpenRead or fmShareDenyWrite); FS2 := TFileStream.Create(F, fmOpenWrite);",
     "!EFOpenError: Datei \"FILE\" kann nicht ge\xC3\xB6" "ffnet werden: Die Datei ist von einem anderen Prozess gesperrt "
     "(Zeile 5)"},
    {"DenyNoneLetsTwoRead",
     "FS := TFileStream.Create(F, fmCreate); T := 'abc'; FS.WriteBuffer(T[1], 3); FS.Free;\n"
     "FS := TFileStream.Create(F, fmShareDenyNone); FS2 := TFileStream.Create(F, fmOpenRead or fmShareDenyWrite); FS2.Seek(1, 0);\n"
     "SetLength(S, 2); FS2.ReadBuffer(S[1], 2); S := S + IntToStr(FS.Size); FS2.Free; FS.Free;",
     "bc3"},
    // Written through the shared writer: the file keeps its old content until the stream is
    // freed, and a stream opened for writing reads back and seeks in its new content.
    {"WrittenContentLandsAtFree",
     "L := TStringList.Create; L.Text := 'alt'; L.SaveToFile(F); FS := TFileStream.Create(F, fmCreate);\n"
     "T := 'neu'; FS.WriteBuffer(T[1], 3); L.LoadFromFile(F); S := L.Text; FS.Free; L.LoadFromFile(F); S := S + L.Text;",
     "alt\r\nneu\r\n"},
    {"OpenedForWritingKeepsWhatItDoesNotWrite",
     "SS := TStringStream.Create('abcdef'); SS.SaveToFile(F); FS := TFileStream.Create(F, fmOpenReadWrite);\n"
     "FS.Seek(2, 0); T := 'X'; FS.WriteBuffer(T[1], 1); FS.Position := 0; SetLength(S, 6); FS.ReadBuffer(S[1], 6);\n"
     "FS.Size := 4; FS.Free; FS := TFileStream.Create(F, fmOpenWrite); FS.Seek(0, 2); FS.WriteBuffer(T[1], 1);\n"
     "S := S + ' ' + IntToStr(FS.Read(B, 1)) + ' ' + IntToStr(FS.Size); FS.Free; L := TStringList.Create; L.LoadFromFile(F); S := S + ' ' + L.Text;",
     "abXdef 0 5 abXdX\r\n"},
    {"WriteIntoAMissingFolderNamesTheFile", "FS := TFileStream.Create(F + '.d/x.txt', fmCreate);",
     "!EFCreateError: Datei \"FILE.d/x.txt\" kann nicht angelegt werden: In den Ordner \"FILE.d\" kann nicht "
     "geschrieben werden: Der Ordner existiert nicht (Zeile 5)"},
    {"OpenForWritingNeedsTheFile", "FS := TFileStream.Create(F, fmOpenWrite);",
     "!EFOpenError: Datei \"FILE\" kann nicht ge\xC3\xB6" "ffnet werden: Datei oder Ordner existiert nicht (Zeile 5)"},
    {"StreamsStayWithinTheStringLimit", "M := TMemoryStream.Create; M.Size := 3000000000;",
     "!EOutOfMemory: Zeichenkette zu lang (Zeile 5)"},
    {"FreedStream", "M := TMemoryStream.Create; M.Free; S := IntToStr(M.Size);",
     "!Zugriff auf ein nicht erzeugtes oder freigegebenes Objekt (Zeile 5)"},
    {"AbstractClassesCannotBeCreated", "S := TStream.Create.ClassName;",
     "![Fehler] (5:6): Von der Klasse 'TStream' kann kein Objekt erzeugt werden"},
    // An empty value removes the line, as the class library users know it does.
    {"EmptyValueRemovesTheLine", "L := TStringList.Create; L.Text := 'a=1'#13#10'b=2'; L.Values['a'] := ''; S := L.Text;",
     "b=2\r\n"},
    {"ObjectsKeepTheirObject",
     "L := TStringList.Create; L.AddObject('x', TStringList.Create); S := L.Objects[0].ClassName; L.Delete(0);\n"
     "S := S + IntToStr(L.Count);",
     "TStringList0"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptClasses, ::testing::ValuesIn(kClassCases), ByCaseName());

std::string RunWithFile(const std::string& file, const std::string& body)
{
    TScriptRunner r;
    return r.Result("var F, S: String; L: TStringList; FS: TFileStream; M: TMemoryStream;\nbegin\n  F := '" + file +
                    "';\n" + body + "\n  SetBuffer(S);\nend.");
}

// A stream the script never frees still puts its content in place when the run is over.
TEST(ScriptFileStreams, AStreamLeftOpenIsWrittenWhenTheRunEnds)
{
    TempDir dir;
    const std::string file = dir.Write("left.txt", "alt");
    EXPECT_EQ(RunWithFile(file, "FS := TFileStream.Create(F, fmCreate); S := 'neu'; FS.WriteBuffer(S[1], 3);"), "neu");
    EXPECT_EQ(TempDir::Read(file), "neu");
}

// A FIFO under the name is refused at once: opened as it stands, it would block the run until
// someone wrote to it.
TEST(ScriptFileStreams, OnlyARegularFileIsRead)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string got = RunWithFile(fifo, "FS := TFileStream.Create(F, fmOpenRead);");
    EXPECT_EQ(got.rfind("!EFOpenError: Datei \"" + fifo + "\" kann nicht ge\xC3\xB6" "ffnet werden: ", 0), 0) << got;
}

// Another user's link in a sticky folder that others may write (as /tmp) is not written through
// by any of the script's writing routines, while the user's own link there and a new name are.
TEST(ScriptFileStreams, WritesDoNotFollowAnotherUsersLinkInASharedFolder)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "needs root to give a link to another user";
    TempDir home, shared;
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    const std::string bashrc = home.Write(".bashrc", "# the user's own\n");
    const std::string link = shared.File("out.txt");
    ASSERT_EQ(::symlink(bashrc.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    const char* writes[] = {
        "L := TStringList.Create; L.Text := 'echo pwned'; L.SaveToFile(F);",
        "M := TMemoryStream.Create; S := 'echo pwned'; M.WriteBuffer(S[1], 10); M.SaveToFile(F);",
        "FS := TFileStream.Create(F, fmCreate); S := 'echo pwned'; FS.WriteBuffer(S[1], 10); FS.Free;",
        "FS := TFileStream.Create(F, fmOpenWrite); S := 'echo pwned'; FS.WriteBuffer(S[1], 10); FS.Free;",
        "FS := TFileStream.Create(F, fmOpenReadWrite); FS.Seek(0, 2); S := 'echo pwned'; FS.WriteBuffer(S[1], 10); FS.Free;",
    };
    for (const char* body : writes) {
        const std::string got = RunWithFile(link, body);
        EXPECT_NE(got.find("symbolische Verkn"), std::string::npos) << body << ": " << got;
        EXPECT_EQ(TempDir::Read(bashrc), "# the user's own\n") << body;
        EXPECT_TRUE(S_ISLNK(Stat(link).st_mode)) << body;
    }
    ASSERT_EQ(::lchown(link.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_EQ(RunWithFile(link, writes[0]), "") << "the user's own link is followed";
    EXPECT_EQ(TempDir::Read(bashrc), "echo pwned\r\n");
    EXPECT_EQ(RunWithFile(shared.File("new.txt"), writes[2]), "echo pwned");
    EXPECT_EQ(TempDir::Read(shared.File("new.txt")), "echo pwned");
}

} // namespace
