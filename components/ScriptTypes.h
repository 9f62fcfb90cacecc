// The script interpreter's types and run-time values. Strings are bytes in the ANSI code page.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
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
    Enum,      // an enumeration, or a subrange of one
    Set,       // set of an ordinal type whose values lie in 0..255
    Record,
    Class,     // TStringList, TStrings, Exception and its kin
    ClassRef,  // the class name itself: TStringList.Create
    Nil,
    Proc,      // a procedural type: the routine a value names (nil or a routine of the script)
};

struct ClassInfo {
    std::string name;
    const ClassInfo* parent = nullptr;
    bool isList = false; // a string list
    bool isStream = false;
    bool InheritsFrom(const ClassInfo* other) const
    {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == other)
                return true;
        return false;
    }
};

struct Type;
struct Routine;

struct Field {
    std::string name; // lower case
    std::string text; // as written
    const Type* type = nullptr;
};

struct Type {
    TypeKind kind = TypeKind::Void;
    // Bounds of a static array; the values of an enumeration or a subrange.
    int64_t lo = 0, hi = -1;
    const Type* elem = nullptr;  // element type of an array or a set (nullptr: the empty set "[]")
    const Type* index = nullptr; // index type of a static array; nullptr for an integer range
    const Type* base = nullptr;  // enumeration: the whole enumeration (itself when it is the whole)
    const ClassInfo* cls = nullptr;
    std::string name;
    int bits = 32;          // Integer kinds: Byte 8, Word 16, LongInt 32 ...
    bool isUnsigned = false;
    bool subrange = false;  // lo..hi of an integer, character or enumeration type
    std::vector<std::string> names; // the enumerators as written (on the whole enumeration)
    std::vector<Field> fields;      // record
    const Routine* sig = nullptr;   // procedural type: the parameters and result it calls with
};

// The predefined types and classes.
extern const Type kVoidType, kIntegerType, kInt64Type, kBooleanType, kCharType, kStringType, kDoubleType, kNilType;
extern const Type kByteType, kWordType, kShortIntType, kSmallIntType, kCardinalType;
extern const ClassInfo kObjectClass, kStringsClass, kStringListClass, kExceptionClass, kConvertErrorClass,
    kDivByZeroClass, kRangeErrorClass, kListErrorClass, kInOutErrorClass, kOutOfMemoryClass, kInvalidCastClass;
extern const ClassInfo kStreamClass, kMemoryStreamClass, kStringStreamClass, kFileStreamClass, kStreamErrorClass,
    kFCreateErrorClass, kFOpenErrorClass, kReadErrorClass, kWriteErrorClass;
// The object type and the class-reference type of a predefined class; nullptr for an unknown name.
const ClassInfo* FindClass(const std::string& lowerName);
const Type* ClassType(const ClassInfo* cls);
const Type* ClassRefType(const ClassInfo* cls);

bool IsOrdinal(const Type* t);
bool IsInteger(const Type* t);
bool IsNumeric(const Type* t);
bool IsArray(const Type* t);
bool IsStringLike(const Type* t); // String or Char
// Static arrays and records: values copied where they are assigned or passed.
bool IsValueAggregate(const Type* t);
// The smallest and largest value of an ordinal type.
int64_t OrdLow(const Type* t);
int64_t OrdHigh(const Type* t);
// The field of a record, by its lower-case name; -1 when there is none.
int FindField(const Type* record, const std::string& lowerName);
// Bytes a value of the type takes in the compiled language (records with natural alignment).
int64_t SizeOfType(const Type* t);
// The alignment of a field of the type in a record (natural alignment, at most 8).
int64_t AlignOfType(const Type* t);
std::string TypeName(const Type* t);

struct ArrayData;
struct ObjectData;

// One value. Integers, Int64, Boolean and Char live in i, Double in d, the routine of a procedural
// value in i as well (see RoutineOf). Strings copy on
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

// The routine a procedural value names; nullptr for nil.
inline const Routine* RoutineOf(const Value& v) { return reinterpret_cast<const Routine*>(static_cast<intptr_t>(v.i)); }
inline Value RoutineValue(const Routine* r)
{
    return Value::Int(static_cast<int64_t>(reinterpret_cast<intptr_t>(r)));
}

struct ArrayData {
    std::vector<Value> items;
};

// What a library object holds (a list's lines, a stream's bytes); the library's own.
struct ObjectPayload {
    virtual ~ObjectPayload() = default;
};

// A script object; freed explicitly by Free, after which any use is a run-time error.
struct ObjectData {
    const ClassInfo* cls = nullptr;
    std::unique_ptr<ObjectPayload> payload; // string lists and streams
    std::string message;                    // exceptions
    bool freed = false;
    ~ObjectData();
};

// A value with the default contents of its type (static arrays and records get their elements).
Value DefaultValue(const Type* t);
// A copy with the value semantics of the type: static arrays and records are copied element by
// element.
Value CopyValue(const Type* t, const Value& v);

// Empties what the type manages (strings, dynamic arrays, also inside records and static arrays);
// numbers and objects keep their values.
void ClearManaged(const Type* t, Value& v);

// A set value lives in s as a bitmap of up to 32 bytes (missing bytes are zero).
bool SetHas(const std::string& bits, int64_t v);
void SetAdd(std::string& bits, int64_t v, bool on = true);
std::string SetOf(std::initializer_list<int64_t> values);

// The named types and constants the library gives every script (enumerations such as
// TReplaceFlag, their sets, records). Filled once, on first use, by RegisterLibraryTypes.
class TypeRegistry {
public:
    // An enumeration; each of its names also becomes a constant of it.
    const Type* Enum(const std::string& name, const std::vector<std::string>& names);
    const Type* Set(const std::string& name, const Type* elem);
    const Type* Record(const std::string& name, const std::vector<std::pair<std::string, const Type*>>& fields);
    void Const(const std::string& name, const Type* t, Value v);

    struct Constant {
        const Type* type;
        Value value;
    };
    const Type* FindType(const std::string& lowerName) const;
    const Constant* FindConst(const std::string& lowerName) const;

private:
    Type& NewType(const std::string& name);
    std::deque<Type> types_;
    std::unordered_map<std::string, const Type*> typeNames_;
    std::unordered_map<std::string, Constant> consts_;
};
const TypeRegistry& LibraryTypes();
// Defined by the library: declares its types and constants.
void RegisterLibraryTypes(TypeRegistry& reg);

} // namespace script
