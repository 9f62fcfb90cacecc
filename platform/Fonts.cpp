// Font objects, logical-font descriptions and the fixed-pitch fallback.
#include "platform/Fonts.h"
#include "platform/CodePage.h"
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QString>
#include <cstdlib>
#include <cstring>

// Keeps a component's font as plain fields and builds a Qt font from them on demand. The setters
// and Assign change the fields and end in Changed, which calls OnChange. ToQFont packs the fields
// into a TLogFont and hands it to QFontFromLogFont, which passes the face name through
// ResolveFixedPitchFamily. That last step keeps its answers in one cache for all fonts, emptied
// when Qt reports a changed font database.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long p = static_cast<long long>(a) * b;
    long long q = c;
    // With the sign moved to p, adding half of q to the magnitude rounds both directions alike: 10
    // * 96 / 72 gives (960 + 36) / 72 = 13.
    if (q < 0) {
        p = -p;
        q = -q;
    }
    long long r = p >= 0 ? (p + q / 2) / q : -((-p + q / 2) / q);
    return static_cast<int>(r);
}

void TLogFont::SetFaceName(const std::string& name)
{
    // Equality compares all 32 bytes, so remains of a longer earlier name would make equal faces
    // differ.
    std::memset(FaceName, 0, sizeof FaceName);
    std::memcpy(FaceName, name.data(), std::min(name.size(), sizeof FaceName - 1));
}

TFont::TFont() : name_("Courier New"), height_(-MulDiv(10, kScreenPixelsPerInch, 72)) {}

void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}

template <typename T>
void TFont::Update(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Changed();
}

void TFont::SetName(const std::string& v) { Update(name_, v); }

// Undoes SetSize: 10 points are stored as height -13, and 13 * 72 / 96 = 9.75 rounds back to 10. A
// positive height gives a negative size.
int TFont::Size() const { return -MulDiv(height_, 72, kScreenPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, kScreenPixelsPerInch, 72)); }

void TFont::SetHeight(int v) { Update(height_, v); }

void TFont::SetStyle(TFontStyles v) { Update(style_, v); }

void TFont::SetColor(TColor v) { Update(color_, v); }

void TFont::SetCharset(int v) { Update(charset_, v); }

void TFont::SetPitch(TFontPitch v) { Update(pitch_, v); }

bool TFont::SameAs(const TFont& o) const
{
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_;
}

void TFont::Assign(const TFont& o)
{
    if (&o == this || SameAs(o))
        return;
    // Set directly, not through the setters, which would notify once per field. OnChange itself is
    // not copied.
    name_ = o.name_;
    height_ = o.height_;
    style_ = o.style_;
    color_ = o.color_;
    charset_ = o.charset_;
    pitch_ = o.pitch_;
    Changed();
}

TLogFont TFont::LogFont() const
{
    TLogFont lf;
    lf.Height = height_;
    lf.Weight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.Italic = style_.Contains(fsItalic);
    lf.Underline = style_.Contains(fsUnderline);
    lf.StrikeOut = style_.Contains(fsStrikeOut);
    lf.CharSet = static_cast<uint8_t>(charset_);
    lf.PitchAndFamily = static_cast<uint8_t>(pitch_);
    lf.SetFaceName(name_);
    return lf;
}

QFont TFont::ToQFont() const { return QFontFromLogFont(LogFont()); }

QFont QFontFromLogFont(const TLogFont& lf)
{
    QFont f(ResolveFixedPitchFamily(AnsiToQString(std::string_view(lf.FaceName, strnlen(lf.FaceName, sizeof lf.FaceName)))));
    // Positive heights include the internal leading; Qt only knows the em size, so both map to it.
    f.setPixelSize(std::max(1, std::abs(lf.Height)));
    // Only two weights come out: 500 becomes Normal, 600 and above Bold.
    f.setWeight(lf.Weight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(lf.Italic != 0);
    f.setUnderline(lf.Underline != 0);
    f.setStrikeOut(lf.StrikeOut != 0);
    f.setKerning(false);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

namespace {

QString LookUpFixedPitchFamily(const QString& family)
{
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        return family;
    for (const char* candidate : {"Courier New", "Liberation Mono", "DejaVu Sans Mono"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(candidate)))
            return QString::fromLatin1(candidate);
    // Returned even when not installed, which leaves the substitution to Qt, guided by the
    // TypeWriter hint.
    return family;
}

} // namespace

// Every font of every editor asks this, and each font-database lookup costs more than the rest of
// making the font; the answers are kept until the database changes (an added or removed font).
QString ResolveFixedPitchFamily(const QString& family)
{
    static QHash<QString, QString> cache;
    static bool watching = false;
    if (!watching) {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        // Without an application there is no signal to empty the cache, so the answer is not kept.
        if (!app)
            return LookUpFixedPitchFamily(family);
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { cache.clear(); });
        // The connection above ends with the application; resetting watching lets a later one be
        // connected anew.
        QObject::connect(app, &QObject::destroyed, [] {
            cache.clear();
            watching = false;
        });
        watching = true;
    }
    auto it = cache.constFind(family);
    if (it == cache.cend())
        it = cache.insert(family, LookUpFixedPitchFamily(family));
    return *it;
}
