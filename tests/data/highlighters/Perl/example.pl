#!/usr/bin/perl
# Perl demo
use strict;
my %count = ();
my $total = 0x1F;
foreach my $line (<STDIN>) {
    chomp $line;
    $count{$line}++ if $line =~ /^\w+$/;
    $total += length($line);
}
print "Total: $total\n", 'single';
