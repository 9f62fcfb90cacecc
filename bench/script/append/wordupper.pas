{ The words of the buffer upper-cased into one result, as a user writes it. }
var
  S, R, W: String;
  I: Integer;
  C: Char;
begin
  S := GetBuffer;
  R := '';
  W := '';
  for I := 1 to Length(S) do
  begin
    C := S[I];
    if C in ['A'..'Z', 'a'..'z', '0'..'9', '_'] then
      W := W + C
    else if W <> '' then
    begin
      R := R + UpperCase(W) + ' ';
      W := '';
    end;
  end;
  if W <> '' then
    R := R + UpperCase(W) + ' ';
  SetBuffer(R);
end.
