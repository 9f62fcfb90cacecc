// The predefined script types and the value helpers.
#include "components/ScriptTypes.h"
#include "platform/Strings.h"

namespace script {

namespace {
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
const Type kByteType = Simple(TypeKind::Integer, "Byte", 8, true);
const Type kWordType = Simple(TypeKind::Integer, "Word", 16, true);
const Type kShortIntType = Simple(TypeKind::Integer, "ShortInt", 8);
const Type kSmallIntType = Simple(TypeKind::Integer, "SmallInt", 16);
const Type kCardinalType = Simple(TypeKind::Integer, "Cardinal", 32, true);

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

namespace {
const ClassInfo* const kClasses[] = {&kObjectClass, &kStringsClass, &kStringListClass, &kExceptionClass,
                                     &kConvertErrorClass, &kDivByZeroClass, &kRangeErrorClass, &kListErrorClass,
                                     &kInOutErrorClass, &kOutOfMemoryClass};
constexpr int kClassCount = static_cast<int>(sizeof(kClasses) / sizeof(kClasses[0]));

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
const ClassTypes& Classes()
{
    static const ClassTypes types;
    return types;
}
int ClassIndex(const ClassInfo* cls)
{
    for (int i = 0; i < kClassCount; ++i)
        if (kClasses[i] == cls)
            return i;
    return 0;
}
} // namespace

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
bool IsOrdinal(const Type* t) { return IsInteger(t) || t->kind == TypeKind::Boolean || t->kind == TypeKind::Char; }
bool IsNumeric(const Type* t) { return IsInteger(t) || t->kind == TypeKind::Double; }
bool IsArray(const Type* t)
{
    return t->kind == TypeKind::StaticArray || t->kind == TypeKind::DynArray || t->kind == TypeKind::OpenArray;
}
bool IsStringLike(const Type* t) { return t->kind == TypeKind::String || t->kind == TypeKind::Char; }

std::string TypeName(const Type* t)
{
    switch (t->kind) {
    case TypeKind::StaticArray:
        return "array[" + std::to_string(t->lo) + ".." + std::to_string(t->hi) + "] of " + TypeName(t->elem);
    case TypeKind::DynArray:
    case TypeKind::OpenArray:
        return "array of " + TypeName(t->elem);
    case TypeKind::Void:
        return "kein Wert";
    default:
        return t->name;
    }
}

ObjectData::~ObjectData() = default;

Value DefaultValue(const Type* t)
{
    Value v;
    if (t->kind == TypeKind::StaticArray) {
        v.arr = std::make_shared<ArrayData>();
        v.arr->items.reserve(static_cast<std::size_t>(t->hi - t->lo + 1));
        for (int64_t i = t->lo; i <= t->hi; ++i)
            v.arr->items.push_back(DefaultValue(t->elem));
    }
    return v;
}

Value CopyValue(const Type* t, const Value& v)
{
    if (t->kind != TypeKind::StaticArray || !v.arr)
        return v;
    Value r;
    r.arr = std::make_shared<ArrayData>();
    r.arr->items.reserve(v.arr->items.size());
    for (const Value& e : v.arr->items)
        r.arr->items.push_back(CopyValue(t->elem, e));
    return r;
}

} // namespace script
