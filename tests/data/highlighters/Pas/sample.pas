{ Syntax highlighting }
procedure TForm1.Button1Click(Sender: TObject);
var
  Number, I, X: Integer;
begin
  Number := 123456;
  Caption := 'The Number is' + #32 + IntToStr(Number);
  for I := 0 to Number do
  begin
    Inc(X);
    Dec(X);
    X := X + 1.0;
    X := X - $5E;
  end;
  {$R+}
  asm
    mov AX, 1234H
    mov Number, AX
  end;
  {$R-}
end;