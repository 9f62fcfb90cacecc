{ Dynamic arrays of several dimensions: SetLength of each level at once, Length and High of
  every level, growing and shrinking with the contents kept. }
var
  A: array of array of Integer;
  C: array of array of array of String;
  S: String;
  I, J, K: Integer;
begin
  SetLength(A, 2, 3);
  S := IntToStr(Length(A)) + 'x' + IntToStr(Length(A[0])) + ' High ' + IntToStr(High(A)) + ',' +
    IntToStr(High(A[1])) + #10;
  for I := 0 to High(A) do
    for J := 0 to High(A[I]) do
      A[I][J] := I * 10 + J;
  SetLength(A, 3, 4);
  for I := 0 to High(A) do
  begin
    for J := 0 to High(A[I]) do
      S := S + IntToStr(A[I, J]) + ' ';
    S := S + #10;
  end;
  SetLength(A[1], 1);
  S := S + 'Zeile 1: ' + IntToStr(Length(A[1])) + ', Zeile 2: ' + IntToStr(Length(A[2])) + #10;
  SetLength(A, 0, 5);
  S := S + 'leer: ' + IntToStr(Length(A)) + #10;
  SetLength(C, 2, 2, 3);
  for I := 0 to 1 do
    for J := 0 to 1 do
      for K := 0 to 2 do
        C[I][J][K] := Chr(Ord('a') + I) + Chr(Ord('a') + J) + IntToStr(K);
  for I := 0 to High(C) do
    for J := 0 to High(C[I]) do
      S := S + C[I, J, 0] + C[I, J, High(C[I, J])] + IntToStr(Length(C[I][J])) + ' ';
  SetBuffer(S);
end.
