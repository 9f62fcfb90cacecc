#!/usr/local/bin/tclsh
if {$argc < 2} {
	puts stderr "Usage: $argv0 infile outfile"
	exit 1
}