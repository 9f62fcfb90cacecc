program Streams;
const CRLF = #13#10;
var
  S, T, Name: String;
  M, M2: TMemoryStream;
  SS: TStringStream;
  F: TFileStream;
  I, N: Integer;
  W: Word;
  K: Int64;
  D: Double;
  B: Byte;
  C: Char;
  A: array[0..3] of Byte;
  L: TStringList;
begin
  S := '';
  M := TMemoryStream.Create;
  try
    I := $11223344; M.Write(I, SizeOf(I));
    W := 65535; M.WriteBuffer(W, 2);
    K := -2; M.WriteBuffer(K, 8);
    D := 1.5; M.WriteBuffer(D, 8);
    C := 'x'; M.WriteBuffer(C, 1);
    T := 'Hallo'; M.WriteBuffer(T[1], Length(T));
    S := S + IntToStr(M.Size) + ' ' + IntToStr(M.Position) + CRLF;
    M.Position := 0;
    for N := 0 to 3 do A[N] := 0;
    M.ReadBuffer(A, 4);
    S := S + IntToHex(A[0], 2) + IntToHex(A[3], 2) + ' ';
    M.Position := 0; I := 0; M.ReadBuffer(I, 4); S := S + IntToHex(I, 8) + ' ';
    W := 0; M.ReadBuffer(W, 2); K := 0; M.ReadBuffer(K, 8); D := 0; M.ReadBuffer(D, 8); M.ReadBuffer(C, 1);
    S := S + IntToStr(W) + ' ' + IntToStr(K) + ' ' + FloatToStr(D) + ' ' + C + ' ';
    SetLength(T, 5); M.ReadBuffer(T[1], 5); S := S + T + ' ' + IntToStr(M.Position) + CRLF;
    S := S + IntToStr(M.Read(I, 4)) + ' ' + IntToStr(M.Seek(-5, soEnd)) + ' ' + IntToStr(M.Seek(-5, soFromEnd)) + ' ' + IntToStr(M.Read(A, 4)) + ' '
      + IntToStr(M.Seek(2, soFromCurrent)) + ' ' + IntToStr(M.Seek(0, soFromBeginning)) + CRLF;
    try
      M.Position := M.Size - 2;
      M.ReadBuffer(I, 4);
    except
      on E: EReadError do S := S + 'EReadError ' + IntToStr(M.Position) + CRLF;
    end;
    M.Position := 30; B := 9; M.Write(B, 1);
    S := S + IntToStr(M.Size) + ' ';
    M.Position := 28; M.ReadBuffer(B, 1); S := S + IntToStr(B) + ' ';
    M.Size := 4; S := S + IntToStr(M.Size) + ' ' + IntToStr(M.Position) + CRLF;
    M2 := TMemoryStream.Create;
    try
      S := S + IntToStr(M2.CopyFrom(M, 0)) + ' ' + IntToStr(M2.Size) + ' ' + IntToStr(M.Position) + ' ';
      M.Position := 1;
      S := S + IntToStr(M2.CopyFrom(M, 2)) + ' ' + IntToStr(M2.Size) + CRLF;
      M2.Clear;
      S := S + IntToStr(M2.Size) + IntToStr(M2.Position) + CRLF;
    finally
      M2.Free;
    end;
  finally
    M.Free;
  end;
  SS := TStringStream.Create('hallo');
  try
    S := S + IntToStr(SS.Position) + ' ' + IntToStr(SS.Size) + ' ' + SS.ReadString(3) + ' ' + IntToStr(SS.Position) + ' ' + SS.ReadString(10) + CRLF;
    SS.WriteString('XYZ'); S := S + SS.DataString + ' ' + IntToStr(SS.Size) + ' ';
    SS.Position := 1; SS.WriteString('e'); S := S + SS.DataString + ' ';
    SS.Size := 2; S := S + SS.DataString + ' ' + IntToStr(SS.Position) + CRLF;
    SS.Position := SS.Size;
    L := TStringList.Create;
    try
      L.Add('eins'); L.Add('zwei');
      L.SaveToStream(SS);
      SS.Position := 2;
      L.LoadFromStream(SS);
      S := S + IntToStr(L.Count) + ' ' + L[0] + ' ' + L[1] + CRLF;
    finally
      L.Free;
    end;
  finally
    SS.Free;
  end;
  Name := GetCurrentDir + '/streams-case.tmp';
  F := TFileStream.Create(Name, fmCreate);
  try
    T := 'Zeile 1'#13#10'Zeile 2';
    F.WriteBuffer(T[1], Length(T));
    S := S + IntToStr(F.Size) + ' ' + IntToStr(F.Position) + ' ' + ExtractFileName(F.FileName) + CRLF;
  finally
    F.Free;
  end;
  F := TFileStream.Create(Name, fmOpenReadWrite or fmShareExclusive);
  try
    F.Seek(6, soFromBeginning); C := '9'; F.WriteBuffer(C, 1);
    F.Position := 0; SetLength(T, F.Size); F.ReadBuffer(T[1], F.Size);
    S := S + T + CRLF;
    F.Size := 4; S := S + IntToStr(F.Size) + CRLF;
  finally
    F.Free;
  end;
  F := TFileStream.Create(Name, fmOpenRead or fmShareDenyWrite);
  try
    try
      F.WriteBuffer(C, 1);
    except
      on E: EWriteError do S := S + 'EWriteError' + CRLF;
    end;
  finally
    F.Free;
  end;
  DeleteFile(Name);
  try
    F := TFileStream.Create(Name, fmOpenRead);
    F.Free;
  except
    on E: EFOpenError do S := S + 'EFOpenError ' + BoolToStr(Pos('streams-case.tmp', E.Message) > 0, True) + CRLF;
  end;
  try
    F := TFileStream.Create('/nicht/da/x.tmp', fmCreate);
    F.Free;
  except
    on E: EFCreateError do S := S + 'EFCreateError ' + BoolToStr(Pos('x.tmp', E.Message) > 0, True) + CRLF;
  end;
  try
    F := TFileStream.Create(Name, fmOpenRead);
    F.Free;
  except
    on E: EStreamError do S := S + 'EStreamError' + CRLF;
  end;
  SetBuffer(S);
end.
