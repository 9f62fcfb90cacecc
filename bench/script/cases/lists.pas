var
  L, M: TStringList;
  I: Integer;
  S: String;
begin
  L := TStringList.Create;
  M := TStringList.Create;
  try
    L.Text := GetBuffer;
    for I := L.Count - 1 downto 0 do
      if Trim(L[I]) = '' then L.Delete(I);
    for I := 0 to L.Count - 1 do
      L[I] := IntToStr(I + 1) + ': ' + L[I];
    L.Add('zeta');
    L.Insert(0, 'alpha');
    L.Exchange(0, 1);
    M.Add('Birne');
    M.Add('apfel');
    M.Add('Citrone');
    M.Sort;
    S := M.Text;
    M.Clear;
    M.Sorted := True;
    M.Add('delta');
    M.Add('Beta');
    M.Add('alpha');
    S := S + M[0] + M[1] + M[2] + IntToStr(M.IndexOf('BETA')) + IntToStr(M.IndexOf('x'));
    L.Add(S);
    SetBuffer(L.Text);
  finally
    L.Free;
    M.Free;
  end;
end.
