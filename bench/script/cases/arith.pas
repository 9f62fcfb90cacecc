var
  I, J: Integer;
  K: Int64;
  D, E: Double;
  B: Byte;
  W: Word;
  S: String;
begin
  S := '';
  I := -7; J := 2;
  S := S + IntToStr(I div J) + ' ' + IntToStr(I mod J) + ' ' + IntToStr(7 mod -2) + ' ' + IntToStr(-7 div -2);
  I := MaxInt; I := I + 1;
  S := S + #13#10 + IntToStr(I);
  I := 100000; I := I * I;
  S := S + ' ' + IntToStr(I);
  K := 100000; K := K * K;
  S := S + ' ' + IntToStr(K);
  B := 250; B := B + 10;
  W := 0; W := W - 1;
  S := S + ' ' + IntToStr(B) + ' ' + IntToStr(W);
  D := 10 / 4; E := 1 / 3;
  S := S + #13#10 + FloatToStr(D) + ' ' + FloatToStr(E) + ' ' + FloatToStr(E * 3) + ' ' + FloatToStr(0.1 + 0.2);
  S := S + #13#10 + FloatToStr(123456789012345678.0) + ' ' + FloatToStr(1e-7) + ' ' + FloatToStr(-2.5e-3) + ' ' + FloatToStr(100);
  S := S + #13#10 + IntToStr(Round(0.5)) + IntToStr(Round(1.5)) + IntToStr(Round(-0.5)) + IntToStr(Round(-1.5)) + IntToStr(Round(2.4999));
  S := S + ' ' + IntToStr(Trunc(9.99)) + IntToStr(Trunc(-9.99)) + ' ' + IntToStr(Abs(-5)) + FloatToStr(Abs(-2.5));
  S := S + ' ' + IntToStr(5 shl 2) + IntToStr(64 shr 3) + IntToStr(6 and 3) + IntToStr(6 or 3) + IntToStr(6 xor 3) + IntToStr(not 0);
  S := S + #13#10 + Format('%d|%5d|%-5d|%.3d|%x|%8.3f|%-8.2f|%.0f|%s|%5s|%-5s|%%', [1, 2, 3, 4, 255, 3.14159, 2.5, 2.5, 'x', 'ab', 'ab']);
  S := S + #13#10 + FloatToStr(StrToFloat('2.75')) + ' ' + IntToStr(Succ(5)) + IntToStr(Pred(5)) + Succ('a') + ' ' + IntToStr(Ord(True));
  if Odd(3) and not Odd(4) then S := S + ' odd';
  J := 0;
  if (1 < 2) or (1 div J = 0) then S := S + ' short';
  SetBuffer(S);
end.
