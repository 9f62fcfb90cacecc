* HP48 source demo
ASSEMBLE
        NIBASC  /HPHP48-X/
RPL
::
  CK1NOLASTWD
  DUP 1 + SWAP
  "a string" DROP
;
ENDCODE
