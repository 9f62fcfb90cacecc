// The predefined script types and the value helpers.
#include "components/ScriptTypes.h"
#include "components/ScriptAst.h"
#include "platform/Strings.h"
#include <algorithm>

namespace script {

namespace {
// Describes the interpreter's predefined types and classes, answers questions about a type (range,
// size, alignment, display text) and creates, copies and clears values by walking their type.
// Types and classes are known by their address: the class table feeds the object and
// class-reference types that ClassType and ClassRefType hand out, and elements, fields and bases
// are plain pointers. Size and alignment call each other, as an aggregate needs both of its parts.
// TypeRegistry owns the library's named types and constants; LibraryTypes fills one shared
// registry before handing it out as const.
Type Simple(TypeKind k, const char* name, int bits = 32, bool isUnsigned = false)
{
    Type t;
    t.kind = k;
    t.name = name;
    t.bits = bits;
    t.isUnsigned = isUnsigned;
    return t;
}
} // namespace

const Type kVoidType = Simple(TypeKind::Void, "");
const Type kIntegerType = Simple(TypeKind::Integer, "Integer");
const Type kInt64Type = Simple(TypeKind::Int64, "Int64", 64);
const Type kBooleanType = Simple(TypeKind::Boolean, "Boolean");
const Type kCharType = Simple(TypeKind::Char, "Char");
const Type kStringType = Simple(TypeKind::String, "String");
const Type kDoubleType = Simple(TypeKind::Double, "Double");
const Type kNilType = Simple(TypeKind::Nil, "nil");
// The narrower integers share the kind Integer and differ in bits and isUnsigned, from which
// OrdLow, OrdHigh and SizeOfType derive their answers.
const Type kByteType = Simple(TypeKind::Integer, "Byte", 8, true);
const Type kWordType = Simple(TypeKind::Integer, "Word", 16, true);
const Type kShortIntType = Simple(TypeKind::Integer, "ShortInt", 8);
const Type kSmallIntType = Simple(TypeKind::Integer, "SmallInt", 16);
const Type kCardinalType = Simple(TypeKind::Integer, "Cardinal", 32, true);

// The trailing flags are isList and isStream. They are not taken over from the parent, so each
// descendant of a list or stream class states them again.
const ClassInfo kObjectClass{"TObject", nullptr};
const ClassInfo kStringsClass{"TStrings", &kObjectClass, true};
const ClassInfo kStringListClass{"TStringList", &kStringsClass, true};
const ClassInfo kExceptionClass{"Exception", &kObjectClass};
const ClassInfo kConvertErrorClass{"EConvertError", &kExceptionClass};
const ClassInfo kDivByZeroClass{"EDivByZero", &kExceptionClass};
const ClassInfo kRangeErrorClass{"ERangeError", &kExceptionClass};
const ClassInfo kListErrorClass{"EStringListError", &kExceptionClass};
const ClassInfo kInOutErrorClass{"EInOutError", &kExceptionClass};
const ClassInfo kOutOfMemoryClass{"EOutOfMemory", &kExceptionClass};
const ClassInfo kInvalidCastClass{"EInvalidCast", &kExceptionClass};
const ClassInfo kStreamClass{"TStream", &kObjectClass, false, true};
const ClassInfo kMemoryStreamClass{"TMemoryStream", &kStreamClass, false, true};
const ClassInfo kStringStreamClass{"TStringStream", &kMemoryStreamClass, false, true};
const ClassInfo kFileStreamClass{"TFileStream", &kStreamClass, false, true};
const ClassInfo kStreamErrorClass{"EStreamError", &kExceptionClass};
const ClassInfo kFCreateErrorClass{"EFCreateError", &kStreamErrorClass};
const ClassInfo kFOpenErrorClass{"EFOpenError", &kStreamErrorClass};
const ClassInfo kReadErrorClass{"EReadError", &kStreamErrorClass};
const ClassInfo kWriteErrorClass{"EWriteError", &kStreamErrorClass};

namespace {
// FindClass finds only the classes in this table, and the object and reference types are built
// from it. A new class needs an entry here. TObject stays first because ClassIndex falls back to
// entry 0.
const ClassInfo* const kClasses[] = {&kObjectClass, &kStringsClass, &kStringListClass, &kExceptionClass,
                                     &kConvertErrorClass, &kDivByZeroClass, &kRangeErrorClass, &kListErrorClass,
                                     &kInOutErrorClass, &kOutOfMemoryClass, &kStreamClass, &kMemoryStreamClass,
                                     &kStringStreamClass, &kFileStreamClass, &kStreamErrorClass, &kFCreateErrorClass,
                                     &kFOpenErrorClass, &kReadErrorClass, &kWriteErrorClass, &kInvalidCastClass};
constexpr int kClassCount = static_cast<int>(sizeof(kClasses) / sizeof(kClasses[0]));

// Both arrays run parallel to kClasses, so one index gives the class, its object type and its
// reference type.
struct ClassTypes {
    Type object[kClassCount];
    Type ref[kClassCount];
    ClassTypes()
    {
        for (int i = 0; i < kClassCount; ++i) {
            object[i].kind = TypeKind::Class;
            object[i].cls = kClasses[i];
            object[i].name = kClasses[i]->name;
            ref[i].kind = TypeKind::ClassRef;
            ref[i].cls = kClasses[i];
            ref[i].name = "class of " + kClasses[i]->name;
        }
    }
};
// Built on the first call and kept from then on, so the addresses taken from it stay valid and the
// same class gives the same Type pointer each time.
const ClassTypes& Classes()
{
    static const ClassTypes types;
    return types;
}
// Compares addresses, not names. A class outside the table gets index 0 and with it the types of
// TObject.
int ClassIndex(const ClassInfo* cls)
{
    for (int i = 0; i < kClassCount; ++i)
        if (kClasses[i] == cls)
            return i;
    return 0;
}
} // namespace

// Folds only A to Z of the table's names before comparing, so the caller must pass the name
// already in lower case; a capital letter in lowerName matches nothing.
const ClassInfo* FindClass(const std::string& lowerName)
{
    for (const ClassInfo* c : kClasses) {
        std::string n;
        for (char ch : c->name)
            n += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        if (n == lowerName)
            return c;
    }
    return nullptr;
}

const Type* ClassType(const ClassInfo* cls) { return &Classes().object[ClassIndex(cls)]; }
const Type* ClassRefType(const ClassInfo* cls) { return &Classes().ref[ClassIndex(cls)]; }

bool IsInteger(const Type* t) { return t->kind == TypeKind::Integer || t->kind == TypeKind::Int64; }
bool IsOrdinal(const Type* t)
{
    return IsInteger(t) || t->kind == TypeKind::Boolean || t->kind == TypeKind::Char || t->kind == TypeKind::Enum;
}
bool IsValueAggregate(const Type* t) { return t->kind == TypeKind::StaticArray || t->kind == TypeKind::Record; }

int64_t OrdLow(const Type* t)
{
    // A subrange keeps the kind of its host type, so its own bounds must be asked for before the
    // switch on the kind.
    if (t->subrange || t->kind == TypeKind::Enum)
        return t->lo;
    switch (t->kind) {
    // ShortInt has 8 bits: -(1 << 7) = -128.
    case TypeKind::Integer: return t->isUnsigned ? 0 : -(int64_t{1} << (t->bits - 1));
    case TypeKind::Int64: return INT64_MIN;
    default: return 0;
    }
}

int64_t OrdHigh(const Type* t)
{
    if (t->subrange || t->kind == TypeKind::Enum)
        return t->hi;
    switch (t->kind) {
    // Byte gives (1 << 8) - 1 = 255, SmallInt (1 << 15) - 1 = 32767. The shift is done in 64 bits
    // because Cardinal shifts by 32.
    case TypeKind::Integer: return t->isUnsigned ? (int64_t{1} << t->bits) - 1 : (int64_t{1} << (t->bits - 1)) - 1;
    case TypeKind::Int64: return INT64_MAX;
    case TypeKind::Char: return 255;
    case TypeKind::Boolean: return 1;
    default: return 0;
    }
}

// The result is also the position of the field's value in the items of a record value, as
// DefaultValue and CopyValue build these in field order.
int FindField(const Type* record, const std::string& lowerName)
{
    for (std::size_t i = 0; i < record->fields.size(); ++i)
        if (record->fields[i].name == lowerName)
            return static_cast<int>(i);
    return -1;
}

namespace {
// An array aligns like its element and a record like its most demanding field; a record without
// fields gets 1.
int64_t AlignOf(const Type* t)
{
    if (t->kind == TypeKind::StaticArray)
        return AlignOf(t->elem);
    if (t->kind == TypeKind::Record) {
        int64_t a = 1;
        for (const Field& f : t->fields)
            a = std::max(a, AlignOf(f.type));
        return a;
    }
    // A small set is stored like a 32-bit number, a large one as plain bytes.
    if (t->kind == TypeKind::Set)
        return SizeOfType(t) == 4 ? 4 : 1;
    return std::min<int64_t>(SizeOfType(t), 8);
}
} // namespace

int64_t AlignOfType(const Type* t) { return AlignOf(t); }

int64_t SizeOfType(const Type* t)
{
    switch (t->kind) {
    case TypeKind::Integer: return t->bits / 8;
    case TypeKind::Int64:
    case TypeKind::Double: return 8;
    case TypeKind::Boolean:
    case TypeKind::Char: return 1;
    case TypeKind::Enum: return 4;
    // Values up to 31 fit the 4-byte form; otherwise the set takes 32 bytes, one bit for each
    // value 0..255. The empty set, which has no element type, counts as the large form.
    case TypeKind::Set: return t->elem && OrdHigh(t->elem) < 32 ? 4 : 32;
    // Both bounds belong to the array: array[1..10] of Word takes (10 - 1 + 1) * 2 = 20 bytes.
    case TypeKind::StaticArray: return (t->hi - t->lo + 1) * SizeOfType(t->elem);
    case TypeKind::Record: {
        int64_t size = 0;
        for (const Field& f : t->fields) {
            int64_t a = AlignOf(f.type);
            // Rounds the offset up to the field's alignment, then adds the field. For Byte,
            // Integer, Word: 0 + 1 = 1, then 1 is rounded to 4 and 4 + 4 = 8, then 8 + 2 = 10.
            size = (size + a - 1) / a * a + SizeOfType(f.type);
        }
        // Padding at the end keeps the next record of an array aligned: the 10 bytes above become
        // 12 with alignment 4.
        int64_t a = AlignOf(t);
        return (size + a - 1) / a * a;
    }
    default: return 8; // strings, dynamic arrays and objects are references
    }
}
bool IsNumeric(const Type* t) { return IsInteger(t) || t->kind == TypeKind::Double; }
bool IsArray(const Type* t)
{
    return t->kind == TypeKind::StaticArray || t->kind == TypeKind::DynArray || t->kind == TypeKind::OpenArray;
}
bool IsStringLike(const Type* t) { return t->kind == TypeKind::String || t->kind == TypeKind::Char; }

namespace {
// "function(Integer; var String): Integer", as a message shows a procedural type without a name.
std::string ProcTypeName(const Routine& r)
{
    // Indexed by the numeric value of the parameter's mode, so the order must follow that
    // enumeration.
    static const char* const modes[] = {"", "var ", "const ", "out "};
    std::string text = r.result->kind == TypeKind::Void ? "procedure" : "function";
    // The opening bracket comes with the first parameter, so a routine without parameters shows no
    // brackets at all.
    for (std::size_t i = 0; i < r.params.size(); ++i)
        text += (i ? "; " : "(") + std::string(modes[static_cast<int>(r.params[i].mode)]) + TypeName(r.params[i].type);
    if (!r.params.empty())
        text += ")";
    if (r.result->kind != TypeKind::Void)
        text += ": " + TypeName(r.result);
    return text;
}
} // namespace

std::string TypeName(const Type* t)
{
    // Arrays are spelled out even when they have a name; the kinds under default show their name
    // first and are described only when it is empty.
    switch (t->kind) {
    case TypeKind::StaticArray:
        return "array[" + std::to_string(t->lo) + ".." + std::to_string(t->hi) + "] of " + TypeName(t->elem);
    case TypeKind::DynArray:
    case TypeKind::OpenArray:
        return "array of " + TypeName(t->elem);
    case TypeKind::Void:
        return "kein Wert";
    default:
        if (!t->name.empty())
            return t->name;
        if (t->kind == TypeKind::Set)
            return t->elem ? "set of " + TypeName(t->elem) : "[]";
        if (t->kind == TypeKind::Record)
            return "record";
        if (t->kind == TypeKind::Proc)
            return ProcTypeName(*t->sig);
        // Must come before the test for a whole enumeration, because a subrange of one has the
        // kind Enum too. Its bounds index the names kept on base. A Char subrange shows its codes,
        // so 'A'..'Z' reads "#65..#90".
        if (t->subrange) {
            if (t->kind == TypeKind::Enum)
                return t->base->names[static_cast<std::size_t>(t->lo)] + ".." + t->base->names[static_cast<std::size_t>(t->hi)];
            if (t->kind == TypeKind::Char)
                return "#" + std::to_string(t->lo) + "..#" + std::to_string(t->hi);
            return std::to_string(t->lo) + ".." + std::to_string(t->hi);
        }
        if (t->kind == TypeKind::Enum) {
            std::string r = "(";
            // A size above 1 means that something follows the bracket, so the comma is left out
            // before the first name.
            for (const std::string& n : t->names)
                r += (r.size() > 1 ? ", " : "") + n;
            return r + ")";
        }
        return t->name;
    }
}

ObjectData::~ObjectData() = default;

// Recurses through arrays and records. Items count from 0 whatever the lower bound is: in
// array[5..7] the element 5 is item 0.
Value DefaultValue(const Type* t)
{
    Value v;
    if (t->kind == TypeKind::StaticArray) {
        v.arr = std::make_shared<ArrayData>();
        v.arr->items.reserve(static_cast<std::size_t>(t->hi - t->lo + 1));
        for (int64_t i = t->lo; i <= t->hi; ++i)
            v.arr->items.push_back(DefaultValue(t->elem));
    } else if (t->kind == TypeKind::Record) {
        v.arr = std::make_shared<ArrayData>();
        v.arr->items.reserve(t->fields.size());
        for (const Field& f : t->fields)
            v.arr->items.push_back(DefaultValue(f.type));
    } else if (t->kind == TypeKind::Enum || (t->subrange && t->lo > 0)) {
        // Zero may lie outside the type: a subrange 3..7 starts at 3, while -5..5 keeps the 0 that
        // Value already holds.
        v.i = t->lo;
    }
    return v;
}

Value CopyValue(const Type* t, const Value& v)
{
    // Copying the Value itself duplicates strings but shares arr and obj, which is what dynamic
    // arrays and objects want, also as parts of a copied record.
    if (!IsValueAggregate(t) || !v.arr)
        return v;
    Value r;
    r.arr = std::make_shared<ArrayData>();
    r.arr->items.reserve(v.arr->items.size());
    // Item i is paired with field i, so v must have been built for this very type.
    for (std::size_t i = 0; i < v.arr->items.size(); ++i)
        r.arr->items.push_back(CopyValue(t->kind == TypeKind::Record ? t->fields[i].type : t->elem, v.arr->items[i]));
    return r;
}

void ClearManaged(const Type* t, Value& v)
{
    switch (t->kind) {
    case TypeKind::String: v.s.clear(); break;
    // Drops only this value's reference; other holders of the array keep it with its contents.
    case TypeKind::DynArray: v.arr.reset(); break;
    case TypeKind::StaticArray:
    case TypeKind::Record:
        if (v.arr)
            for (std::size_t i = 0; i < v.arr->items.size(); ++i)
                ClearManaged(t->kind == TypeKind::Record ? t->fields[i].type : t->elem, v.arr->items[i]);
        break;
    default: break;
    }
}

// Value 10 is bit 2 of byte 1 (10 >> 3 = 1, 10 & 7 = 2). Values outside 0..255 and bytes the
// string does not have count as not contained.
bool SetHas(const std::string& bits, int64_t v)
{
    if (v < 0 || v > 255 || static_cast<std::size_t>(v >> 3) >= bits.size())
        return false;
    return (static_cast<unsigned char>(bits[static_cast<std::size_t>(v >> 3)]) >> (v & 7)) & 1;
}

void SetAdd(std::string& bits, int64_t v, bool on)
{
    if (v < 0 || v > 255)
        return;
    // Brings a short bitmap to its full 32 bytes, even when a value is being removed, so that the
    // byte index below is valid.
    if (bits.size() < 32)
        bits.resize(32, '\0');
    auto& byte = reinterpret_cast<unsigned char&>(bits[static_cast<std::size_t>(v >> 3)]);
    byte = static_cast<unsigned char>(on ? byte | (1u << (v & 7)) : byte & ~(1u << (v & 7)));
}

std::string SetOf(std::initializer_list<int64_t> values)
{
    std::string bits(32, '\0');
    // Duplicates set the same bit again, and values outside 0..255 are ignored by SetAdd.
    for (int64_t v : values)
        SetAdd(bits, v);
    return bits;
}

namespace {
std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

Type& TypeRegistry::NewType(const std::string& name)
{
    // A deque leaves its elements in place when it grows at the end. The name map, the callers and
    // other types hold these addresses, which a vector would invalidate. A name registered twice
    // leads to the newer type, while the older one lives on for those who point at it.
    Type& t = types_.emplace_back();
    t.name = name;
    typeNames_[LowerAscii(name)] = &t;
    return t;
}

const Type* TypeRegistry::Enum(const std::string& name, const std::vector<std::string>& names)
{
    Type& t = NewType(name);
    t.kind = TypeKind::Enum;
    t.base = &t;
    t.names = names;
    // lo stays 0, so three names give 0..2, and no names give hi = -1.
    t.hi = static_cast<int64_t>(names.size()) - 1;
    for (std::size_t i = 0; i < names.size(); ++i)
        Const(names[i], &t, Value::Int(static_cast<int64_t>(i)));
    return &t;
}

const Type* TypeRegistry::Set(const std::string& name, const Type* elem)
{
    Type& t = NewType(name);
    t.kind = TypeKind::Set;
    t.elem = elem;
    return &t;
}

const Type* TypeRegistry::Record(const std::string& name, const std::vector<std::pair<std::string, const Type*>>& fields)
{
    Type& t = NewType(name);
    t.kind = TypeKind::Record;
    // Keeps both spellings: FindField compares the lower-case one, the other is the name as
    // written.
    for (const auto& [n, ft] : fields)
        t.fields.push_back({LowerAscii(n), n, ft});
    return &t;
}

// A constant defined again under the same name, in whatever case, replaces the earlier one.
void TypeRegistry::Const(const std::string& name, const Type* t, Value v) { consts_[LowerAscii(name)] = {t, std::move(v)}; }

const Type* TypeRegistry::FindType(const std::string& lowerName) const
{
    auto it = typeNames_.find(lowerName);
    return it == typeNames_.end() ? nullptr : it->second;
}

const TypeRegistry::Constant* TypeRegistry::FindConst(const std::string& lowerName) const
{
    auto it = consts_.find(lowerName);
    return it == consts_.end() ? nullptr : &it->second;
}

const TypeRegistry& LibraryTypes()
{
    // Built in place: the types point at each other.
    static TypeRegistry reg;
    // The initializer of a static runs once, so the registry is filled before the first caller
    // gets it. RegisterLibraryTypes must work on the reg it is given; calling LibraryTypes from
    // there would enter this initialization again.
    static const bool filled = (RegisterLibraryTypes(reg), true);
    (void)filled;
    return reg;
}

} // namespace script
