* 68HC11 demo
        ORG     $C000
START   LDAA    #$10        load the counter
LOOP    DECA
        BNE     LOOP
        STAA    $1000
        LDX     #TABLE
        JMP     START
TABLE   FCB     1,2,3,%1010
        END
