program Enums;
type
  TKind = (kNone, kWord, kNumber, kSpace, kOther);
  TMiddle = kWord..kSpace;
  TDigit = 0..9;
  TLower = 'a'..'z';
var
  K: TKind;
  M: TMiddle;
  D: TDigit;
  C: TLower;
  Counts: array[TKind] of Integer;
  Names: array[TKind] of String;
  S: String;
  I: Integer;

function KindOf(Ch: Char): TKind;
begin
  case Ch of
    'a'..'z', 'A'..'Z': Result := kWord;
    '0'..'9': Result := kNumber;
    ' ': Result := kSpace;
  else
    Result := kOther;
  end;
end;

function Describe(K: TKind): String;
begin
  case K of
    kNone: Result := 'nichts';
    kWord, kNumber: Result := 'Text';
    kSpace..kOther: Result := 'Rest';
  end;
end;

begin
  S := GetBuffer;
  for K := Low(TKind) to High(TKind) do
    Counts[K] := 0;
  Names[kNone] := 'none'; Names[kWord] := 'word'; Names[kNumber] := 'number';
  Names[kSpace] := 'space'; Names[kOther] := 'other';
  for I := 1 to Length(S) do
    Inc(Counts[KindOf(S[I])]);
  S := '';
  for K := kNone to kOther do
    S := S + Names[K] + '=' + IntToStr(Counts[K]) + ' ' + Describe(K) + #10;
  K := TKind(2);
  S := S + IntToStr(Ord(K)) + ' ' + IntToStr(Ord(Succ(K))) + ' ' + IntToStr(Ord(Pred(K))) + ' ' + Names[K] + #10;
  if (K > kWord) and (K <= kNumber) and (K <> kNone) then S := S + 'vergleich' + #10;
  Inc(K); S := S + Names[K];
  Dec(K, 2); S := S + ' ' + Names[K] + #10;
  M := kNumber;
  S := S + IntToStr(Ord(Low(TMiddle))) + IntToStr(Ord(High(TMiddle))) + IntToStr(Ord(M)) + #10;
  for K := High(TKind) downto Low(TKind) do S := S + IntToStr(Ord(K));
  S := S + #10;
  D := 7; C := 'q';
  S := S + IntToStr(D) + C + IntToStr(Low(TDigit)) + IntToStr(High(TDigit)) + Low(TLower) + High(TLower) + #10;
  S := S + IntToStr(High(Integer)) + ' ' + IntToStr(Low(Integer)) + ' ' + IntToStr(High(Byte)) + ' ' +
    IntToStr(High(Word)) + ' ' + IntToStr(Low(ShortInt)) + ' ' + IntToStr(High(Int64)) + ' ' + IntToStr(Ord(High(Char))) + #10;
  S := S + IntToStr(Ord(Low(Counts))) + IntToStr(Ord(High(Counts))) + ' ' + IntToStr(Ord(High(Boolean))) + #10;
  S := S + IntToStr(SizeOf(Integer)) + IntToStr(SizeOf(Byte)) + IntToStr(SizeOf(Word)) + IntToStr(SizeOf(Int64)) +
    IntToStr(SizeOf(Char)) + IntToStr(SizeOf(Boolean)) + IntToStr(SizeOf(Double)) + IntToStr(SizeOf(TKind)) +
    IntToStr(SizeOf(Counts)) + IntToStr(SizeOf(Cardinal)) + IntToStr(SizeOf(SmallInt)) + IntToStr(SizeOf(TDigit)) + #10;
  SetBuffer(S);
end.
