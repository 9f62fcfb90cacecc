{ Procedural types: variables, parameters, fields and arrays of them, "@" and nil, calls through
  them, and CustomSort with a compare function (a natural sort: numbers by their value). }
type
  TIntFunc = function(N: Integer): Integer;
  TTextProc = procedure(var S: String; const Part: String);
  TOp = record
    Name: String;
    F: TIntFunc;
  end;
var
  F, G: TIntFunc;
  P: TTextProc;
  Ops: array[1..3] of TOp;
  Table: array of TIntFunc;
  L: TStringList;
  S: String;
  I: Integer;

function Twice(N: Integer): Integer;
begin
  Result := 2 * N;
end;

function Square(N: Integer): Integer;
begin
  Result := N * N;
end;

function Negate(N: Integer): Integer;
begin
  Result := -N;
end;

procedure AddPart(var S: String; const Part: String);
begin
  S := S + '[' + Part + ']';
end;

function Apply(Fn: TIntFunc; N, Times: Integer): Integer;
begin
  Result := N;
  while Times > 0 do
  begin
    Result := Fn(Result);
    Dec(Times);
  end;
end;

function Pick(K: Integer): TIntFunc;
begin
  if K = 0 then
    Result := @Twice
  else if K = 1 then
    Result := @Square
  else
    Result := nil;
end;

{ Leading digits as a number first, then the text; equal numbers fall back to the whole line. }
function NumberOf(const S: String; var Rest: String): Integer;
var
  K: Integer;
begin
  K := 1;
  Result := 0;
  while (K <= Length(S)) and (S[K] >= '0') and (S[K] <= '9') do
  begin
    Result := Result * 10 + Ord(S[K]) - Ord('0');
    Inc(K);
  end;
  Rest := Copy(S, K, MaxInt);
end;

function Natural(List: TStringList; I, J: Integer): Integer;
var
  A, B, RestA, RestB: String;
  NA, NB: Integer;
begin
  A := List[I];
  B := List[J];
  NA := NumberOf(A, RestA);
  NB := NumberOf(B, RestB);
  if NA <> NB then
    Result := NA - NB
  else
    Result := CompareStr(RestA, RestB);
end;

begin
  S := '';
  F := @Twice;
  S := S + IntToStr(F(21)) + ' ';
  G := F;
  if (G = F) and (F <> nil) and Assigned(G) then
    S := S + 'gleich ';
  F := nil;
  if not Assigned(F) and (F = nil) then
    S := S + 'nil ';
  S := S + IntToStr(Apply(@Square, 3, 2)) + ' ' + IntToStr(Apply(@Twice, 1, 10)) + ' ';
  Ops[1].Name := 'doppelt'; Ops[1].F := @Twice;
  Ops[2].Name := 'quadrat'; Ops[2].F := @Square;
  Ops[3].Name := 'minus'; Ops[3].F := @Negate;
  for I := 1 to 3 do
    S := S + Ops[I].Name + '=' + IntToStr(Ops[I].F(7)) + ' ';
  SetLength(Table, 2);
  Table[0] := Pick(0);
  Table[1] := Pick(1);
  S := S + IntToStr(Table[0](5) + Table[1](5)) + ' ';
  if Pick(2) = nil then
    S := S + 'keine ';
  if @Twice <> @Square then
    S := S + 'verschieden ';
  P := @AddPart;
  P(S, 'a');
  P(S, 'b');
  L := TStringList.Create;
  L.Text := '10 Äpfel'#10'2 Birnen'#10'1 Kiwi'#10'100 Nüsse'#10'2 Apfelsinen'#10'33'#10'Zitrone';
  L.CustomSort(@Natural);
  S := S + #10 + L.Text;
  L.Free;
  SetBuffer(S);
end.
