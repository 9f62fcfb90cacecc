* FoxPro demo
&& trailing comment style
LOCAL lnTotal, lnI
lnTotal = 0
FOR lnI = 1 TO 10
    lnTotal = lnTotal + lnI
ENDFOR
IF lnTotal > 50
    ? "Total: " + STR(lnTotal)
ENDIF
USE customers IN 0 SHARED
