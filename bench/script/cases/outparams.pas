program OutParams;
type
  TPair = record
    Name: String;
    Count: Integer;
  end;
var
  A, B: Integer;
  S, T: String;
  P: TPair;
  L: TStringList;
  Arr: array[0..2] of Integer;

procedure Two(out A: Integer);
begin
  A := 2;
end;

procedure Split(const Text: String; out Left, Right: String);
var
  K: Integer;
begin
  K := Pos('=', Text);
  if K = 0 then
  begin
    Left := Text;
    Exit;
  end;
  Left := Copy(Text, 1, K - 1);
  Right := Copy(Text, K + 1, Length(Text));
end;

procedure Cleared(out S: String);
begin
  S := S + '!';
end;

function TryHalf(N: Integer; out Half: Integer): Boolean;
begin
  Result := not Odd(N);
  if Result then Half := N div 2 else Half := -1;
end;

procedure Fill(out R: TPair);
begin
  R.Name := R.Name + 'neu';
  R.Count := 7;
end;

procedure Forward1(out X: Integer);
begin
  Two(X);
  X := X * 10;
end;

procedure MakeList(out L: TStringList);
begin
  L := TStringList.Create;
  L.Add('eins');
end;

begin
  Two(A);
  S := 'Zwei=' + IntToStr(A) + #10;
  Split('key=value', S, P.Name);
  S := S + '|' + P.Name + #10;
  T := 'vorher';
  Cleared(T);
  S := S + T + #10;
  if TryHalf(10, B) then S := S + IntToStr(B);
  if not TryHalf(7, B) then S := S + ' ' + IntToStr(B);
  S := S + #10;
  P.Name := 'alt';
  Fill(P);
  S := S + P.Name + ' ' + IntToStr(P.Count) + #10;
  Forward1(Arr[1]);
  S := S + IntToStr(Arr[1]) + #10;
  MakeList(L);
  S := S + L.Text;
  L.Free;
  SetBuffer(S);
end.
