Attribute VB_Name = "Demo"
' Visual Basic demo
Option Explicit
Public Function Total(ByVal n As Long) As Long
    Dim i As Long
    For i = 1 To n
        Total = Total + i * &H1F
    Next i
    MsgBox "Total: " & Total, vbInformation
End Function
