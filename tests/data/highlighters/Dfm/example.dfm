object Form1: TForm1
  Left = 192
  Caption = 'Demo ''quoted'''
  Font.Name = 'MS Sans Serif'
  object Button1: TButton
    Caption = 'OK'
    OnClick = Button1Click
  end
  Items.Strings = (
    'one'
    'two')
  Data = {0A0B0C}
end
