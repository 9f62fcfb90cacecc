(* Standard ML demo
   over two lines *)
fun fact 0 = 1
  | fact n = n * fact (n - 1);
val total = foldl (op +) 0 [1, 2, 3];
val text = "tab\t and \"quote\"";
val c = #"x";
datatype shape = Circle of real | Square of real;
