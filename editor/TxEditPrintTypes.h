// Types the printing units share: frame and unit enumerations, print events, the print error,
// roman page numbers and printer-resolution fonts.
#pragma once
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/Object.h"
#include "platform/Set.h"
#include <functional>
#include <string>

class QFont;

enum TFrameType { ftLine, ftBox, ftShaded };
using TFrameTypes = TSet<TFrameType, 3>;

enum TUnitSystem { usMM, usCM, usInch, muThousandthsOfInches };

enum THeaderFooterType { hftHeader, hftFooter };

enum TTxPrintStatus { prsBegin, prsNewPage, prsEnd };

// (sender, status, page number, abort)
using TPrintStatusEvent = std::function<void(TObject* sender, TTxPrintStatus status, int pageNumber, bool& abort)>;
// (sender, line number, page number)
using TPrintLineEvent = std::function<void(TObject* sender, int lineNumber, int pageNumber)>;

// Raised when a document cannot be laid out or printed (margins leaving no room, no printer).
class ETxEditPrintError : public Exception {
public:
    using Exception::Exception;
};

// Roman numerals; 0 and negative numbers give an empty text.
std::string ToRoman(int value);

// x to the nearest integer, halves to even.
int RoundHalfEven(double x);

// The font at a device resolution: its point size kept, its pixel size taken from pixelsPerInch,
// with the given style in place of its own.
QFont FontAtResolution(const TFont& font, int pixelsPerInch, TFontStyles style);
QFont FontAtResolution(const TFont& font, int pixelsPerInch);
