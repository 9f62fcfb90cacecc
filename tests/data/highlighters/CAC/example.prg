* Clipper demo
/* a block comment
   over two lines */
#include "inkey.ch"
FUNCTION Main()
   LOCAL nTotal := 0, i
   FOR i := 1 TO 10
      nTotal += i
   NEXT
   ? "Total:", nTotal   // line comment
   RETURN NIL
