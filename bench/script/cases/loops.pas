var
  I, J, N, Count: Integer;
  S: String;
  Primes: array[2..100] of Boolean;
begin
  S := '';
  for I := 2 to 100 do Primes[I] := True;
  for I := 2 to 10 do
    if Primes[I] then
    begin
      J := I * I;
      while J <= 100 do
      begin
        Primes[J] := False;
        J := J + I;
      end;
    end;
  Count := 0;
  for I := 2 to 100 do
    if Primes[I] then
    begin
      Inc(Count);
      S := S + IntToStr(I) + ' ';
    end;
  S := S + #13#10 + IntToStr(Count);
  N := 0;
  for I := 10 downto 1 do
  begin
    if I mod 3 = 0 then Continue;
    if I = 2 then Break;
    N := N + I;
  end;
  S := S + ' ' + IntToStr(N);
  I := 5;
  for J := I to I + 3 do I := I + 10;  { bounds evaluated once }
  S := S + ' ' + IntToStr(I);
  N := 0;
  repeat
    N := N + 7;
  until N > 50;
  S := S + ' ' + IntToStr(N);
  for I := 1 to 0 do S := S + 'never';
  J := 0;
  for I := 1 to 3 do
    for N := 1 to 3 do
      if (I + N) in [2, 4..5] then Inc(J, I * N);
  S := S + ' ' + IntToStr(J);
  case J of
    0: S := S + ' zero';
    1..9: S := S + ' small';
    10, 11, 12: S := S + ' ten-ish';
  else
    S := S + ' big';
  end;
  SetBuffer(S);
end.
