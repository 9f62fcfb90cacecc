{ Stand-ins of the script editor's host routines for Free Pascal: the buffer is read from the
  file named by the first argument and the last buffer is written to the second. The format
  settings are the German ones the interpreter uses (the texts are bytes in Windows-1252). }
unit scripthost;

{$mode objfpc}{$H+}

interface

procedure SetBuffer(const ABuffer: String);
function GetBuffer: String;
procedure NewTab;
function DeleteHTMLTags(const AText: String): String;

implementation

uses SysUtils, Classes;

var
  Input, Buffer: String;

function ReadAll(const Name: String): String;
var
  F: TFileStream;
begin
  Result := '';
  if Name = '' then Exit;
  F := TFileStream.Create(Name, fmOpenRead);
  try
    SetLength(Result, F.Size);
    if F.Size > 0 then F.ReadBuffer(Result[1], F.Size);
  finally
    F.Free;
  end;
end;

procedure WriteAll(const Name, Text: String);
var
  F: TFileStream;
begin
  if Name = '' then Exit;
  F := TFileStream.Create(Name, fmCreate);
  try
    if Length(Text) > 0 then F.WriteBuffer(Text[1], Length(Text));
  finally
    F.Free;
  end;
end;

procedure SetBuffer(const ABuffer: String);
begin
  Buffer := ABuffer;
end;

function GetBuffer: String;
begin
  Result := Input;
end;

procedure NewTab;
begin
  Buffer := '';
end;

function DeleteHTMLTags(const AText: String): String;
const
  Names: array[0..4] of String = ('&nbsp;', '&amp;', '&lt;', '&gt;', '&quot;');
  Chars: array[0..4] of Char = (' ', '&', '<', '>', '"');
var
  Plain: String;
  I, K, Depth: Integer;
  Done: Boolean;
begin
  Plain := '';
  Depth := 0;
  for I := 1 to Length(AText) do
    if AText[I] = '<' then Inc(Depth)
    else if AText[I] = '>' then begin if Depth > 0 then Dec(Depth) end
    else if Depth = 0 then Plain := Plain + AText[I];
  Result := '';
  I := 1;
  while I <= Length(Plain) do
  begin
    Done := False;
    if Plain[I] = '&' then
      for K := 0 to 4 do
        if Copy(Plain, I, Length(Names[K])) = Names[K] then
        begin
          Result := Result + Chars[K];
          Inc(I, Length(Names[K]));
          Done := True;
          Break;
        end;
    if not Done then
    begin
      Result := Result + Plain[I];
      Inc(I);
    end;
  end;
end;

procedure GermanFormats;
const
  Months: array[1..12] of String = ('Januar', 'Februar', 'M'#228'rz', 'April', 'Mai', 'Juni', 'Juli',
    'August', 'September', 'Oktober', 'November', 'Dezember');
  ShortMonths: array[1..12] of String = ('Jan', 'Feb', 'M'#228'r', 'Apr', 'Mai', 'Jun', 'Jul', 'Aug',
    'Sep', 'Okt', 'Nov', 'Dez');
  Days: array[1..7] of String = ('Sonntag', 'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag', 'Freitag',
    'Samstag');
  ShortDays: array[1..7] of String = ('So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa');
var
  I: Integer;
begin
  with DefaultFormatSettings do
  begin
    DateSeparator := '.';
    TimeSeparator := ':';
    ShortDateFormat := 'dd.mm.yyyy';
    LongDateFormat := 'dddd, d. mmmm yyyy';
    ShortTimeFormat := 'hh:nn';
    LongTimeFormat := 'hh:nn:ss';
    TimeAMString := 'AM';
    TimePMString := 'PM';
    DecimalSeparator := '.';
    ThousandSeparator := ',';
    CurrencyString := #128; { the euro sign }
    CurrencyFormat := 3;
    NegCurrFormat := 8;
    CurrencyDecimals := 2;
    TwoDigitYearCenturyWindow := 50;
    for I := 1 to 12 do
    begin
      LongMonthNames[I] := Months[I];
      ShortMonthNames[I] := ShortMonths[I];
    end;
    for I := 1 to 7 do
    begin
      LongDayNames[I] := Days[I];
      ShortDayNames[I] := ShortDays[I];
    end;
  end;
end;

initialization
  GermanFormats;
  Input := ReadAll(ParamStr(1));
  Buffer := Input;

finalization
  WriteAll(ParamStr(2), Buffer);

end.
