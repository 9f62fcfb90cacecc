{ FillChar over arrays, records and strings (zeros, blanks, byte patterns), and Move between
  arrays, within one array (overlapping) and between a string and a character array. }
type
  TPoint = record
    X, Y: Integer;
    Tag: Char;
    Name: String;
    Hits: array[1..3] of Word;
  end;
var
  A: array[1..6] of Integer;
  B: array[0..5] of Integer;
  W: array[1..4] of Word;
  Buf: array[1..8] of Char;
  P, Q: TPoint;
  S: String;
  I: Integer;

function Ints: String;
var
  K: Integer;
begin
  Result := '';
  for K := 1 to 6 do
    Result := Result + IntToStr(A[K]) + ' ';
end;

begin
  for I := 1 to 6 do
    A[I] := I * 11;
  FillChar(A, SizeOf(A), 0);
  S := Ints + '| ';
  FillChar(A, SizeOf(A), $FF);
  S := S + Ints + '| ';
  FillChar(A, 2 * SizeOf(Integer), 1);
  S := S + Ints + '| ';
  FillChar(A[4], 3 * SizeOf(Integer), 0);
  S := S + Ints + #10;
  FillChar(W, SizeOf(W), $80);
  S := S + IntToStr(W[1]) + ' ' + IntToStr(W[4]) + #10;
  FillChar(Buf, SizeOf(Buf), ' ');
  Buf[1] := '[';
  Buf[8] := ']';
  for I := 1 to 8 do
    S := S + Buf[I];
  S := S + #10;
  P.X := 5; P.Y := 7; P.Tag := 'p'; P.Name := 'Punkt'; P.Hits[2] := 9;
  FillChar(P, SizeOf(P), 0);
  S := S + IntToStr(P.X) + IntToStr(P.Y) + IntToStr(Ord(P.Tag)) + '"' + P.Name + '"' + IntToStr(P.Hits[2]) + #10;
  for I := 1 to 6 do
    A[I] := I;
  Move(A, B, SizeOf(A));
  for I := 0 to 5 do
    S := S + IntToStr(B[I]);
  Move(A[1], A[3], 4 * SizeOf(Integer));
  S := S + ' ' + Ints;
  Move(A[3], A[1], 4 * SizeOf(Integer));
  S := S + '| ' + Ints + #10;
  P.X := 1; P.Y := 2; P.Tag := 'q'; P.Name := 'Kopie';
  Move(P, Q, SizeOf(P));
  P.Name := 'anders';
  S := S + IntToStr(Q.X) + IntToStr(Q.Y) + Q.Tag + Q.Name + #10;
  S := S + 'abcdefgh';
  Move(S[Length(S) - 7], Buf, 8);
  Buf[1] := 'A';
  for I := 1 to 8 do
    S := S + Buf[I];
  FillChar(S[Length(S) - 3], 2, '-');
  SetBuffer(S);
end.
