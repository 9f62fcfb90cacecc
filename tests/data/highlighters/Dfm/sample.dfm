{ Delphi/C++ Builder Form Definitions }
object TestForm: TTestForm
  Left = 273
  Top = 103
  Caption = 'TxEdit sample source'
end