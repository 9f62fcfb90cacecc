program OpenArrays;
type
  TIntArray = array of Integer;
var
  A, B: TIntArray;
  Names: array of String;
  Fixed: array[1..4] of Integer;
  S: String;
  I: Integer;

function SumOf(const Values: array of Integer): Integer;
var
  I: Integer;
begin
  Result := 0;
  I := High(Values);
  while I >= Low(Values) do
  begin
    Result := Result + Values[I];
    Dec(I);
  end;
end;

function Joined(Sep: String; Parts: array of String): String;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to High(Parts) do
  begin
    if I > 0 then Result := Result + Sep;
    Result := Result + Parts[I];
  end;
  Result := Result + ' (' + IntToStr(Length(Parts)) + ')';
end;

function Mean(const V: array of Double): Double;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to High(V) do Result := Result + V[I];
  if Length(V) > 0 then Result := Result / Length(V);
end;

function Show(const V: TIntArray): String;
var
  I: Integer;
begin
  Result := '[';
  for I := 0 to High(V) do
  begin
    if I > 0 then Result := Result + ',';
    Result := Result + IntToStr(V[I]);
  end;
  Result := Result + '] ' + IntToStr(Length(V)) + ' ' + IntToStr(High(V)) + ' ' + IntToStr(Low(V));
end;

begin
  S := IntToStr(SumOf([4, 5, 6])) + ' ' + IntToStr(SumOf([])) + ' ' + IntToStr(SumOf([7])) + #10;
  I := 10;
  S := S + IntToStr(SumOf([I, I * 2, Length('abc')])) + #10;
  S := S + Joined(', ', ['eins', 'zwei', 'drei']) + ' ' + Joined('-', []) + ' ' + Joined('/', ['a', 'b' + 'c']) + #10;
  S := S + FloatToStr(Mean([1, 2.5, 4])) + ' ' + FloatToStr(Mean([])) + #10;
  SetLength(A, 5);
  for I := 0 to 4 do A[I] := I * I;
  S := S + Show(A) + ' ' + IntToStr(SumOf(A)) + #10;
  B := Copy(A, 1, 3);
  S := S + Show(B) + #10;
  B := Copy(A, 3, 100);
  S := S + Show(B) + #10;
  B := Copy(A);
  B[0] := 42;
  S := S + Show(B) + ' ' + Show(A) + #10;
  B := Copy(A, 2);
  S := S + Show(B) + #10;
  B := Copy(A, 7, 2);
  S := S + Show(B) + #10;
  B := Copy(A, 0, 0);
  S := S + Show(B) + #10;
  SetLength(A, 0);
  S := S + Show(A) + ' ' + Show(Copy(A, 0, 2)) + #10;
  SetLength(Names, 2);
  Names[0] := 'x';
  Names[1] := 'y';
  S := S + Joined('+', Names) + ' ' + IntToStr(High(Names)) + IntToStr(Length(Copy(Names, 1, 1))) + Copy(Names, 1, 1)[0] + #10;
  for I := 1 to 4 do Fixed[I] := I;
  S := S + IntToStr(SumOf(Fixed)) + #10;
  SetBuffer(S);
end.
