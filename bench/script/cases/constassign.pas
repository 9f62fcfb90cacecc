program ConstAssign;
const
  Limit = 10;
  Name = 'abc';
  Pi2 = 6.28;
  Flags = [1, 2];
var
  I: Integer;
  S: String;
begin
  Limit := 5;
  I := Limit;
  Name := 'x';
  S := Name;
  Pi2 := 1;
  Flags := [];
  I := 1;
  SetBuffer(S + IntToStr(I));
end.
