var
  S: String;
  A: array of Integer;
  I: Integer;

function Fact(N: Integer): Int64;
begin
  if N <= 1 then Fact := 1 else Fact := N * Fact(N - 1);
end;

function Ack(M, N: Integer): Integer;
begin
  if M = 0 then begin Result := N + 1; Exit; end;
  if N = 0 then Result := Ack(M - 1, 1)
  else Result := Ack(M - 1, Ack(M, N - 1));
end;

procedure QSort(var A: array of Integer; Lo, Hi: Integer);
var I, J, P, T: Integer;
begin
  I := Lo; J := Hi; P := A[(Lo + Hi) div 2];
  repeat
    while A[I] < P do Inc(I);
    while A[J] > P do Dec(J);
    if I <= J then begin T := A[I]; A[I] := A[J]; A[J] := T; Inc(I); Dec(J); end;
  until I > J;
  if Lo < J then QSort(A, Lo, J);
  if I < Hi then QSort(A, I, Hi);
end;

begin
  S := IntToStr(Fact(20)) + ' ' + IntToStr(Ack(2, 3));
  SetLength(A, 20);
  for I := 0 to High(A) do A[I] := (I * 7919) mod 31;
  QSort(A, 0, High(A));
  for I := 0 to High(A) do S := S + ' ' + IntToStr(A[I]);
  SetBuffer(S);
end.
