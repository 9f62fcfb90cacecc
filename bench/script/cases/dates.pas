program Dates;
const CRLF = #13#10;
var
  S: String;
  D, T, X: TDateTime;
  Y, M, Dd, H, N, Sec, Ms: Word;
  I: Integer;
  Ok: Boolean;
begin
  S := '';
  D := EncodeDate(2024, 2, 29);
  DecodeDate(D, Y, M, Dd);
  S := S + FloatToStr(D) + ' ' + IntToStr(Y) + '-' + IntToStr(M) + '-' + IntToStr(Dd) + CRLF;
  T := EncodeTime(13, 5, 9, 250);
  DecodeTime(T, H, N, Sec, Ms);
  S := S + IntToStr(H) + ':' + IntToStr(N) + ':' + IntToStr(Sec) + '.' + IntToStr(Ms) + CRLF;
  X := D + T;
  S := S + DateToStr(X) + '|' + TimeToStr(X) + '|' + DateTimeToStr(X) + '|' + DateTimeToStr(D) + CRLF;
  S := S + FormatDateTime('dddd, d. mmmm yyyy', X) + CRLF;
  S := S + FormatDateTime('ddd dd.mm.yy hh:nn:ss.zzz', X) + CRLF;
  S := S + FormatDateTime('d/m/yyyy h:n:s z mmm', X) + CRLF;
  S := S + FormatDateTime('"Heute ist" dddd', X) + ' ' + FormatDateTime('''Tag'' d', X) + CRLF;
  S := S + FormatDateTime('hh:mm', X) + ' ' + FormatDateTime('c', X) + ' ' + FormatDateTime('ddddd', X) + CRLF;
  S := S + FormatDateTime('t', X) + ' ' + FormatDateTime('tt', X) + ' ' + FormatDateTime('dddddd', X) + CRLF;
  S := S + FormatDateTime('hh:nn am/pm', X) + ' ' + FormatDateTime('h a/p', EncodeTime(9, 0, 0, 0)) + CRLF;
  for I := 1 to 7 do
    S := S + IntToStr(DayOfWeek(EncodeDate(2024, 1, I))) + FormatDateTime('ddd', EncodeDate(2024, 1, I)) + ' ';
  S := S + CRLF;
  for I := 1 to 12 do
    S := S + FormatDateTime('mmm', EncodeDate(2023, I, 1)) + ' ';
  S := S + CRLF;
  S := S + DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1)) + ' ' + DateToStr(IncMonth(EncodeDate(2024, 3, 31), -1)) + ' '
    + DateToStr(IncMonth(EncodeDate(2023, 12, 15), 14)) + ' ' + DateToStr(IncMonth(EncodeDate(2024, 5, 10))) + CRLF;
  S := S + BoolToStr(IsLeapYear(2000), True) + BoolToStr(IsLeapYear(1900), True) + BoolToStr(IsLeapYear(2024), True) + CRLF;
  Ok := TryEncodeDate(2023, 2, 29, X);
  S := S + BoolToStr(Ok, True) + ' ';
  Ok := TryEncodeDate(2023, 12, 31, X);
  S := S + BoolToStr(Ok, True) + ' ' + DateToStr(X) + CRLF;
  S := S + DateToStr(StrToDate('5.3.2024')) + ' ' + DateToStr(StrToDate('05.03.24')) + ' ' + DateToStr(StrToDate('1.1.80')) + CRLF;
  S := S + TimeToStr(StrToTime('7:05')) + ' ' + TimeToStr(StrToTime('23:59:58')) + CRLF;
  S := S + DateTimeToStr(StrToDateTime('24.12.2023 18:30:00')) + CRLF;
  try
    X := StrToDate('31.02.2024');
    S := S + 'kein Fehler' + CRLF;
  except
    on E: EConvertError do S := S + 'EConvertError' + CRLF;
  end;
  try
    X := EncodeDate(2024, 13, 1);
  except
    on E: EConvertError do S := S + 'EConvertError' + CRLF;
  end;
  try
    X := EncodeTime(24, 0, 0, 0);
  except
    on E: EConvertError do S := S + 'EConvertError' + CRLF;
  end;
  { arithmetic }
  D := EncodeDate(2024, 3, 1) - 1;
  S := S + DateToStr(D) + ' ' + IntToStr(Trunc(EncodeDate(2025, 1, 1) - EncodeDate(2024, 1, 1))) + ' '
    + DateToStr(EncodeDate(1899, 12, 30)) + ' ' + FloatToStr(EncodeDate(1900, 1, 1)) + ' ' + DateToStr(1) + CRLF;
  S := S + DateTimeToStr(EncodeDate(2024, 1, 1) + 1.5) + ' ' + FloatToStr(Frac(EncodeTime(18, 0, 0, 0))) + CRLF;
  S := S + DateToStr(EncodeDate(1, 1, 1)) + ' ' + DateToStr(EncodeDate(9999, 12, 31)) + ' ' + FloatToStr(EncodeDate(1, 1, 1)) + CRLF;
  if (Date <= Now) and (Now - Date < 1) and (Time < 1) then S := S + 'jetzt' + CRLF;
  SetBuffer(S);
end.
