{ The buffer copied one character at a time. }
var
  S, R: String;
  I: Integer;
begin
  S := GetBuffer;
  R := '';
  for I := 1 to Length(S) do
    R := R + S[I];
  SetBuffer(R);
end.
