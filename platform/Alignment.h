// Horizontal alignment of a text within its box.
#pragma once

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
