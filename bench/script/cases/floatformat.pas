program FloatFormat;
const
  Values: array[0..9] of Double = (0, 1, -1.5, 3.14159265358979, 1234567.891, -0.000123456, 1e20, 123.456e-10, 0.5, 99999.995);
var
  S: String;
  I, P, D: Integer;
  F: TFloatFormat;
begin
  S := '';
  for I := Low(Values) to High(Values) do
  begin
    for F := ffGeneral to ffCurrency do
      S := S + FloatToStrF(Values[I], F, 15, 2) + ' | ';
    S := S + #10;
    for P := 1 to 7 do
      S := S + FloatToStrF(Values[I], ffGeneral, P, 0) + ' ' + FloatToStrF(Values[I], ffExponent, P, 1) + ' '
        + FloatToStrF(Values[I], ffFixed, P, 3) + ' ' + FloatToStrF(Values[I], ffNumber, P, 1) + '; ';
    S := S + #10;
    for D := 0 to 4 do
      S := S + FloatToStrF(Values[I], ffExponent, 4, D) + ' ' + FloatToStrF(Values[I], ffFixed, 18, D) + ' '
        + FloatToStrF(Values[I], ffNumber, 18, D) + ' ' + FloatToStrF(Values[I], ffCurrency, 18, D) + '; ';
    S := S + #10;
  end;
  S := S + FloatToStrF(1.5, ffFixed, 0, 0) + ' ' + FloatToStrF(2.5, ffFixed, 1, 0) + ' ' + FloatToStrF(7, ffGeneral, 20, 0) + #10;
  S := S + '[' + Format('%*d', [6, 42]) + '] [' + Format('%-*d', [6, 42]) + '] [' + Format('%.*f', [3, 3.14159]) + '] ['
    + Format('%*.*f', [10, 2, 2.71828]) + '] [' + Format('%*s|%-*s', [5, 'ab', 4, 'cd']) + '] [' + Format('%.*d', [5, 42]) + ']'
    + ' [' + Format('%*d', [0, 7]) + '] [' + Format('%.*s', [2, 'abcdef']) + '] [' + Format('%.*e', [4, 12345.678]) + ']' + #10;
  SetBuffer(S);
end.
