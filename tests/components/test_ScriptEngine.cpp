// The script interpreter: language semantics, compile errors, run-time errors and the limits of a run.
#include "components/ScriptEngine.h"
#include "tests/support/CaseNames.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// A script with a buffer for SetBuffer/GetBuffer, as the program's routines would give it.
struct Runner {
    // Nothing resets the engine between scripts, so what a test sets on it, such as Limits, still
    // holds for the next Run on the same Runner. The limit tests rely on this.
    TScriptEngine engine;
    // Neither Compile nor Run clears buffer. After a second script on the same Runner it still
    // holds the old text unless that script has called SetBuffer itself.
    std::string input, buffer;
    // Counts calls rather than looking at the text, so a test can prove that a script never ran,
    // even where buffer would be empty either way.
    int setCalls = 0;

    // Both callbacks capture this, so a Runner has to stay where it was built. A copy's engine
    // would go on writing into the buffer of the original. The tests keep it as a local variable
    // and never pass it on.
    Runner()
    {
        // The declaration is Pascal text and the arguments arrive by position, so a[0] is ABuffer.
        // A procedure has no result, hence the empty Value.
        engine.AddFunction("procedure SetBuffer(const ABuffer: String);", [this](std::vector<script::Value>& a) {
            buffer = a[0].s;
            ++setCalls;
            return script::Value();
        });
        engine.AddFunction("function GetBuffer: String;",
                           [this](std::vector<script::Value>&) { return script::Value::Str(input); });
    }
    // Kept apart from Run for the tests that look at the message list themselves or check what
    // Execute does after a failed compilation.
    bool Compile(const std::string& text)
    {
        engine.Script = text;
        return engine.Compile();
    }
    // Compiles and runs; the first compiler message or the run-time error, else "".
    std::string Run(const std::string& text)
    {
        // When there are several messages they come back joined by line breaks, so a failed
        // comparison with "" prints the whole list. The texts are UTF-8 here, which is why
        // expected messages spell an umlaut with two bytes.
        if (!Compile(text))
            return engine.CompilerMessages().join("\n").toStdString();
        // Execute is reached only after a successful compilation. When it fails, buffer keeps
        // whatever the script had set up to that point, and ScriptRunErrors checks exactly that.
        if (!engine.Execute())
            return engine.ExecErrorText().toStdString();
        return "";
    }
};

// One row becomes one small script. Expressions join several results into one string, so a single
// row can cover related edge cases.
struct ValueCase {
    const char* name;
    const char* setup; // statements before
    const char* expr;  // a String expression
    const char* want;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Without it a failing row would be printed as raw bytes instead of by name.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ScriptValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ScriptValues, AgreeWithTheNativeCompiler)
{
    Runner r;
    std::string text = "var S: String; I, J: Integer; K: Int64; B: Byte; L: TStringList;\n"
                       "begin\n  " +
                       std::string(GetParam().setup) + "\n  SetBuffer(" + GetParam().expr + ");\nend.";
    // ASSERT stops here on an error, because buffer would then be empty and the comparison below
    // would only add a second, misleading failure.
    ASSERT_EQ(r.Run(text), "");
    EXPECT_EQ(r.buffer, GetParam().want);
}

