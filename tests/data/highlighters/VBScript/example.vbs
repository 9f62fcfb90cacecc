' VBScript demo
Option Explicit
Dim total, i
total = 0
For i = 1 To 10
    total = total + i
Next
If total > 50 Then
    WScript.Echo "Total: " & total
End If
REM a remark
