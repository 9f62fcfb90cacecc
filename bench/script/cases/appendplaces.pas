{ Strings grown by "S := S + ..." in every place a string lives: a variable, a function's
  result, a record field, inside with, an array element, var and out parameters, an outer
  routine's variable; also the parts that read the string itself. }
type
  TEntry = record
    Name: String;
    Count: Integer;
  end;
var
  R, T: String;
  E: TEntry;
  L: array of String;
  F: array[1..2] of TEntry;
  I: Integer;

procedure Grow(var S: String; N: Integer);
var
  K: Integer;
begin
  for K := 1 to N do
    S := S + Chr(Ord('a') + K - 1);
end;

procedure Fresh(out S: String);
begin
  S := S + 'neu';
end;

function Joined(N: Integer): String;
var
  K: Integer;
  procedure Add(const X: String);
  begin
    Result := Result + X + ',';
  end;
begin
  Result := '';
  for K := 1 to N do
    Add(IntToStr(K));
end;

begin
  R := 'x';
  R := R + R;
  R := R + '-' + R + '-';
  R := R + Copy(R, 1, 2) + IntToStr(Length(R));
  E.Name := 'e';
  with E do
  begin
    Name := Name + 'in';
    Count := Length(Name);
  end;
  E.Name := E.Name + '!' + E.Name;
  SetLength(L, 3);
  for I := 0 to 8 do
    L[I mod 3] := L[I mod 3] + IntToStr(I);
  F[2].Name := 'f';
  for I := 1 to 3 do
    F[2].Name := F[2].Name + F[2].Name;
  T := 'alt';
  Grow(T, 4);
  Grow(L[1], 2);
  Fresh(T);
  SetBuffer(R + '|' + E.Name + IntToStr(E.Count) + '|' + L[0] + ' ' + L[1] + ' ' + L[2] + '|' + F[2].Name + '|' +
    T + '|' + Joined(5));
end.
