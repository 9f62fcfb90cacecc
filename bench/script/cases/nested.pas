program Nested;
var
  Log: String;

function Outer(N: Integer; var Total: Integer): String;
var
  Depth: Integer;
  Parts: TStringList;

  procedure Note(const S: String);
  begin
    Parts.Add(IntToStr(Depth) + ':' + S);
  end;

  function Sum(K: Integer): Integer;
    function Twice(X: Integer): Integer;
    begin
      Twice := X * 2 + N; { the parameter of the routine two levels up }
    end;
  begin
    Inc(Depth);
    if K <= 0 then
      Result := 0
    else
      Result := Twice(K) + Sum(K - 1);
    Note('sum ' + IntToStr(K) + '=' + IntToStr(Result));
    Dec(Depth);
  end;

  procedure Bump;
  begin
    Inc(Total, 100);
    Outer := 'gesetzt';
  end;

var
  Late: Integer;
begin
  Parts := TStringList.Create;
  Depth := 0;
  Late := Sum(N);
  Bump;
  Total := Total + Late;
  Result := Result + ' ' + Parts.CommaText;
  Parts.Free;
end;

procedure Counter;
var
  C: Integer;
  procedure Step; forward;
  procedure Run(Times: Integer);
  begin
    while Times > 0 do
    begin
      Step;
      Dec(Times);
    end;
  end;
  procedure Step;
  begin
    Inc(C);
    Log := Log + IntToStr(C);
  end;
  function Deep(K: Integer): Integer;
  begin
    if K = 0 then
      raise Exception.Create('unten bei ' + IntToStr(C));
    Result := Deep(K - 1);
  end;
begin
  C := 0;
  Run(5);
  try
    Deep(3);
  except
    on E: Exception do
      Log := Log + ' ' + E.Message;
  end;
  Run(2);
  Log := Log + #10;
end;

function Fact(N: Int64): Int64;
  function Go(K: Int64): Int64;
  begin
    if K > N then
      Go := 1
    else
      Go := K * Go(K + 1);
  end;
begin
  Fact := Go(1);
end;

var
  T: Integer;
begin
  T := 1;
  Log := Outer(3, T) + #10 + IntToStr(T) + #10;
  Counter;
  Log := Log + IntToStr(Fact(20)) + #10;
  SetBuffer(Log);
end.
