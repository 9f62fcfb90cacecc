#!/usr/bin/wish
# Tcl/Tk demo
set total 0
foreach i {1 2 3 4} {
    incr total $i
}
proc greet {name} {
    return "Hello, $name"
}
button .b -text [greet "Welt"] -command {exit}
pack .b
