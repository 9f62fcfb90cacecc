program Test;
const N = 10; CRLF = #13#10;
type TArr = array of Integer;
var
  S, T: String;
  I, J: Integer;
  K: Int64;
  D: Double;
  L: TStringList;
  A: array[1..5] of Integer;
  B: TArr;
  C: Char;

function Fib(N: Integer): Integer;
begin
  if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2);
end;

procedure Swap(var X, Y: Integer);
var T: Integer;
begin
  T := X; X := Y; Y := T;
end;

function Sum(const Arr: array of Integer): Integer;
var I: Integer;
begin
  Result := 0;
  for I := Low(Arr) to High(Arr) do Result := Result + Arr[I];
end;

begin
  S := '';
  S := S + IntToStr(Fib(15)) + CRLF;
  I := 3; J := 4; Swap(I, J); S := S + Format('%d %d|%5d|%-5d|%x|%.2f|%s|%%', [I, J, 42, 42, 255, 3.14159, 'ab']) + CRLF;
  S := S + IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 2) + CRLF;
  S := S + Copy('abcdef', 0, 2) + '|' + IntToStr(Pos('', 'abc')) + CRLF;
  S := S + FloatToStr(1/3) + ' ' + FloatToStr(2.5) + ' ' + FloatToStr(1e20) + ' ' + FloatToStr(0.00001) + CRLF;
  S := S + IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)) + CRLF;
  for I := 1 to 5 do A[I] := I * I;
  SetLength(B, 3); B[0] := 1; B[1] := 2; B[2] := 3;
  S := S + IntToStr(Sum(A)) + ' ' + IntToStr(Sum(B)) + ' ' + IntToStr(Length(B)) + CRLF;
  L := TStringList.Create;
  try
    L.Text := 'b'#13'a'#10'c'#13#10;
    L.Sort;
    S := S + IntToStr(L.Count) + L[0] + L.Strings[2] + IntToStr(L.IndexOf('B')) + CRLF;
  finally
    L.Free;
  end;
  try
    I := 0;
    J := 5 div I;
  except
    on E: Exception do S := S + E.ClassName + CRLF;
  end;
  try
    raise Exception.Create('eigene');
  except
    on E: EConvertError do S := S + 'falsch';
    on E: Exception do S := S + 'ok ' + E.Message + CRLF;
  end;
  C := 'x';
  case C of
    'a'..'f': S := S + 'af';
    'x', 'y': S := S + 'xy';
  else S := S + 'else';
  end;
  I := MaxInt; I := I + 1; S := S + IntToStr(I) + CRLF;
  K := 1; K := K shl 40; S := S + IntToStr(K) + CRLF;
  T := 'hallo'; T[1] := 'H'; S := S + T + UpperCase(T) + AnsiUpperCase('abc') + CRLF;
  I := 0; while True do begin Inc(I); if I > 10 then Break; if Odd(I) then Continue; end;
  repeat Dec(I) until I < 5;
  S := S + IntToStr(I) + ' ' + CRLF;
  SetBuffer(S);
end.