// Results in single-byte text use one byte per umlaut, as in M\xE4rz. A literal is split after
// such an escape when a hex digit follows, since "\xC4BC" would be read as one number. Worked
// rows: -7 div 2 is -3, which leaves -7 + 6 = -1 for mod. B is a Byte, so 250 + 10 = 260 is stored
// as 260 - 256 = 4. Sizes 8 for Int64, 1 for Char and 8 for a String variable add up to 17.
const ValueCase kValueCases[] = {
    {"DivTruncates", "", "IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 2) + ' ' + IntToStr(7 mod -2)", "-3 -1 1"},
    {"CopyClamps", "", "Copy('abcdef', 0, 2) + '|' + Copy('abc', 3, 99) + '|' + Copy('abc', 4, 1) + '|' + Copy('abc', 2, -1)",
     "ab|c||"},
    {"PosOfEmptyIsZero", "", "IntToStr(Pos('', 'abc')) + IntToStr(Pos('c', 'abc')) + IntToStr(Pos('x', 'abc'))", "030"},
    {"StrToIntLeadingBlanks", "", "IntToStr(StrToInt('  12')) + ' ' + IntToStr(StrToIntDef('12 ', -1)) + ' ' + "
                              "IntToStr(StrToInt('$1F')) + ' ' + IntToStr(StrToIntDef('', 9))",
     "12 -1 31 9"},
    {"RoundHalvesToEven", "", "IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5)) + IntToStr(Trunc(-2.7))",
     "24-2-2"},
    {"FloatToStr15Digits", "", "FloatToStr(1/3) + ' ' + FloatToStr(2.5) + ' ' + FloatToStr(1e15) + ' ' + FloatToStr(1e14) + "
                           "' ' + FloatToStr(0.00001) + ' ' + FloatToStr(1.5e-6) + ' ' + FloatToStr(-123456789012345678.0)",
     "0.333333333333333 2.5 1E15 100000000000000 0.00001 1.5E-6 -1.23456789012346E17"},
    {"TextSplitsAtEveryBreak",
     "L := TStringList.Create; L.Text := 'a'#13'b'#10'c'#13#10; S := IntToStr(L.Count) + L.Text; L.Free;", "S",
     "3a\r\nb\r\nc\r\n"},
    {"FormatWidthsAndPrecision", "", "Format('%d|%5d|%-5d|%.3d|%x|%8.3f|%-6.2f|%.0f|%s|%4s|%%', [1, 2, 3, 4, 255, 3.14159, "
                                 "2.5, 2.5, 'x', 'ab'])",
     "1|    2|3    |004|FF|   3.142|2.50  |3|x|  ab|%"},
    {"IntegerWrapsWhenStored", "I := MaxInt; I := I + 1; B := 250; B := B + 10; K := 100000; K := K * K;",
     "IntToStr(I) + ' ' + IntToStr(B) + ' ' + IntToStr(K)",
     "-2147483648 4 10000000000"},
    {"LowHighSizeOfTypes", "", "IntToStr(High(Integer)) + ' ' + IntToStr(Low(Int64)) + ' ' + IntToStr(High(Word)) + ' ' + "
                           "IntToStr(Ord(High(Char))) + ' ' + IntToStr(SizeOf(Int64) + SizeOf(Char) + SizeOf(S))",
     "2147483647 -9223372036854775808 65535 255 17"},
    {"IntToHexWidth", "", "IntToHex(255, 4) + ' ' + IntToHex(-1, 2)", "00FF FFFFFFFF"},
    {"StringIndexWrite", "S := 'hallo'; S[1] := 'H';", "S + S[5] + 'x' + #65", "HallooxA"},
    {"CaseRangesAndLists", "I := 7; case I of 1..5: S := 'a'; 6, 7: S := 'b'; else S := 'c'; end;", "S",
     "b"},
    {"SetMembership", "if ('5' in ['0'..'9']) and not ('x' in ['a', 'b']) then S := 'ja';", "S", "ja"},
    {"ShortCircuit", "if (I <> 0) and (10 div I > 1) then S := 'x' else S := 'y';", "S", "y"},
    {"AnsiCasing", "", "AnsiUpperCase(#228'bc') + UpperCase(#228'bc') + AnsiLowerCase(#196)", "\xC4" "BC\xE4" "BC\xE4"},
    {"TrimAndCompare", "", "Trim(#9' x '#0) + IntToStr(CompareText('abc', 'ABD')) + IntToStr(CompareStr('a', 'B'))",
     "x-131"},
    {"Dates", "", "DateToStr(EncodeDate(2024, 3, 5)) + ' ' + FormatDateTime('dddd, d. mmmm yyyy hh:nn', "
              "EncodeDate(2024, 3, 5) + 0.5) + ' ' + IntToStr(DayOfWeek(EncodeDate(2024, 3, 5)))",
     "05.03.2024 Dienstag, 5. M\xE4rz 2024 12:00 3"},
    // An append joins the parts as the variable was before it.
    {"AppendReadsTheVariableBeforeIt", "S := 'ab'; S := S + S + '|' + S + IntToStr(Length(S));", "S", "abab|ab2"},
    {"BoolToStrWithTexts", "", "BoolToStr(True, 'ja', 'nein') + BoolToStr(1 > 2, 'ja', 'nein') + BoolToStr(True, True)",
     "janeinTrue"},
};

// GoogleTest accepts only unique parameter names made of letters, digits and underscores, so the
// name of a new row should keep to that.
INSTANTIATE_TEST_SUITE_P(Table, ScriptValues, ::testing::ValuesIn(kValueCases), ByCaseName());

TEST(ScriptEngine, SetOperationsAndMembership)
{
    Runner r;
    // A is Mo, Di, Mi, Fr and B is Mi, Do_, Fr, Sa. Bits prints one digit per day from Mo to So,
    // so A + B gives 1111110, A - B gives 1100000 and A * B gives 0010100. Bits appends to Result
    // without setting it first and so depends on Result starting empty at each call.
    const char* text = R"(type TDay = (Mo, Di, Mi, Do_, Fr, Sa, So); TDays = set of TDay;
var A, B, E: TDays; C: set of Char; S: String; D: TDay; I: Integer;
function Bits(X: TDays): String;
var D: TDay;
begin for D := Mo to So do if D in X then Result := Result + '1' else Result := Result + '0'; end;
function T(V: Boolean): String; begin if V then Result := 'T' else Result := 'F'; end;
begin
  A := [Mo..Mi, Fr]; B := [Mi..Sa];
  S := Bits(A + B) + ' ' + Bits(A - B) + ' ' + Bits(A * B) + ' ' + Bits([]) + ' ';
  S := S + T(A * B = [Mi, Fr]) + T(E = []) + T([] <= A) + T(A >= [Mo, Fr]) + T(A <= B) + T(A <> B) + ' ';
  Include(E, So); Include(E, So); Exclude(E, Mo); D := Di; E := E + [D, Succ(D)];
  S := S + Bits(E) + ' ';
  C := ['a'..'c', 'x']; I := 300;
  S := S + T('b' in C) + T('d' in C) + T(#0 in C) + T(I in [1..400]) + T(Chr(I) in C);
  SetBuffer(S);
end.)";
    ASSERT_EQ(r.Run(text), "");
    // The second Include of So and the Exclude of the absent Mo change nothing, so E ends as Di,
    // Mi, So, or 0110001. In the last group 300 is found in [1..400], although a declared set type
    // stops at 255, while Chr(300) wraps to character 44, a comma, which C does not hold.
    EXPECT_EQ(r.buffer, "1111110 1100000 0010100 0000000 TTTTFT 0110001 TFFTF");
}

