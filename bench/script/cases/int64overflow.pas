program Int64Overflow;
const
  Big = High(Int64);
  Small = Low(Int64);
var
  K: Int64;
  I: Integer;
begin
  K := Low(Int64) - 1;
  K := 9223372036854775807 + 1;
  K := High(Int64) * 2;
  K := Big + 1;
  K := Small * -1;
  K := Big - 1;
  K := Small + 1;
  K := High(Int64) div 2 * 2;
  K := 1 shl 62;
  I := 1;
  K := Big + I;
  SetBuffer(IntToStr(K));
end.
