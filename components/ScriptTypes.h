// The script interpreter's types and run-time values. Strings are bytes in the ANSI code page.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Strings.h"

namespace script {

enum class TypeKind : uint8_t {
    Void,
    Integer, // 32 bits; held widened while an expression is computed, wrapped when stored
    Int64,
    Boolean,
    Char,
    String,
    Double,
    StaticArray,
    DynArray,
    OpenArray, // parameter type "array of T": takes any array of T
    Class,     // TStringList, TStrings, Exception and its kin
    ClassRef,  // the class name itself: TStringList.Create
    Nil,
};

struct ClassInfo {
    std::string name;
    const ClassInfo* parent = nullptr;
    bool isList = false; // a string list
    bool InheritsFrom(const ClassInfo* other) const
    {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == other)
                return true;
        return false;
    }
};

struct Type {
    TypeKind kind = TypeKind::Void;
    int64_t lo = 0, hi = -1;     // bounds of a static array
    const Type* elem = nullptr;  // element type of an array
    const ClassInfo* cls = nullptr;
    std::string name;
    int bits = 32;          // Integer kinds: Byte 8, Word 16, LongInt 32 ...
    bool isUnsigned = false;
};

// The predefined types and classes.
extern const Type kVoidType, kIntegerType, kInt64Type, kBooleanType, kCharType, kStringType, kDoubleType, kNilType;
extern const Type kByteType, kWordType, kShortIntType, kSmallIntType, kCardinalType;
extern const ClassInfo kObjectClass, kStringsClass, kStringListClass, kExceptionClass, kConvertErrorClass,
    kDivByZeroClass, kRangeErrorClass, kListErrorClass, kInOutErrorClass, kOutOfMemoryClass;
// The object type and the class-reference type of a predefined class; nullptr for an unknown name.
const ClassInfo* FindClass(const std::string& lowerName);
const Type* ClassType(const ClassInfo* cls);
const Type* ClassRefType(const ClassInfo* cls);

bool IsOrdinal(const Type* t);
bool IsInteger(const Type* t);
bool IsNumeric(const Type* t);
bool IsArray(const Type* t);
bool IsStringLike(const Type* t); // String or Char
std::string TypeName(const Type* t);

struct ArrayData;
struct ObjectData;

// One value. Integers, Int64, Boolean and Char live in i, Double in d. Strings copy on
// assignment; dynamic arrays and objects are shared, static arrays are copied where assigned.
struct Value {
    int64_t i = 0;
    double d = 0;
    std::string s;
    std::shared_ptr<ArrayData> arr;
    std::shared_ptr<ObjectData> obj;
    // A var parameter: the variable it stands for, or element i of arr when it is an array
    // element (so that resizing the array during the call cannot leave it dangling).
    Value* ref = nullptr;

    static Value Int(int64_t v)
    {
        Value r;
        r.i = v;
        return r;
    }
    static Value Dbl(double v)
    {
        Value r;
        r.d = v;
        return r;
    }
    static Value Str(std::string v)
    {
        Value r;
        r.s = std::move(v);
        return r;
    }
};

struct ArrayData {
    std::vector<Value> items;
};

// A script object; freed explicitly by Free, after which any use is a run-time error.
struct ObjectData {
    const ClassInfo* cls = nullptr;
    std::unique_ptr<TStringList> list; // string lists
    std::string message;               // exceptions
    bool freed = false;
    ~ObjectData();
};

// A value with the default contents of its type (static arrays get their elements).
Value DefaultValue(const Type* t);
// A copy with the value semantics of the type: static arrays are copied element by element.
Value CopyValue(const Type* t, const Value& v);

} // namespace script