TEST(ScriptEngine, RecordsAndStaticArraysAreCopiedWhereAssignedOrPassedByValue)
{
    Runner r;
    // Start.X is 1 at first, giving 1a, and is then raised to 2, which a typed constant allows. P
    // and Q are separate copies, so Q's 'q' does not reach P, and ByValue changes only its own
    // parameter: 2aq. ByRef sets Q back to Start and then adds 10 to the same field, giving 12.
    const char* text = R"(type TP = record X: Integer; Tags: array[1..2] of String; end;
const Start: TP = (X: 1; Tags: ('a', 'b'));
var P, Q: TP; L, M: array of TP; S: String;
procedure ByValue(P: TP); begin P.X := 99; P.Tags[1] := 'v'; end;
procedure ByRef(var X: Integer); begin Q := Start; X := X + 10; end;
begin
  S := IntToStr(Start.X) + Start.Tags[1];
  Start.X := Start.X + 1;
  P := Start; Q := P; Q.Tags[1] := 'q'; ByValue(P);
  S := S + ' ' + IntToStr(P.X) + P.Tags[1] + Q.Tags[1];
  ByRef(Q.X);
  S := S + ' ' + IntToStr(Q.X);
  SetLength(L, 1); L[0] := P; M := L; M[0].X := 7;
  SetLength(M, 2); M[0].X := 8;
  S := S + ' ' + IntToStr(L[0].X) + IntToStr(M[0].X);
  SetBuffer(S);
end.)";
    ASSERT_EQ(r.Run(text), "");
    // ByRef's X stays bound to Q.X across Q's reassignment; a shared dynamic array is one array
    // until SetLength gives M its own records.
    EXPECT_EQ(r.buffer, "1a 2aq 12 78");
    // A typed constant starts every run with its declared value.
    ASSERT_TRUE(r.engine.Execute());
    // Execute runs again without a new Compile. If Start kept its changed value, the second run
    // would begin with X = 2 and yield 2a 3aq 13 78.
    EXPECT_EQ(r.buffer, "1a 2aq 12 78");
}

TEST(ScriptEngine, RoutinesParametersAndResults)
{
    Runner r;
    // Inside Fib, an assignment to the bare name sets the result while the name with arguments
    // calls the function. Sum takes the static array with bounds 1..4 as well as the dynamic one,
    // and relies on Low and High instead of fixed bounds. Grow changes the length of the caller's
    // array through its var parameter.
    const char* text = R"(program P;
type TArr = array of Integer;
var A: array[1..4] of Integer; D: TArr; I, X, Y: Integer; S: String;
function Fib(N: Integer): Integer; forward;
function Fib(N: Integer): Integer;
begin
  if N < 2 then begin Result := N; Exit; end;
  Fib := Fib(N - 1) + Fib(N - 2);
end;
procedure Swap(var P, Q: Integer);
var T: Integer;
begin T := P; P := Q; Q := T; end;
function Sum(const V: array of Integer): Integer;
var I: Integer;
begin for I := Low(V) to High(V) do Result := Result + V[I]; end;
procedure Grow(var V: TArr);
begin SetLength(V, Length(V) + 1); V[High(V)] := 100; end;
begin
  for I := 1 to 4 do A[I] := I;
  SetLength(D, 2); D[0] := 5; D[1] := 6; Grow(D);
  X := 1; Y := 2; Swap(X, Y); Swap(A[1], A[4]);
  S := IntToStr(Fib(20)) + ' ' + IntToStr(X) + IntToStr(Y) + ' ' + IntToStr(A[1]) + ' ' + IntToStr(Sum(A)) + ' ' + IntToStr(Sum(D));
  SetBuffer(S);
end.)";
    ASSERT_EQ(r.Run(text), "");
    // Swapping A[1] and A[4] puts 4 first but leaves the sum at 10. D holds 5 and 6 and gets 100
    // from Grow, so its sum is 111, which shows that both the new length and the new element reach
    // the caller.
    EXPECT_EQ(r.buffer, "6765 21 4 10 111");
}

// The appended part may be the very string it is appended to, reached through var parameters.
TEST(ScriptEngine, AppendOfAStringToItselfThroughVarParameters)
{
    Runner r;
    // With S = 'ab' both parameters name one variable. The first statement makes it 'abab', the
    // second 'abab.abab'. Appending in place piece by piece would add the dot first and then read
    // B as 'abab.', leaving a stray dot at the end. The array element takes the same path through
    // a different kind of reference.
    const char* text = R"(var S: String; L: array of String;
procedure Join(var A, B: String); begin A := A + B; A := A + '.' + B; end;
begin
  S := 'ab'; Join(S, S);
  SetLength(L, 2); L[1] := 'x'; Join(L[1], L[1]);
  SetBuffer(S + '|' + L[1]);
end.)";
    ASSERT_EQ(r.Run(text), "");
    EXPECT_EQ(r.buffer, "abab.abab|xx.xx");
}

