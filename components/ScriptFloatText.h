// Reals as text the way the compiled language's Str and FloatToStrF write them: 17 significant
// digits first, then rounded half away from zero to the width asked for.
#pragma once
#include <string>

namespace script {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Str(V:MinWidth:FracDigits); a negative fracDigits gives the exponent form (Str(V:MinWidth)).
std::string StrReal(double v, int minWidth, int fracDigits);
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits);

} // namespace script
