program StringCase;
const
  Stop = 'halt';
var
  Words: TStringList;
  I: Integer;
  S, W: String;
  C: Char;

function Kind(const W: String): String;
begin
  case LowerCase(W) of
    'rot', 'gelb', 'blau': Result := 'Farbe';
    'd'..'fz': Result := 'Bereich';
    '': Result := 'leer';
    Stop: Result := 'Ende';
    'a': Result := 'Buchstabe';
  else
    Result := 'anderes';
  end;
end;

begin
  Words := TStringList.Create;
  Words.CommaText := 'Rot,eins,fünf,zehn,,halt,a,A,b,BLAU,nein,neunzig';
  S := '';
  for I := 0 to Words.Count - 1 do
  begin
    W := Words[I];
    S := S + W + '=' + Kind(W) + #10;
  end;
  C := 'x';
  case C + 'y' of
    'xy': S := S + 'xy' + #10;
  end;
  case S of
    'nie': S := '';
  else
    S := S + 'sonst' + #10;
  end;
  Words.Free;
  SetBuffer(S);
end.
