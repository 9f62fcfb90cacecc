/* Progress demo
   /* nested */ comment */
DEFINE VARIABLE total AS INTEGER NO-UNDO.
DEFINE VARIABLE i AS INTEGER NO-UNDO.
DO i = 1 TO 10:
    total = total + i.
END.
DISPLAY "Total:" total.
FOR EACH customer WHERE customer.balance > 100:
    DISPLAY customer.name.
END.
