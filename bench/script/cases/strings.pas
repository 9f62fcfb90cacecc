var
  S, R, W: String;
  I, P: Integer;
begin
  S := GetBuffer;
  R := '';
  { words reversed, trimmed, upper case first letters }
  S := Trim(S) + ' ';
  while Length(S) > 0 do
  begin
    P := Pos(' ', S);
    W := Copy(S, 1, P - 1);
    Delete(S, 1, P);
    S := TrimLeft(S);
    if W <> '' then
    begin
      W[1] := UpCase(W[1]);
      R := W + '|' + R;
    end;
  end;
  R := R + #13#10 + StringOfChar('=', 5) + IntToStr(Length(R));
  Insert('<<', R, 3);
  Insert('>>', R, 1000);
  Insert('[]', R, -4);
  R := R + #13#10 + LowerCase('MiXeD 123') + UpperCase('MiXeD') + TrimRight('  x  ') + '.';
  R := R + #13#10 + IntToStr(CompareText('abc', 'ABD')) + ' ' + IntToStr(CompareStr('a', 'B')) + ' ' + IntToStr(CompareText('Hallo', 'hallo'));
  R := R + #13#10 + Copy('abcdef', 3, 100) + Copy('abc', 5, 1) + Copy('abcdef', 2, -1) + Copy('abc', 2, 1);
  R := R + #13#10 + IntToStr(Pos('lo', 'hallo hallo')) + IntToStr(Pos('x', 'abc'));
  for I := 1 to 3 do R := R + Chr(Ord('a') + I) + IntToHex(I * 300, 4);
  R := R + #13#10 + IntToHex(-1, 2) + ' ' + IntToStr(StrToInt('  -42')) + ' ' + IntToStr(StrToIntDef('12x', -1)) + IntToStr(StrToInt('$ff'));
  SetBuffer(R);
end.
