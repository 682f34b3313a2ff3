; Border flash for the Commodore 64: cycles the border colour over a black screen until the
; space bar (or another key of the column BASIC leaves selected) is held.
; Load with LOAD "BORDER",8,1 and start with SYS 49152.
; Assembled by hand into border.prg (load address $C000 in its first two bytes); the bytes of
; each line stand in the comment beside it.

        * = $C000

start   LDA #$00        ; C000  A9 00     black
        STA $D021       ; C002  8D 21 D0  background colour
loop    INC $D020       ; C005  EE 20 D0  next border colour
        LDX #$00        ; C008  A2 00
delay   DEX             ; C00A  CA        256 turns between colours
        BNE delay       ; C00B  D0 FD
        LDA $DC01       ; C00D  AD 01 DC  keyboard rows, low while a key is down
        CMP #$FF        ; C010  C9 FF
        BEQ loop        ; C012  F0 F1
        RTS             ; C014  60        back to BASIC
