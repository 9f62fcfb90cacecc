; sample
  CODE	SEGMENT
    MOV AX, 0FFh ; x
    db "open
    jmp // c
# hash
