::
  DUP ( comment )
  CODE
* sasm comment
LBL     A=0     W       note
                              RTN
        GOSBVL  =SAVPTR
        RPL
  CODEM
  A=0 W % c
  (* block
  *) !RPL
;
