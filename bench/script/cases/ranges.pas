program Ranges;
type
  TDigit = 0..9;
  TSmall = -5..5;
var
  I: Integer;
  B: Byte;
  D: TDigit;
  T: TSmall;
  W: Word;
  K: Int64;
  S: String;
begin
  { Arithmetic at run time wraps to the width the variable is stored in. }
  B := 250;
  B := B + 10;
  I := MaxInt;
  I := I + 1;
  W := 0;
  W := W - 1;
  D := 9;
  D := D + 250;
  T := -5;
  T := T - 124;
  K := High(Integer);
  K := K + 1;
  S := IntToStr(B) + ' ' + IntToStr(I) + ' ' + IntToStr(W) + ' ' + IntToStr(D) + ' ' + IntToStr(T) + ' ' + IntToStr(K) + #10;
  B := Byte(300);
  I := Integer(High(Cardinal));
  S := S + IntToStr(B) + ' ' + IntToStr(I) + ' ' + IntToStr(High(Cardinal)) + ' ' + IntToStr(Low(SmallInt)) + #10;
  B := 255;
  I := -2147483648;
  K := 9223372036854775807;
  S := S + IntToStr(B) + ' ' + IntToStr(I) + ' ' + IntToStr(K) + #10;
  SetBuffer(S);
end.
