' Syntax highlighting
Function PrintNumber
  Dim Number
  Dim X

  Number = 123456
  Response.Write "The number is " & number

  For I = 0 To Number
    X = X + &h4c
    X = X - &o8
    X = X + 1.0
  Next

  I = I + @;  ' illegal character
End Function