// Syntax Highlighting
void __fastcall TForm1::Button1Click(TObject *Sender)
{
  int number = 123456;
  char c = 'a';
  Caption = "The number is " + IntToStr(i);
  for (int i = 0; i <= number; i++)
  {
    x -= 0xff;
    x -= 023;
    x += 1.0;
    x += @; /* illegal character */
  }
  #ifdef USE_ASM
    asm
    {
      ASM MOV AX, 0x1234
      ASM MOV i, AX
    }
  #endif
}