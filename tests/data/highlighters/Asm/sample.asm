; x86 assembly sample source
  CODE	SEGMENT	BYTE PUBLIC
    ASSUME	CS:CODE

    PUSH SS
    POP DS
    MOV AX, AABBh
    MOV	BYTE PTR ES:[DI], 255
    JMP SHORT AsmEnd

  welcomeMsg DB 'Hello World', 0

  AsmEnd:
    MOV AX, 0

  CODE	ENDS
END