// Font objects of the components, their logical-font description, and the fixed-pitch face fallback.
#pragma once
#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/Set.h"
#include <cstdint>
#include <string>

class QFont;
class QString;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 4>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int OEM_CHARSET = 255;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
// Point sizes turn into pixels at this resolution, so that cell sizes do not depend on the screen.
constexpr int kScreenPixelsPerInch = 96;

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// The logical-font description: plain fields so that two descriptions compare member for member.
// A negative height is the character height in pixels, a positive one the cell height.
struct TLogFont {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    int32_t Weight = FW_NORMAL;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = DEFAULT_CHARSET;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    char FaceName[32] = {};

    void SetFaceName(const std::string& name); // cut to 31 bytes, the rest cleared
    bool operator==(const TLogFont&) const = default;
};

// The font object of a component: name, size, style, colour; OnChange on every real change.
class TFont : public TObject {
public:
    TFont();

    const std::string& Name() const { return name_; }
    void SetName(const std::string& v);
    int Size() const; // points
    void SetSize(int points);
    int Height() const { return height_; } // pixels, negative: character height
    void SetHeight(int v);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    int Charset() const { return charset_; }
    void SetCharset(int v);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v);

    // Copies every field; fires OnChange once when anything differed.
    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;

    TLogFont LogFont() const;
    QFont ToQFont() const;

    TNotifyEvent OnChange;

private:
    void Changed();
    template <typename T>
    void Update(T& field, const T& value);

    std::string name_;
    int height_;
    TFontStyles style_;
    TColor color_ = clWindowText;
    int charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
};

// The Qt font a logical description stands for; a face that is not installed falls back
// through ResolveFixedPitchFamily.
QFont QFontFromLogFont(const TLogFont& lf);

// The family itself when installed, else the first installed of Courier New, Liberation Mono,
// DejaVu Sans Mono; the family unchanged when none of them is.
QString ResolveFixedPitchFamily(const QString& family);
