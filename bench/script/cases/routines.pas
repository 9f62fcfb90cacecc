program Routines;
const CRLF = #13#10;
var
  S: String;
  I: Integer;
  K: Int64;
  D: Double;
  B: Boolean;
begin
  S := QuotedStr('it''s') + ' ' + QuotedStr('') + ' ' + AnsiQuotedStr('a"b', '"') + ' ' + AnsiDequotedStr('"x""y"', '"') + CRLF;
  S := S + BoolToStr(True) + BoolToStr(False) + ' ' + BoolToStr(True, True) + ' ' + BoolToStr(StrToBool('true'), True)
    + BoolToStr(StrToBool('0'), True) + BoolToStr(StrToBoolDef('vielleicht', True), True) + CRLF;
  S := S + IntToStr(StrToIntDef('12x', -1)) + ' ' + IntToStr(StrToIntDef(' 42', 0)) + ' ' + IntToStr(StrToInt('$FF'))
    + ' ' + IntToStr(StrToInt64('9000000000')) + ' ' + IntToStr(StrToInt64Def('x', 7)) + CRLF;
  if TryStrToInt('123', I) then S := S + IntToStr(I) + ' ';
  if TryStrToInt64('9999999999', K) then S := S + IntToStr(K) + ' ';
  if TryStrToFloat('2.5', D) then S := S + FloatToStr(D) + ' ';
  S := S + FloatToStr(StrToFloatDef('abc', 1.5)) + ' ' + FloatToStr(StrToFloat('1e3')) + CRLF;
  S := S + FormatFloat('0.00', 3.14159) + ' ' + FormatFloat('#,##0.00', 1234567.891) + ' ' + FormatFloat('0', 2.5)
    + ' ' + FormatFloat('0.###', 1.5) + ' ' + FormatFloat('000', 7) + ' ' + FormatFloat('#.##', 0.5) + CRLF;
  S := S + FormatFloat('0.00', -1.005) + ' ' + FormatFloat('0.0;(0.0)', -2.25) + ' ' + FormatFloat('0.0;-0.0;"null"', 0)
    + ' ' + FormatFloat('"EUR "0.00', 9.5) + ' ' + FormatFloat('0.00E+00', 12345.678) + ' ' + FormatFloat('0.0E-0', 0.00123) + CRLF;
  S := S + IntToStr(Max(3, 7)) + IntToStr(Min(3, 7)) + ' ' + FloatToStr(Max(2.5, 1)) + ' ' + FloatToStr(Min(-1, 0.5)) + CRLF;
  S := S + FloatToStr(Int(-2.7)) + ' ' + FloatToStr(Frac(2.75)) + ' ' + IntToStr(Round(2.5)) + IntToStr(Round(-2.5)) + IntToStr(Round(3.5))
    + ' ' + IntToStr(Trunc(-2.7)) + ' ' + IntToStr(Sqr(12)) + ' ' + FloatToStr(Sqr(1.5)) + ' ' + FloatToStr(Sqrt(2)) + CRLF;
  S := S + FormatFloat('0.000000', Sin(1)) + ' ' + FormatFloat('0.000000', Cos(1)) + ' ' + FormatFloat('0.000000', ArcTan(1) * 4)
    + ' ' + FormatFloat('0.000000', Exp(1)) + ' ' + FormatFloat('0.000000', Ln(10)) + ' ' + FloatToStr(Pi) + CRLF;
  S := S + FloatToStr(Power(2, 10)) + ' ' + FloatToStr(Power(2, 0.5)) + ' ' + IntToStr(Ceil(1.2)) + IntToStr(Floor(-1.2))
    + ' ' + FloatToStr(Log10(1000)) + ' ' + FloatToStr(Tan(0)) + ' ' + FloatToStr(IntPower(3, 4)) + CRLF;
  Randomize;
  B := True;
  for I := 1 to 100 do
    if (Random(10) < 0) or (Random(10) > 9) or (Random < 0) or (Random >= 1) or (RandomRange(5, 8) < 5) or (RandomRange(5, 8) > 7) then B := False;
  S := S + BoolToStr(B, True) + CRLF;
  S := S + IntToStr(CompareStr('abc', 'abd')) + ' ' + IntToStr(CompareText('ABC', 'abc')) + ' ' + BoolToStr(SameText('Hallo', 'HALLO'), True)
    + ' ' + BoolToStr(SameStr('a', 'A'), True) + ' ' + IntToStr(AnsiCompareText('Apfel', 'apfel')) + ' ' + BoolToStr(AnsiCompareText('a', 'B') < 0, True)
    + ' ' + BoolToStr(AnsiSameText('abc', 'ABC'), True) + CRLF;
  S := S + StringOfChar('*', 5) + StringOfChar('x', 0) + ' ' + UpperCase('abcÄ') + ' ' + LowerCase('ABC') + ' ' + IntToStr(AnsiPos('lo', 'Hallo'))
    + ' ' + IntToStr(PosEx('a', 'banana', 3)) + ' ' + LeftStr('abcdef', 2) + RightStr('abcdef', 2) + MidStr('abcdef', 2, 3)
    + ' ' + DupeString('ab', 3) + ' ' + ReverseString('abc') + CRLF;
  S := S + BoolToStr(StartsText('HAL', 'hallo'), True) + BoolToStr(EndsText('LO', 'hallo'), True) + BoolToStr(StartsStr('HAL', 'hallo'), True)
    + BoolToStr(AnsiContainsText('Hallo Welt', 'WELT'), True) + BoolToStr(AnsiContainsStr('Hallo Welt', 'WELT'), True)
    + ' ' + IntToStr(LastDelimiter('/.', 'a/b.c/d')) + BoolToStr(IsDelimiter(',;', 'a;b', 2), True) + CRLF;
  S := S + ExtractFileName('/home/user/datei.txt') + ' ' + ExtractFilePath('/home/user/datei.txt') + ' ' + ExtractFileDir('/home/user/datei.txt')
    + ' ' + ExtractFileExt('/home/user/datei.tar.gz') + '|' + ExtractFileExt('/home/us.er/datei') + '|' + ChangeFileExt('a/b.txt', '.bak')
    + ' ' + ChangeFileExt('a.b/c', '.pas') + CRLF;
  S := S + IncludeTrailingPathDelimiter('/tmp') + ' ' + IncludeTrailingPathDelimiter('/tmp/') + ' ' + ExcludeTrailingPathDelimiter('/tmp/')
    + ' ' + ExtractFileName('C:\Daten\brief.doc') + ' ' + ExtractFilePath('C:\Daten\brief.doc') + CRLF;
  S := S + BoolToStr(FileExists('/nicht/da.txt'), True) + BoolToStr(DirectoryExists('/tmp'), True) + BoolToStr(FileExists('/tmp'), True) + CRLF;
  S := S + AdjustLineBreaks('a'#10'b'#13'c'#13#10'd') + CRLF;
  S := S + StringReplace('Hallo Welt, hallo Mond', 'hallo', 'Servus', [rfReplaceAll, rfIgnoreCase]) + '|'
    + StringReplace('aaa', 'a', 'bb', []) + '|' + StringReplace('aaa', 'a', 'bb', [rfReplaceAll]) + '|'
    + StringReplace('Abc abc', 'ABC', 'x', [rfIgnoreCase]) + '|' + StringReplace('abc', '', 'x', [rfReplaceAll]) + CRLF;
  S := S + PathDelim + DirectorySeparator + IntToStr(MaxLongint) + CRLF;
  SetBuffer(S);
end.
