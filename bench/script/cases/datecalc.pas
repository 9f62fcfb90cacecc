program DateCalc;
const CRLF = #13#10;
var
  S: String;
  D, X: TDateTime;
  Y, M, Dd, H, N, Sec, Ms: Word;
begin
  S := '';
  D := EncodeDateTime(2023, 12, 31, 23, 59, 30, 500);
  S := S + DateTimeToStr(D) + ' ' + FormatDateTime('zzz', D) + CRLF;
  S := S + DateTimeToStr(IncDay(D)) + ' ' + DateTimeToStr(IncWeek(D, 2)) + ' ' + DateTimeToStr(IncHour(D, 1)) + CRLF;
  S := S + DateTimeToStr(IncMinute(D, 1)) + ' ' + DateTimeToStr(IncSecond(D, 30)) + ' ' + DateTimeToStr(IncYear(EncodeDate(2024, 2, 29))) + CRLF;
  DecodeDateTime(D, Y, M, Dd, H, N, Sec, Ms);
  S := S + IntToStr(Y) + IntToStr(M) + IntToStr(Dd) + IntToStr(H) + IntToStr(N) + IntToStr(Sec) + IntToStr(Ms) + CRLF;
  S := S + IntToStr(YearOf(D)) + ' ' + IntToStr(MonthOf(D)) + ' ' + IntToStr(DayOf(D)) + ' ' + IntToStr(HourOf(D)) + ' '
    + IntToStr(MinuteOf(D)) + ' ' + IntToStr(SecondOf(D)) + ' ' + IntToStr(MilliSecondOf(D)) + CRLF;
  S := S + IntToStr(DaysInAMonth(2024, 2)) + ' ' + IntToStr(DaysInAMonth(2023, 2)) + ' ' + IntToStr(DaysInMonth(EncodeDate(2024, 4, 10)))
    + ' ' + IntToStr(DayOfTheWeek(EncodeDate(2024, 1, 7))) + ' ' + IntToStr(DayOfWeek(EncodeDate(2024, 1, 7))) + CRLF;
  S := S + IntToStr(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31))) + ' '
    + IntToStr(DaysBetween(EncodeDate(2024, 1, 2) + 0.25, EncodeDate(2024, 1, 1) + 0.5)) + CRLF;
  S := S + DateToStr(DateOf(D)) + ' ' + TimeToStr(TimeOf(D)) + ' ' + BoolToStr(IsValidDate(2023, 2, 29), True)
    + ' ' + BoolToStr(SameDate(D, EncodeDate(2023, 12, 31)), True) + CRLF;
  S := S + IntToStr(CompareDate(D, EncodeDate(2024, 1, 1))) + IntToStr(CompareDateTime(D, D))
    + IntToStr(CompareTime(EncodeTime(10, 0, 0, 0), EncodeTime(9, 0, 0, 0))) + CRLF;
  if TryStrToDate('29.02.2023', X) then S := S + 'ja ' else S := S + 'nein ';
  if TryStrToDate('28.02.2023', X) then S := S + DateToStr(X) + ' ' else S := S + 'nein ';
  if TryStrToTime('25:00', X) then S := S + 'ja ' else S := S + 'nein ';
  if TryStrToTime('12:30:15', X) then S := S + TimeToStr(X) + CRLF else S := S + 'nein' + CRLF;
  S := S + DateToStr(StrToDateDef('kein Datum', EncodeDate(2000, 1, 1))) + ' ' + DateTimeToStr(StrToDateTime('1.2.2003')) + ' '
    + TimeToStr(StrToDateTime('10:11:12')) + CRLF;
  { before the epoch the time counts away from zero }
  X := EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  S := S + FloatToStr(X) + ' ' + DateTimeToStr(X) + ' ' + DateTimeToStr(IncHour(X, 24)) + CRLF;
  S := S + DateTimeToStr(-1.25) + ' ' + DateTimeToStr(0.5) + ' ' + TimeToStr(0.999999999) + CRLF;
  S := S + FormatDateTime('yyyy-mm-dd"T"hh:nn:ss', EncodeDate(2024, 10, 3) + EncodeTime(8, 9, 10, 0)) + ' '
    + FormatDateTime('hh:nn', 0.75) + ' ' + FormatDateTime('ampm', 0.75) + ' ' + FormatDateTime('d/m', 0) + CRLF;
  SetBuffer(S);
end.
