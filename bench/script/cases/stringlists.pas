program StringLists;
const CRLF = #13#10;
var
  S, Name: String;
  L, L2: TStringList;
  I: Integer;
  Found: Boolean;
begin
  S := '';
  L := TStringList.Create;
  L2 := TStringList.Create;
  try
    L.Add('a b'); L.Add(''); L.Add('x,y'); L.Add('q"r'); L.Add('plain');
    S := S + L.CommaText + CRLF;
    L.Delimiter := ';'; L.QuoteChar := '''';
    S := S + L.DelimitedText + CRLF;
    L.Clear; L.Add(''); S := S + '[' + L.CommaText + ']';
    L.Clear; S := S + '[' + L.CommaText + ']' + CRLF;
    L.CommaText := 'a, b c,"d e",,"f""g"';
    for I := 0 to L.Count - 1 do S := S + '<' + L[I] + '>';
    S := S + CRLF;
    L.StrictDelimiter := True; L.Delimiter := ','; L.QuoteChar := '"';
    L.DelimitedText := 'a, b c,"d e",,"f""g"';
    for I := 0 to L.Count - 1 do S := S + '<' + L[I] + '>';
    S := S + ' ' + L.DelimitedText + CRLF;
    L.Clear;
    L.Add('n=v'); L.Add('novalue'); L.Add('=x'); L.Add('k=');
    S := S + '[' + L.Names[0] + '][' + L.Names[1] + '][' + L.Names[2] + '][' + L.ValueFromIndex[0] + '][' + L.Values['k']
      + '][' + L.Values['N'] + '][' + IntToStr(L.IndexOfName('K')) + '][' + IntToStr(L.IndexOfName('fehlt')) + ']' + CRLF;
    L.Values['n'] := 'neu'; L.Values['zusatz'] := '1';
    S := S + L.CommaText + CRLF;
    L.NameValueSeparator := ':'; L.Clear; L.Add('host:localhost'); S := S + L.Values['HOST'] + CRLF;
    L.Clear;
    L.Add('Birne'); L.Add('apfel'); L.Add('Zitrone'); L.Add('banane'); L.Add('_x'); L.Add('10'); L.Add('9');
    L.Sort;
    S := S + L.CommaText + ' ' + IntToStr(L.IndexOf('BIRNE')) + ' ' + IntToStr(L.IndexOf('Kiwi')) + CRLF;
    L.CaseSensitive := True;
    L.Sort;
    S := S + L.CommaText + ' ' + IntToStr(L.IndexOf('BIRNE')) + CRLF;
    L.CaseSensitive := False;
    L.Sorted := True;
    S := S + L.CommaText + CRLF;
    Found := L.Find('banane', I); S := S + BoolToStr(Found, True) + IntToStr(I) + ' ';
    Found := L.Find('c', I); S := S + BoolToStr(Found, True) + IntToStr(I) + ' ';
    S := S + IntToStr(L.Add('Kiwi')) + ' ' + IntToStr(L.Add('kiwi')) + ' ' + IntToStr(L.Count) + CRLF;
    try
      L.Insert(0, 'z');
    except
      on E: EStringListError do S := S + 'Insert sortiert: EStringListError' + CRLF;
    end;
    try
      L[0] := 'z';
    except
      on E: EStringListError do S := S + 'Zuweisung sortiert: EStringListError' + CRLF;
    end;
    try
      L.Move(0, 1);
    except
      on E: EStringListError do S := S + 'Move sortiert: EStringListError' + CRLF;
    end;
    L.Sorted := False;
    L.Clear;
    L.Text := 'a'#13#10'b'#13'c'#10#10;
    S := S + IntToStr(L.Count) + ' ' + L.Text + '|' + CRLF;
    L.Insert(1, 'x'); L.Exchange(0, 3); L.Move(0, 2); L.Delete(4);
    S := S + L.CommaText + CRLF;
    L2.Add('eins'); L2.Add('zwei');
    L.AddStrings(L2);
    S := S + L.CommaText + ' ';
    L.Assign(L2);
    S := S + L.CommaText + ' ' + IntToStr(L.Count) + CRLF;
    L.Append('drei');
    L.BeginUpdate; L.Add('vier'); L.EndUpdate;
    Name := GetCurrentDir + '/stringlists-case.tmp';
    L.SaveToFile(Name);
    L2.Clear;
    L2.LoadFromFile(Name);
    S := S + IntToStr(L2.Count) + ' ' + L2[3] + CRLF;
    DeleteFile(Name);
    try
      L2.LoadFromFile(Name);
    except
      on E: EFOpenError do S := S + 'EFOpenError' + CRLF;
    end;
    try
      S := S + L2[10];
    except
      on E: EStringListError do S := S + 'Index: EStringListError' + CRLF;
    end;
    L.Clear; L.Sorted := True; L.Duplicates := dupError;
    L.Add('a');
    try
      L.Add('A');
    except
      on E: EStringListError do S := S + 'dupError: EStringListError' + CRLF;
    end;
    L.Duplicates := dupAccept; L.Add('a'); L.Add('b');
    S := S + IntToStr(L.Count) + ' ' + IntToStr(L.IndexOf('b')) + CRLF;
    L.Sorted := False; L.Clear;
    L.AddObject('mit', L2); L.AddObject('ohne', nil);
    S := S + BoolToStr(L.Objects[0] = L2, True) + BoolToStr(L.Objects[1] = nil, True) + IntToStr(L.IndexOfObject(L2)) + CRLF;
  finally
    L.Free;
    L2.Free;
  end;
  SetBuffer(S);
end.
