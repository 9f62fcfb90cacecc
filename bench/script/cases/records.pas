program Records;
type
  TPoint = record
    X, Y: Integer;
  end;
  TKind = (kLine, kBox);
  TShape = record
    Name: String;
    Kind: TKind;
    Corners: array[1..2] of TPoint;
    Tags: array of String;
  end;
  TPair = packed record A: Byte; B: Word; end;
const
  Origin: TPoint = (X: 0; Y: 0);
  Primes: array[1..5] of Integer = (2, 3, 5, 7, 11);
  KindNames: array[TKind] of String = ('Linie', 'Kasten');
  Grid: array[0..1, 0..2] of Integer = ((1, 2, 3), (4, 5, 6));
var
  P, Q: TPoint;
  A, B: TShape;
  List: array of TShape;
  Fixed: array[1..3] of TPoint;
  S: String;
  I, J: Integer;

function Pt(X, Y: Integer): TPoint;
begin
  Result.X := X;
  Result.Y := Y;
end;

function Show(const P: TPoint): String;
begin
  Result := '(' + IntToStr(P.X) + ',' + IntToStr(P.Y) + ')';
end;

procedure Move(var P: TPoint; DX, DY: Integer);
begin
  P.X := P.X + DX;
  P.Y := P.Y + DY;
end;

procedure Twice(P: TPoint);
begin
  P.X := P.X * 2;
end;

procedure Bump(var V: Integer);
begin
  Inc(V, 100);
end;

begin
  P := Pt(1, 2);
  Q := P;
  Q.X := 10;
  S := Show(P) + Show(Q) + Show(Origin) + #10;
  Move(P, 5, 5);
  Twice(P);
  Bump(Q.Y);
  S := S + Show(P) + Show(Q) + #10;
  A.Name := 'erste';
  A.Kind := kBox;
  A.Corners[1] := Pt(0, 0);
  A.Corners[2] := Pt(3, 4);
  SetLength(A.Tags, 2);
  A.Tags[0] := 'rot';
  A.Tags[1] := 'blau';
  B := A;
  B.Name := 'zweite';
  B.Corners[2].X := 99;
  B.Tags[0] := 'gruen';
  S := S + A.Name + ' ' + KindNames[A.Kind] + ' ' + Show(A.Corners[2]) + ' ' + A.Tags[0] + #10;
  S := S + B.Name + ' ' + Show(B.Corners[2]) + ' ' + B.Tags[0] + #10;
  SetLength(List, 3);
  for I := 0 to High(List) do
  begin
    List[I].Name := 'Nr' + IntToStr(I);
    List[I].Corners[1] := Pt(I, I * I);
  end;
  List[1] := List[2];
  List[1].Name := 'Kopie';
  for I := 0 to High(List) do
    S := S + List[I].Name + Show(List[I].Corners[1]) + ' ';
  S := S + #10;
  for I := 1 to 3 do Fixed[I] := Pt(I, -I);
  Bump(Fixed[2].X);
  for I := 1 to 3 do S := S + Show(Fixed[I]);
  S := S + #10;
  J := 0;
  for I := Low(Primes) to High(Primes) do J := J + Primes[I];
  S := S + IntToStr(J) + ' ' + IntToStr(Grid[1, 2]) + IntToStr(Grid[0, 1]) + ' ' + IntToStr(SizeOf(TPoint)) + #10;
  Primes[1] := 13;
  S := S + IntToStr(Primes[1]) + #10;
  SetBuffer(S);
end.
