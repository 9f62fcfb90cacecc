{ Exceptions made with a formatted message, on every class a script meets. }
var
  S: String;
  N: Integer;

procedure Fail(K: Integer);
begin
  case K of
    0: raise Exception.CreateFmt('Wert %d ist zu groß (%s)', [K, 'null']);
    1: raise EConvertError.CreateFmt('''%s'' ist keine Zahl', ['x1']);
    2: raise ERangeError.CreateFmt('Index %d außerhalb 0..%d', [K, 1]);
    3: raise EStringListError.CreateFmt('Listenindex (%d)', [K]);
    4: raise EDivByZero.CreateFmt('%s / %d', ['a', 0]);
    5: raise EInOutError.CreateFmt('Datei %s: %.2f', ['a.txt', 2.5]);
    6: raise EInvalidCast.CreateFmt('%s', ['Cast']);
    7: raise EStreamError.CreateFmt('Strom %d%%', [50]);
    8: raise EFCreateError.CreateFmt('%5s|', ['neu']);
    9: raise EFOpenError.CreateFmt('%-5s|', ['auf']);
    10: raise EReadError.CreateFmt('%x', [255]);
    11: raise EWriteError.CreateFmt('%s%s', ['ab', 'cd']);
  else
    raise EOutOfMemory.CreateFmt('ohne Argumente', []);
  end;
end;

begin
  S := '';
  for N := 0 to 12 do
    try
      Fail(N);
    except
      on E: EConvertError do S := S + 'Konvertierung: ' + E.Message + #10;
      on E: Exception do S := S + E.ClassName + ': ' + E.Message + #10;
    end;
  SetBuffer(S);
end.
