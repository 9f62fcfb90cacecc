{ BoolToStr with the texts for true and false. }
var
  S: String;
  I: Integer;
begin
  S := '';
  for I := 0 to 3 do
    S := S + BoolToStr(Odd(I), 'ja', 'nein') + ' ' + BoolToStr(I > 1, 'groß', '') + '|';
  S := S + BoolToStr(True, True) + ' ' + BoolToStr(False, True) + ' ' + BoolToStr(True);
  SetBuffer(S);
end.
