program Demo;
{ a brace comment
  over two lines }
(* a paren comment *)
uses SysUtils;
var
  I, Total: Integer;
begin
  Total := $1F;
  for I := 1 to 10 do
    Total := Total + I * 2;
  asm
    mov eax, 1
  end;
  WriteLn('Total: ', Total, #13#10, 'it''s done'); // done
end.
