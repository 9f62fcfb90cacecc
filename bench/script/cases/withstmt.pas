program WithStmt;
type
  TPoint = record
    X, Y: Integer;
  end;
  TBox = record
    Name: String;
    TopLeft, Size: TPoint;
  end;
var
  P: TPoint;
  B: TBox;
  Boxes: array[1..3] of TBox;
  Dyn: array of TPoint;
  S: String;
  I, X: Integer;
  L: TStringList;

function Origin: TPoint;
begin
  Result.X := 4;
  Result.Y := 5;
end;

procedure Grow(var Box: TBox; By: Integer);
begin
  with Box, Size do
  begin
    X := X + By;
    Y := Y + By;
    Name := Name + '+';
  end;
end;

begin
  X := 99;
  with P do
  begin
    X := 1;
    Y := 2;
  end;
  S := IntToStr(P.X) + ',' + IntToStr(P.Y) + ' ' + IntToStr(X) + #10;
  B.Name := 'b';
  with B.TopLeft do X := 10;
  with B do
  begin
    Size := P;
    with Size do Y := Y * 10;
  end;
  Grow(B, 3);
  S := S + B.Name + ' ' + IntToStr(B.TopLeft.X) + ' ' + IntToStr(B.Size.X) + ',' + IntToStr(B.Size.Y) + #10;
  for I := 1 to 3 do
    with Boxes[I] do
    begin
      Name := 'box' + IntToStr(I);
      TopLeft.X := I * I;
    end;
  for I := 1 to 3 do
    with Boxes[I], TopLeft do
      S := S + Name + '=' + IntToStr(X) + ' ';
  S := S + #10;
  SetLength(Dyn, 2);
  with Dyn[1] do
  begin
    X := 7;
    Y := X + 1;
  end;
  S := S + IntToStr(Dyn[1].X) + IntToStr(Dyn[1].Y) + #10;
  with Origin do
    S := S + IntToStr(X + Y) + #10;
  L := TStringList.Create;
  with L do
  begin
    Add('zwei');
    Add('eins');
    Sorted := True;
    S := S + CommaText + ' ' + IntToStr(Count) + #10;
  end;
  with TStringList.Create do
    try
      Text := 'a'#10'b';
      S := S + IntToStr(Count) + Strings[1] + #10;
    finally
      Free;
    end;
  L.Free;
  SetBuffer(S);
end.
