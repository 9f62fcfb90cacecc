(* Syntax highlighting *)
load "Real";
fun PrintNumber(x: int) =
  let
    val Number = real(x) / 10.0;
    val Text = "The Number is " ^ Real.toString(~Number) ^ "\n";
  in
    print Text;
    if x = 0 then () else PrintNumber(x-1)
  end;