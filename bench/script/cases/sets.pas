program Sets;
type
  TDay = (Mo, Di, Mi, Donn, Fr, Sa, So);
  TDays = set of TDay;
  TChars = set of Char;
const
  Weekend: TDays = [Sa, So];
  Vowels = ['a', 'e', 'i', 'o', 'u'];
var
  Work, Free, All, Some: TDays;
  D: TDay;
  Letters, Seen: TChars;
  Small: set of 0..31;
  S, T, U: String;
  I: Integer;

function Show(const X: TDays): String;
var
  D: TDay;
begin
  Result := '[';
  for D := Low(TDay) to High(TDay) do
    if D in X then Result := Result + IntToStr(Ord(D));
  Result := Result + ']';
end;

function B(V: Boolean): String;
begin
  if V then Result := 'T' else Result := 'F';
end;

begin
  Work := [Mo..Fr];
  Free := Weekend;
  All := Work + Free;
  S := Show(Work) + Show(Free) + Show(All) + Show(All - [Mi, Sa]) + Show(Work * [Fr, Sa, Mo]) + Show([]) + #10;
  S := S + B(All = [Mo..So]) + B(Work <> Free) + B([Mo, Di] <= Work) + B(Work >= [Di]) + B(Free <= Work) +
    B(Work * Free = []) + B(Mi in Work) + B(So in Work) + B(not (Sa in Free)) + #10;
  Some := [];
  Include(Some, Mi); Include(Some, So); Include(Some, Mi);
  Exclude(Some, Mo); Exclude(Some, So);
  D := Fr;
  Some := Some + [D, Succ(D)];
  S := S + Show(Some) + #10;
  Letters := ['a'..'z', 'A'..'Z', '_'];
  Seen := [];
  T := GetBuffer;
  for I := 1 to Length(T) do
    if T[I] in Letters then
    begin
      U := LowerCase(T[I]);
      Include(Seen, U[1]);
    end;
  for I := 0 to 255 do
    if Chr(I) in Seen then S := S + Chr(I);
  S := S + #10;
  for I := 1 to Length(T) do
    if T[I] in Vowels then S := S + T[I];
  S := S + #10;
  Small := [1, 3, 5..7];
  Small := Small + [31] - [5];
  for I := 0 to 31 do
    if I in Small then S := S + IntToStr(I) + ' ';
  S := S + B(3 in Small) + B(4 in Small) + B(0 in [0..3]) + #10;
  S := S + IntToStr(SizeOf(TDays)) + ' ' + IntToStr(SizeOf(TChars)) + #10;
  SetBuffer(S);
end.
