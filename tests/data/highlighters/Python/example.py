#!/usr/bin/env python3
# Python demo
"""A doc string
over two lines"""
import sys

def total(values, scale=1.5):
    return sum(v * scale for v in values if v > 0x1F)

class Counter(object):
    pass

print("Total: %d" % total([1, 2, 3]), 'single', r'raw\n')