TEST(ScriptEngine, ProceduralValuesByNameAndCallsWithoutArguments)
{
    Runner r;
    // A routine's name is a value where a procedural type is expected and a call where a statement
    // stands, so F := Twice stores the routine while P; runs Mark. In Best()(6) the empty
    // parentheses call Best, and the second pair calls the Twice it returned, giving 12.
    const char* text = R"(type TIntFunc = function(N: Integer): Integer; TProc = procedure;
var F: TIntFunc; P: TProc; S: String;
function Twice(N: Integer): Integer; begin Result := 2 * N; end;
procedure Mark; begin S := S + '*'; end;
function Apply(G: TIntFunc; N: Integer): Integer; begin Result := G(N); end;
function Best: TIntFunc; begin Result := Twice; end;
begin
  F := Twice; P := Mark;
  P; P; Mark;
  S := S + IntToStr(F(4)) + ' ' + IntToStr(Apply(Twice, 5)) + ' ' + IntToStr(Best()(6));
  SetBuffer(S);
end.)";
    ASSERT_EQ(r.Run(text), "");
    // The three stars come from two calls through P and one direct call of Mark.
    EXPECT_EQ(r.buffer, "***8 10 12");
}

TEST(ScriptEngine, ExceptionsRunHandlersAndFinallyInOrder)
{
    Runner r;
    // P(0) adds abf. P(1) adds a, raises, and still adds f on the way out, so the 'x' after it is
    // skipped. The exception is a plain Exception, which passes the EConvertError handler and is
    // taken by the next one as [E1].
    const char* text = R"(var S: String;
procedure P(N: Integer);
begin
  try
    S := S + 'a';
    if N > 0 then raise Exception.Create('E' + IntToStr(N));
    S := S + 'b';
  finally
    S := S + 'f';
  end;
end;
begin
  try P(0); P(1); S := S + 'x'; except on E: EConvertError do S := S + 'c'; on E: Exception do S := S + '[' + E.Message + ']'; end;
  try try StrToInt('x') except S := S + 'r'; raise; end; except on E: EConvertError do S := S + 'C'; end;
  try raise Exception.Create('n') except on E: EDivByZero do S := S + '0' else S := S + 'e' end;
  SetBuffer(S);
end.)";
    ASSERT_EQ(r.Run(text), "");
    // The inner handler adds r, and its bare raise hands the same EConvertError to the outer one,
    // which adds C. The last exception matches no listed class, so the else branch adds e.
    EXPECT_EQ(r.buffer, "abfaf[E1]rCe");
}

