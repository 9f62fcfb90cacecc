&scoped-define FirstChar 65
&scoped-define LastChar  90

def var i as int no-undo.
def var s as char no-undo.

function GetRandomChar returns char (input SomeValue as int):
  return chr(random({&FirstChar}, {&LastChar})).
end.

procedure ClearString:
  def input-output parameter str as char no-undo.
  str = "".
end.

/* Fill the string with random characters */
run ClearString(input-output s).
do i = 1 to 100:
  s = s + GetRandomChar(i).
end.
display s.