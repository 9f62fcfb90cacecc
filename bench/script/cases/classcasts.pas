program ClassCasts;
var
  Outer, Inner, Other: TStringList;
  O: TObject;
  St: TStream;
  S: String;
  I: Integer;

function Describe(O: TObject): String;
begin
  if O = nil then
    Result := 'nil'
  else if O is TStringList then
    Result := 'Liste mit ' + IntToStr(TStringList(O).Count)
  else if O is TMemoryStream then
    Result := 'Speicher ' + IntToStr((O as TStream).Size)
  else if O is Exception then
    Result := 'Fehler ' + Exception(O).Message
  else
    Result := 'Objekt';
end;

begin
  Outer := TStringList.Create;
  Inner := TStringList.Create;
  Inner.Add('x');
  Inner.Add('y');
  Outer.AddObject('innen', Inner);
  Outer.AddObject('leer', nil);
  St := TMemoryStream.Create;
  St.Write(I, 4);
  Outer.AddObject('strom', St);
  Outer.AddObject('fehler', Exception.Create('kaputt'));
  for I := 0 to Outer.Count - 1 do
    S := S + Outer[I] + ': ' + Describe(Outer.Objects[I]) + #10;
  TStringList(Outer.Objects[0]).Add('z');
  S := S + (Outer.Objects[0] as TStringList).CommaText + #10;
  Other := Outer.Objects[0] as TStringList;
  S := S + BoolToStr(Other = Inner, True) + ' ' + BoolToStr(Outer.Objects[1] is TObject, True) + ' '
    + BoolToStr(Inner is TStrings, True) + ' ' + BoolToStr(TObject(St) is TStringList, True) + ' '
    + BoolToStr(Inner is TObject, True) + #10;
  O := Outer.Objects[1] as TStringList;
  S := S + BoolToStr(O = nil, True) + #10;
  try
    Other := Outer.Objects[2] as TStringList;
    S := S + 'nicht erreicht';
  except
    on E: EInvalidCast do
      S := S + 'EInvalidCast' + #10;
  end;
  O := Inner;
  S := S + TStrings(O)[1] + #10;
  Outer.Objects[3].Free;
  St.Free;
  Inner.Free;
  Outer.Free;
  SetBuffer(S);
end.