// Both error tables share this row type. For compile errors the message ends in the cause and
// starts with line and column, while for run-time errors it is the text from ExecErrorText with
// the line in brackets at the end.
struct ErrorCase {
    const char* name;
    const char* script;
    const char* message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ScriptCompileErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each script has one fault only, so the exact count below also proves that the compiler adds no
// follow-on messages after recovering from it.
TEST_P(ScriptCompileErrors, GiveOneLineWithPositionAndRunNothing)
{
    Runner r;
    EXPECT_FALSE(r.Compile(GetParam().script));
    // ASSERT guards the access to element 0, which must not happen on an empty list.
    ASSERT_EQ(r.engine.CompilerMessages().size(), 1);
    // Line and column count from 1, and the column points at the token to blame. An assignment of
    // the wrong type is reported at the ':=', a constant out of range at the constant, and a
    // folded expression at its operator: in "  I := MaxInt + 1;" that is column 15.
    EXPECT_EQ(r.engine.CompilerMessages()[0].toStdString(), GetParam().message);
    EXPECT_FALSE(r.engine.Execute());
    // Several scripts call SetBuffer before their faulty line. A count of zero shows that not even
    // those correct statements were run.
    EXPECT_EQ(r.setCalls, 0);
}

// The comparison is byte for byte with UTF-8 text, so rows that contain the letter itself instead
// of its escape need this source to be read and compiled as UTF-8. Where a constant overflows, the
// message shows its exact value: High(Int64) * 2 appears as 18446744073709551614, which no Int64
// could hold.
const ErrorCase kCompileErrors[] = {
    // What the language does not have names itself.
    {"MethodPointers", "type TEvent = procedure(N: Integer) of object;\nbegin\nend.",
     "[Fehler] (1:37): Methodenzeiger ('of object') werden nicht unterst\xC3\xBCtzt"},
    {"AddressOfVariable", "var I: Integer;\nbegin\n  SetBuffer(IntToStr(Integer(@I)));\nend.",
     "[Fehler] (3:31): Zeiger ('@' vor einer Variablen) werden nicht unterst\xC3\xBCtzt"},
    {"PointerTypes", "var P: ^Integer;\nbegin\nend.", "[Fehler] (1:8): Zeigertypen ('^') werden nicht unterst\xC3\xBCtzt"},
    {"ClassDeclarations", "type TFoo = class\n  X: Integer;\nend;\nbegin\nend.",
     "[Fehler] (1:13): Klassendeklarationen ('class') werden nicht unterst\xC3\xBCtzt"},
    {"UsesClause", "uses SysUtils, Classes;\nbegin\nend.",
     "[Fehler] (1:1): 'uses' wird nicht gebraucht: die Bibliothek steht jedem Skript zur Verf\xC3\xBCgung"},
    {"TextOutput", "begin\n  WriteLn('x');\nend.",
     "[Fehler] (2:3): Textausgabe ('WriteLn') gibt es in Skripten nicht; SetBuffer schreibt den Text"},
    {"ShortStrings", "var S: string[20];\nbegin\nend.",
     "[Fehler] (1:14): Kurze Zeichenketten ('string[N]') werden nicht unterst\xC3\xBCtzt; 'String' hat jede L\xC3\xA4nge"},
    {"AsmBlock", "begin\n  asm mov eax, 1 end;\n  SetBuffer('x');\nend.", "[Fehler] (2:3): Assembler ('asm') wird nicht unterst\xC3\xBCtzt"},
    {"AddressOfNestedRoutine",
     "type TP = procedure;\nvar P: TP;\nprocedure Outer;\n  procedure Inner; begin end;\nbegin\n  P := @Inner;\nend;\n"
     "begin\nend.",
     "[Fehler] (6:9): Lokale Routinen wie 'Inner' k\xC3\xB6nnen nicht als Wert verwendet werden"},
    {"ProceduralTypesMustMatch",
     "type TF = function(N: Integer): Integer;\nvar F: TF;\nfunction G(const N: Integer): Integer; begin end;\n"
     "begin\n  F := @G;\nend.",
     "[Fehler] (5:5): Typen nicht kompatibel: 'TF' erwartet, aber 'function(const Integer): Integer' gefunden"},
    {"MoveBetweenOtherTypes", "var A: array[1..2] of Integer; D: array[1..2] of Double;\nbegin\n  Move(A, D, 8);\nend.",
     "[Fehler] (3:3): 'Move': Quelle vom Typ 'Integer' und Ziel vom Typ 'Double' passen nicht zusammen"},
    {"CustomSortWantsTheListCompare",
     "var L: TStringList;\nfunction C(I, J: Integer): Integer; begin end;\nbegin\n  L.CustomSort(@C);\nend.",
     "[Fehler] (4:5): 'CustomSort': Typen nicht kompatibel: 'TStringListSortCompare' erwartet, aber "
     "'function(Integer; Integer): Integer' gefunden"},
    {"SetLengthBeyondTheDimensions", "var A: array of array of Integer;\nbegin\n  SetLength(A, 1, 2, 3);\nend.",
     "[Fehler] (3:3): 'SetLength': Nur 2 Dimensionen in 'array of array of Integer'"},
    {"CreateFmtOnlyOnExceptions", "var L: TStringList;\nbegin\n  L := TStringList.CreateFmt('%d', [1]);\nend.",
     "[Fehler] (3:20): Unbekannte Klassenmethode 'CreateFmt'"},
    {"CreateFmtChecksItsFormat", "begin\n  raise Exception.CreateFmt('%d', 1);\nend.",
     "[Fehler] (2:19): 'CreateFmt': Argumentliste '[...]' erwartet"},
    {"UnknownIdentifier", "begin\n  SetBuffer('x');\n  Foo := 1;\nend.", "[Fehler] (3:3): Unbekannter Bezeichner 'Foo'"},
    {"TypeMismatch", "var I: Integer;\nbegin\n  SetBuffer('x');\n  I := 'abc';\nend.",
     "[Fehler] (4:5): Typen nicht kompatibel: 'Integer' erwartet, aber 'String' gefunden"},
    {"MissingEnd", "begin\n  SetBuffer('x');\n  if True then begin SetBuffer('y');\nend.",
     "[Fehler] (4:4): 'end' erwartet, aber '.' gefunden"},
    {"UnterminatedString", "begin\n  SetBuffer('x);\nend.", "[Fehler] (2:13): Zeichenkette nicht abgeschlossen"},
    {"WrongArgumentCount", "begin\n  SetBuffer(Copy('a'));\nend.",
     "[Fehler] (2:13): 'Copy': Falsche Anzahl von Parametern: 2 bis 3 erwartet, 1 angegeben"},
    {"VarParameterNeedsVariable", "procedure P(var X: Integer); begin end;\nbegin\n  P(1 + 2);\nend.",
     "[Fehler] (3:7): Variable als Parameter 'x' erwartet"},
    {"BreakOutsideLoop", "begin\n  Break;\nend.", "[Fehler] (2:3): 'Break' außerhalb einer Schleife"},
    {"ConstantAboveByte", "var B: Byte;\nbegin\n  B := 300;\nend.",
     "[Fehler] (3:8): Konstante 300 außerhalb des Bereichs von 'Byte' (0..255)"},
    {"ForLimitAboveInteger", "var I: Integer;\nbegin\n  for I := 2147483648 to 4 do ;\nend.",
     "[Fehler] (3:12): Konstante 2147483648 außerhalb des Bereichs von 'Integer' (-2147483648..2147483647)"},
    {"FoldedConstantAboveInteger", "var I: Integer;\nbegin\n  I := MaxInt + 1;\nend.",
     "[Fehler] (3:15): Konstante 2147483648 außerhalb des Bereichs von 'Integer' (-2147483648..2147483647)"},
    {"SubrangeConstant", "type TDigit = 0..9;\nvar D: TDigit;\nbegin\n  D := 10;\nend.",
     "[Fehler] (4:8): Konstante 10 außerhalb des Bereichs von 'TDigit' (0..9)"},
    {"EnumSubrangeConstant", "type TK = (a, b, c, d); TM = b..c;\nconst X: TM = d;\nbegin\nend.",
     "[Fehler] (2:15): Konstante d außerhalb des Bereichs von 'TM' (b..c)"},
    {"CaseLabelOutsideSelector", "var B: Byte;\nbegin\n  case B of 256: ; end;\nend.",
     "[Fehler] (3:13): Konstante 256 außerhalb des Bereichs von 'Byte' (0..255)"},
    {"ConstantIndexOutsideArray", "var A: array[1..3] of Integer;\nbegin\n  A[4] := 1;\nend.",
     "[Fehler] (3:5): Index 4 außerhalb der Grenzen des Arrays (1..3)"},
    {"IntegerIsNoEnum", "type TK = (a, b);\nvar K: TK;\nbegin\n  K := 1;\nend.",
     "[Fehler] (4:5): Typen nicht kompatibel: 'TK' erwartet, aber 'Integer' gefunden"},
    {"EnumIndexTakesItsEnum", "type TK = (ka, kb); TL = (x, y);\nvar A: array[TK] of Integer;\nbegin\n  A[x] := 1;\nend.",
     "[Fehler] (4:5): Typen nicht kompatibel: 'TK' erwartet, aber 'TL' gefunden"},
    {"SetsOfTwoEnums", "type TK = (a, b); TL = (x, y);\nvar S: set of TK;\nbegin\n  S := S + [x];\nend.",
     "[Fehler] (4:12): Operator '+' nicht anwendbar auf 'set of TK' und 'set of TL'"},
    {"SetOfInteger", "var S: set of Integer;\nbegin\nend.",
     "[Fehler] (1:15): Mengen nur von Ordinaltypen mit Werten von 0 bis 255"},
    {"UnknownField", "type TP = record X: Integer; end;\nvar P: TP;\nbegin\n  P.Z := 1;\nend.",
     "[Fehler] (4:5): Unbekanntes Feld 'Z' in TP"},
    {"RecordsDoNotCompare", "type TP = record X: Integer; end;\nvar P, Q: TP;\nbegin\n  if P = Q then ;\nend.",
     "[Fehler] (4:8): Operator '=' nicht anwendbar auf 'TP' und 'TP'"},
    {"AssignmentToConstant", "const Limit = 10;\nbegin\n  Limit := 5;\nend.",
     "[Fehler] (3:3): Der Konstanten 'Limit' kann nichts zugewiesen werden"},
    {"AssignmentToLibraryConstant", "begin\n  MaxInt := 5;\nend.",
     "[Fehler] (2:3): Der Konstanten 'MaxInt' kann nichts zugewiesen werden"},
    {"Int64ProductOverflows", "var K: Int64;\nbegin\n  K := High(Int64) * 2;\nend.",
     "[Fehler] (3:20): Konstante 18446744073709551614 außerhalb des Bereichs von 'Int64' "
     "(-9223372036854775808..9223372036854775807)"},
    {"Int64NegationOverflows", "var K: Int64;\nbegin\n  K := -Low(Int64);\nend.",
     "[Fehler] (3:8): Konstante 9223372036854775808 außerhalb des Bereichs von 'Int64' "
     "(-9223372036854775808..9223372036854775807)"},
    {"ShiftPast64Bits", "var K: Int64;\nbegin\n  K := 1 shl 64;\nend.",
     "[Fehler] (3:10): Schiebeweite 64 außerhalb des Bereichs 0..63"},
    {"IsOfUnrelatedClass", "var S: TStream;\nbegin\n  if S is TStringList then ;\nend.",
     "[Fehler] (3:11): Die Klassen 'TStream' und 'TStringList' sind nicht verwandt"},
    {"ArrayLiteralElementOfAnotherType", "procedure P(const A: array of Integer); begin end;\nbegin\n  P([1, 'x']);\nend.",
     "[Fehler] (3:9): Typen nicht kompatibel: 'Integer' erwartet, aber 'Char' gefunden"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptCompileErrors, ::testing::ValuesIn(kCompileErrors), ByCaseName());

TEST(ScriptEngine, CompileGoesOnPastErrorsAndReportsEach)
{
    // A variable whose type is unknown is still declared, so that its uses add no errors.
    Runner r;
    // The script mixes an unknown type, broken expressions, a type mismatch, an unknown name and a
    // constant out of range, so that recovery is tried after each kind, both inside a procedure
    // and in the main block.
    EXPECT_FALSE(r.Compile("var I: Integer; X: TFoo; B: Byte;\n"
                           "procedure P;\nbegin\n  I := ;\n  X := 1;\nend;\n"
                           "begin\n  I := 'xy';\n  if I > 0 then begin Foo := 1; B := 2 end;\n  B := 300;\n"
                           "  while I < 3 do I := I +;\n  SetBuffer('x')\nend."));
    // Messages come in source order. The correct B := 2 right after the unknown Foo adds none, so
    // parsing resumes at the next statement rather than at the end of the block.
    EXPECT_EQ(r.engine.CompilerMessages().join("\n").toStdString(),
              "[Fehler] (1:20): Unbekannter Typ 'TFoo'\n"
              "[Fehler] (4:8): Ausdruck erwartet, aber ';' gefunden\n"
              "[Fehler] (8:5): Typen nicht kompatibel: 'Integer' erwartet, aber 'String' gefunden\n"
              "[Fehler] (9:23): Unbekannter Bezeichner 'Foo'\n"
              "[Fehler] (10:8): Konstante 300 außerhalb des Bereichs von 'Byte' (0..255)\n"
              "[Fehler] (11:26): Ausdruck erwartet, aber ';' gefunden");
    EXPECT_FALSE(r.engine.Execute());
    EXPECT_EQ(r.setCalls, 0);
    // A token that neither starts a statement nor ends the list is stepped over, not met forever.
    EXPECT_FALSE(r.Compile("begin\n  until;\n  except\nend."));
    // Two messages and no third mean that the final end still closes the begin, although two stray
    // keywords stood before it.
    EXPECT_EQ(r.engine.CompilerMessages().join("\n").toStdString(),
              "[Fehler] (2:3): ';' erwartet, aber 'until' gefunden\n"
              "[Fehler] (3:3): ';' erwartet, aber 'except' gefunden");
    // Nor does the text ending inside the block of a failed statement.
    EXPECT_FALSE(r.Compile("begin\n  case 1 of 1: begin Foo := 1;"));
    // The second position is one past the last semicolon, where the text ends: that semicolon is
    // in column 30, so the end of the file is reported at 31.
    EXPECT_EQ(r.engine.CompilerMessages().join("\n").toStdString(), "[Fehler] (2:22): Unbekannter Bezeichner 'Foo'\n"
              "[Fehler] (2:31): Anweisung erwartet, aber Dateiende gefunden");
}

class ScriptRunErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each script sets buffer to 'vorher' before it fails. Finding that text afterwards shows that
// earlier effects are kept and that no later SetBuffer was reached.
TEST_P(ScriptRunErrors, NameTheLineAndKeepEarlierChanges)
{
    Runner r;
    EXPECT_EQ(r.Run(GetParam().script), GetParam().message);
    EXPECT_EQ(r.buffer, "vorher");
}

const ErrorCase kRunErrors[] = {
    // Bytes that would break a reference or land past the variable are refused before any change.
    {"FillCharOverAString", "var R: record N: Integer; S: String; end;\nbegin\n  SetBuffer('vorher');\n  R.S := 'x';\n"
     "  FillChar(R, SizeOf(R), 32);\n  SetBuffer(IntToStr(R.N));\nend.",
     "ERangeError: FillChar f\xC3\xBCllt Zeichenketten, dynamische Arrays, Objekte und Routinenvariablen nur ganz und "
     "nur mit 0 (Zeile 5)"},
    {"FillCharPastTheEnd", "var A: array[1..4] of Byte;\nbegin\n  SetBuffer('vorher');\n  FillChar(A[3], 3, 0);\nend.",
     "ERangeError: FillChar \xC3\xBC" "ber das Ende der Variablen hinaus: 3 Bytes, Platz f\xC3\xBCr 2 (Zeile 4)"},
    {"MovePartOfAnElement", "var A, B: array[1..4] of Integer;\nbegin\n  SetBuffer('vorher');\n  Move(A, B, 6);\nend.",
     "ERangeError: Move nur \xC3\xBC" "ber ganze Elemente: 6 Bytes bei Elementen von 4 (Zeile 4)"},
    {"MovePastTheEnd", "var A: array[1..4] of Integer;\nbegin\n  SetBuffer('vorher');\n  Move(A[2], A[1], 16);\nend.",
     "ERangeError: Move \xC3\xBC" "ber das Ende der Variablen hinaus (Zeile 4)"},
    {"CallThroughNil", "var F: function(N: Integer): Integer;\nbegin\n  SetBuffer('vorher');\n  F(1);\nend.",
     "Aufruf \xC3\xBC" "ber eine Routinenvariable, die nil ist (Zeile 4)"},
    {"CompareChangesTheList",
     "var L: TStringList;\nfunction C(List: TStringList; I, J: Integer): Integer;\nbegin List.Delete(0); Result := 0; end;\n"
     "begin\n  SetBuffer('vorher');\n  L := TStringList.Create;\n  L.Text := 'b'#10'a';\n  L.CustomSort(@C);\nend.",
     "EStringListError: Die Liste wurde beim Sortieren ver\xC3\xA4ndert (Zeile 8)"},
    {"CastToAnotherClass", "var O: TObject;\nbegin\n  SetBuffer('vorher');\n  O := TMemoryStream.Create;\n"
     "  TStringList(O).Add('x');\nend.",
     "EInvalidCast: Ung\xC3\xBCltige Typumwandlung: 'TMemoryStream' ist kein 'TStringList' (Zeile 5)"},
    {"DivisionByZero", "var I: Integer;\nbegin\n  SetBuffer('vorher');\n  I := 10 div I;\nend.",
     "EDivByZero: Division durch Null (Zeile 4)"},
    {"StrToInt", "var I: Integer;\nbegin\n  SetBuffer('vorher');\n  I := StrToInt('x');\nend.",
     "EConvertError: 'x' ist keine g\xC3\xBCltige Ganzzahl (Zeile 4)"},
    {"ListIndex", "var L: TStringList;\nbegin\n  SetBuffer('vorher');\n  L := TStringList.Create;\n  L.Add('a');\n"
                  "  SetBuffer(L[1]);\nend.",
     "EStringListError: Listenindex au\xC3\x9F" "erhalb des g\xC3\xBCltigen Bereichs (1) (Zeile 6)"},
    {"UncaughtRaise", "begin\n  SetBuffer('vorher');\n  raise Exception.Create('Abbruch hier');\nend.",
     "Abbruch hier (Zeile 3)"},
    {"ArrayIndex", "var A: array[1..3] of Integer; I: Integer;\nbegin\n  SetBuffer('vorher');\n  I := 4; A[I] := 1;\nend.",
     "ERangeError: Index 4 au\xC3\x9F" "erhalb des Arrays (Zeile 4)"},
    {"FreedObject", "var L: TStringList;\nbegin\n  SetBuffer('vorher');\n  L := TStringList.Create;\n  L.Free;\n"
                    "  L.Add('x');\nend.",
     "Zugriff auf ein nicht erzeugtes oder freigegebenes Objekt (Zeile 6)"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptRunErrors, ::testing::ValuesIn(kRunErrors), ByCaseName());

TEST(ScriptLimits, RecursionOfAThousandRunsAndUnboundedRecursionFails)
{
    Runner r;
    // D(999) calls itself down to N = 0, which makes 1000 calls open at once, each adding 1 on the
    // way back.
    const char* deep = "function D(N: Integer): Integer; begin if N = 0 then Result := 0 else Result := D(N - 1) + 1; end;\n"
                       "begin SetBuffer(IntToStr(D(999))); end.";
    ASSERT_EQ(r.Run(deep), "");
    EXPECT_EQ(r.buffer, "999");
    const char* endless = "var S: String;\nprocedure R(T: String); begin R(T + 'x'); end;\nbegin R(''); end.";
    // Only the word is checked, so the depth limit and the rest of the sentence can change without
    // breaking the test. The parameter grows by one character per call, so each level also owns a
    // string of its own.
    EXPECT_NE(r.Run(endless).find("Rekursion"), std::string::npos);
    // The overflow is a script exception: a handler can catch it and the run goes on.
    const char* caught = "procedure R; begin R; end;\nbegin try R except SetBuffer('gefangen') end; end.";
    EXPECT_EQ(r.Run(caught), "");
    EXPECT_EQ(r.buffer, "gefangen");
}

TEST(ScriptLimits, StringGrowthEndsAsRunTimeError)
{
    Runner r;
    // The limit is 1048576. S doubles from length 1 and reaches that after 20 rounds, so the loop
    // must end by the 21st at the latest. Without a limit it would go on until the host ran out of
    // memory.
    r.engine.Limits.maxStringLength = 1 << 20;
    std::string error = r.Run("var S: String;\nbegin\n  S := 'x';\n  while True do\n    S := S + S;\nend.");
    EXPECT_EQ(error, "EOutOfMemory: Zeichenkette zu lang (Zeile 5)");
    // The lowered limit still applies in this second script. Here 2000000 characters are requested
    // in one library call, so the check must cover library routines as well as concatenation.
    EXPECT_EQ(r.Run("var S: String; begin S := StringOfChar('x', 2000000); end."), "EOutOfMemory: Zeichenkette zu lang (Zeile 1)");
}

TEST(ScriptLimits, PollEndsAnEndlessLoopPastEveryHandler)
{
    Runner r;
    int polls = 0;
    // Returning true asks the engine to stop, here at the fifth call. The lambda holds polls by
    // reference, so the counter has to live as long as the engine may run.
    r.engine.Limits.poll = [&] { return ++polls == 5; };
    // The empty except would swallow an ordinary script exception, and the outer loop would then
    // start the inner one again. The script can end only if the abort passes by handlers.
    std::string error = r.Run("begin\n  while True do\n    try\n      while True do ;\n    except\n    end;\nend.");
    EXPECT_EQ(error, "Das Skript wurde abgebrochen.");
    // Exactly five calls also show that the engine does not ask again once it has been told to
    // stop.
    EXPECT_EQ(polls, 5);
}

TEST(ScriptLimits, DeepNestingIsACompileError)
{
    Runner r;
    // Each parenthesis opens another level of expression. The nesting has to be refused with a
    // message, since recursion without a bound could exhaust the native stack and end the test
    // program.
    EXPECT_FALSE(r.Compile("begin SetBuffer(" + std::string(5000, '(') + "'x'" + std::string(5000, ')') + "); end."));
    std::string chain = "1";
    for (int i = 0; i < 3000; ++i)
        chain += "+I";
    EXPECT_FALSE(r.Compile("var I: Integer; begin I := " + chain + "; end."));
    EXPECT_NE(r.engine.CompilerMessages()[0].toStdString().find("zu tief"), std::string::npos);
}

TEST(ScriptEngine, VarParameterOfAnElementSurvivesItsArrayShrinking)
{
    // The parameter keeps the old elements alive: the write lands there, never in freed memory.
    Runner r;
    // X is bound to A[2] before P empties the global array, so the assignment comes when A no
    // longer has that element. An empty result means that this is not a run-time error either.
    EXPECT_EQ(r.Run("var A: array of Integer;\nprocedure P(var X: Integer);\nbegin\n  SetLength(A, 0);\n"
                    "  X := 5;\nend;\nbegin\n  SetLength(A, 3);\n  P(A[2]);\n  SetBuffer(IntToStr(Length(A)));\nend."),
              "");
    // The length stays 0, so writing through X does not bring the element back into A.
    EXPECT_EQ(r.buffer, "0");
}

} // namespace
