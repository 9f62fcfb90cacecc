var
  S: String;
  I, P: Integer;

procedure Check(N: Integer);
begin
  if N > 2 then
    raise Exception.Create('zu groß: ' + IntToStr(N));
  S := S + 'ok' + IntToStr(N) + ' ';
end;

function Safe(N: Integer): Integer;
begin
  Result := -1;
  try
    Check(N);
    Result := N;
  finally
    S := S + 'finally' + IntToStr(N) + ' ';
  end;
end;

begin
  S := '';
  for I := 1 to 4 do
  begin
    try
      P := Safe(I);
      S := S + IntToStr(P) + ' ';
    except
      on E: Exception do S := S + '[' + E.Message + '] ';
    end;
  end;
  try
    try
      raise Exception.Create('innen');
    except
      S := S + 'bare ';
      raise;
    end;
  except
    on E: Exception do S := S + 'again ' + E.Message;
  end;
  try
    I := StrToInt('zwölf');
  except
    on E: EConvertError do S := S + ' convert';
  end;
  try
    try
      S := S + ' a';
      Exit;
    finally
      S := S + ' b';
      SetBuffer(S);
    end;
  finally
    S := S + ' c';
    SetBuffer(S);
  end;
end.
