program TypedConsts;
type
  TColor = (clRot, clGruen, clBlau);
  TColors = set of TColor;
  TEntry = record
    Name: String;
    Color: TColor;
    Sizes: array[1..3] of Integer;
  end;
  TMatrix = array[1..2, 1..2] of Double;
const
  Entries: array[0..2] of TEntry = (
    (Name: 'eins'; Color: clBlau; Sizes: (1, 2, 3)),
    (Name: 'zwei'; Color: clRot; Sizes: (4, 5, 6)),
    (Name: 'drei'; Color: clGruen; Sizes: (7, 8, 9)));
  ColorNames: array[TColor] of String = ('rot', 'gruen', 'blau');
  Warm: TColors = [clRot];
  Unit2: TMatrix = ((1.0, 0.0), (0.0, 1.0));
  Letters: set of Char = ['a'..'f'];
  Limit = 10;
  Half = Limit div 2;
var
  I, J: Integer;
  S: String;
  E: TEntry;
  M: TMatrix;
  C: TColor;

function Pick(Index: Integer): TEntry;
begin
  Result := Entries[Index];
  Result.Name := Result.Name + '!';
end;

function Total(const A: array of Integer): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := Low(A) to High(A) do
    Result := Result + A[I];
end;

begin
  S := '';
  for I := Low(Entries) to High(Entries) do
    S := S + Entries[I].Name + ':' + ColorNames[Entries[I].Color] + ':' + IntToStr(Entries[I].Sizes[2]) + ' ';
  S := S + #10;
  E := Pick(1);
  E.Sizes[1] := 40;
  S := S + E.Name + ' ' + IntToStr(E.Sizes[1]) + ' ' + IntToStr(Entries[1].Sizes[1]) + ' ' + Entries[1].Name + #10;
  M := Unit2;
  M[1, 2] := 2.5;
  S := S + FloatToStr(M[1, 2] + M[2, 2]) + ' ' + FloatToStr(Unit2[1, 2]) + #10;
  for C := Low(TColor) to High(TColor) do
    if C in Warm + [clBlau] then S := S + ColorNames[C] + ' ';
  S := S + #10;
  J := 0;
  for I := 0 to 255 do
    if Chr(I) in Letters then Inc(J);
  S := S + IntToStr(J) + ' ' + IntToStr(Half) + ' ' + IntToStr(Total(Entries[2].Sizes)) + #10;
  case Entries[0].Color of
    clRot: S := S + 'R';
    clGruen..clBlau: S := S + 'GB';
  end;
  S := S + ' ' + IntToStr(Ord(Succ(clRot))) + IntToStr(Ord(Pred(clBlau))) + #10;
  SetBuffer(S);
end.
