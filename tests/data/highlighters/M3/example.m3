(* Modula-3 demo
   (* nested *) comment *)
MODULE Demo EXPORTS Main;
IMPORT IO, Fmt;
VAR total: INTEGER := 0;
BEGIN
  FOR i := 1 TO 10 DO
    INC(total, i);
  END;
  IO.Put("Total: " & Fmt.Int(total) & "\n");
END Demo.
