// Named character entities of HTML 4 for the Latin-1 part of the ANSI code page.
#pragma once

// The entity name of a byte from 161 to 255 ("iexcl" .. "yuml", without '&' and ';');
// nullptr for every other byte.
const char* Latin1EntityName(unsigned char b);
