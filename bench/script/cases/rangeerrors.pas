program RangeErrors;
type
  TKind = (kA, kB, kC);
  TMiddle = kB..kC;
var
  I: Integer;
  B: Byte;
  D: 0..9;
  W: Word;
  C: 'a'..'z';
  M: TMiddle;
  A: array[1..3] of Integer;
  S: ShortInt;
begin
  I := 2147483648;
  B := 300;
  D := 10;
  W := -1;
  C := 'A';
  M := kA;
  for I := 2147483648 to 4 do ;
  A[4] := 1;
  S := 128;
  case B of 256: ; end;
  I := MaxInt + 1;
  B := 255;
  S := -128;
  SetBuffer(IntToStr(I + B + S));
end.
