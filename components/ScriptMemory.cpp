// FillChar and Move over a variable's bytes as the compiled language lays them out (SizeOf):
// numbers, characters and sets take any bytes; strings, dynamic arrays, objects and routines
// only whole zeros, which empty them, since other bytes there would be a broken reference. An
// operation that would reach past its variable is refused before it changes anything.
#include "components/ScriptMemory.h"
#include "components/ScriptLibrary.h"
#include "components/ScriptParser.h"
#include "components/ScriptRuntime.h"
#include <algorithm>
#include <cstring>

namespace script {
namespace {

// Kinds whose bytes stand for a reference rather than a value. Fill accepts these only whole and
// only with zeros.
bool IsReference(const Type* t)
{
    switch (t->kind) {
    case TypeKind::String:
    case TypeKind::DynArray:
    case TypeKind::Class:
    case TypeKind::ClassRef:
    case TypeKind::Proc:
    case TypeKind::Nil: return true;
    default: return false;
    }
}

// Where an operation begins: the bytes of a string from S[i], the elements of an array from A[i]
// (or of a static array of simple elements named whole), or one variable.
struct Run {
    // At most one of bytes, items and single is set, and it points into the variable itself, so
    // writes land there directly. While all three calls below depend on which is set, at counts
    // only for bytes and items.
    std::string* bytes = nullptr;
    std::vector<Value>* items = nullptr;
    Value* single = nullptr;
    std::size_t at = 0;
    const Type* cell = nullptr;

    // Counts what is left from the starting point to the end, not the whole variable: a string of
    // 10 characters entered at S[4] has at = 3 and leaves 7 cells. RunAt has already refused an
    // index past the end, so the subtraction cannot wrap.
    std::size_t Cells() const { return bytes ? bytes->size() - at : items ? items->size() - at : 1; }
    int64_t CellSize() const { return bytes ? 1 : SizeOfType(cell); }
    Value& CellAt(std::size_t k) { return items ? (*items)[at + k] : *single; }
};

// The type of the cells an argument starts a run of.
const Type* CellType(const Expr& e)
{
    // CheckMove compares these types when compiling and RunAt uses them when running, so both must
    // get the same answer. A whole static array of aggregates stays one single cell: Fill descends
    // into it by itself, while Move can then only copy the array as a whole.
    if (e.kind == ExprKind::StrIndex)
        return &kCharType;
    if (e.kind != ExprKind::Index && e.type->kind == TypeKind::StaticArray && !IsValueAggregate(e.type->elem))
        return e.type->elem;
    return e.type;
}

// Turns a checked argument into a run. Call it only after the count is known to be positive, since
// it evaluates the index and raises when that is out of range.
Run RunAt(Interpreter& in, const Expr& e)
{
    Run run;
    run.cell = CellType(e);
    if (e.kind == ExprKind::StrIndex || e.kind == ExprKind::Index) {
        // The index is evaluated before the reference is taken, so a call inside it that resizes
        // the array cannot leave base pointing at old storage.
        int64_t idx = in.Eval(*e.b).i;
        Value* base = in.Ref(*e.a);
        bool text = e.kind == ExprKind::StrIndex;
        // Strings count from 1, static arrays from their declared lower bound, dynamic arrays from
        // 0. With a lower bound of 5, A[7] gives at = 2. An array without storage counts as empty,
        // so every index into it raises.
        int64_t lo = text ? 1 : e.a->type->kind == TypeKind::StaticArray ? e.a->type->lo : 0;
        std::size_t n = text ? base->s.size() : base->arr ? base->arr->items.size() : 0;
        if (idx < lo || static_cast<uint64_t>(idx - lo) >= n)
            in.Raise(&kRangeErrorClass, "Index " + std::to_string(idx) + A(" außerhalb ") +
                                            (text ? A("der Zeichenkette") : A("des Arrays")));
        run.at = static_cast<std::size_t>(idx - lo);
        if (text)
            run.bytes = &base->s;
        else
            run.items = &base->arr->items;
        return run;
    }
    Value* v = in.Ref(e);
    // The types differ only when CellType stepped down to the elements of a static array named
    // whole; the run then starts at its first element.
    if (run.cell != e.type)
        run.items = &v->arr->items;
    else
        run.single = v;
    return run;
}

// The first n bytes (at most the type's size) of v set to b; with apply false only checked.
void Fill(Interpreter& in, Value& v, const Type* t, int64_t n, unsigned char b, bool apply)
{
    switch (t->kind) {
    case TypeKind::StaticArray: {
        int64_t size = SizeOfType(t->elem);
        // Each element gets its share of the remaining bytes: with elements of 4 bytes and n = 6,
        // the first gets 4, the second 2 and the rest are not touched.
        for (std::size_t k = 0; k < v.arr->items.size() && static_cast<int64_t>(k) * size < n; ++k)
            Fill(in, v.arr->items[k], t->elem, std::min(size, n - static_cast<int64_t>(k) * size), b, apply);
        return;
    }
    case TypeKind::Record: {
        int64_t offset = 0;
        for (std::size_t k = 0; k < t->fields.size(); ++k) {
            const Type* ft = t->fields[k].type;
            int64_t align = AlignOfType(ft);
            // Rounds up to the field's alignment: offset 1 with alignment 4 becomes 4. Padding
            // uses up part of n although no value holds those bytes, so the count matches the
            // compiled layout.
            offset = (offset + align - 1) / align * align;
            if (offset >= n)
                return;
            Fill(in, v.arr->items[k], ft, std::min(SizeOfType(ft), n - offset), b, apply);
            offset += SizeOfType(ft);
        }
        return;
    }
    case TypeKind::Double: {
        if (!apply)
            return;
        // Going through a byte copy keeps the bytes beyond n as they were, so a partial fill
        // changes only part of the number.
        unsigned char bytes[8];
        std::memcpy(bytes, &v.d, 8);
        std::memset(bytes, b, static_cast<std::size_t>(n));
        std::memcpy(&v.d, bytes, 8);
        return;
    }
    case TypeKind::Set:
        if (apply) {
            v.s.resize(std::max<std::size_t>(v.s.size(), 32), '\0');
            std::memset(v.s.data(), b, static_cast<std::size_t>(n));
        }
        return;
    default:
        break;
    }
    if (IsReference(t)) {
        // Raised even when apply is false; this is what the checking pass of RunFillChar relies on
        // to refuse before anything is written.
        if (b != 0 || n < SizeOfType(t))
            in.Raise(&kRangeErrorClass, A("FillChar füllt Zeichenketten, dynamische Arrays, Objekte und "
                                          "Routinenvariablen nur ganz und nur mit 0"));
        if (apply) {
            Value empty;
            v = empty;
        }
        return;
    }
    if (!apply)
        return;
    // An ordinal: its bytes, lowest first, in the low bytes of i.
    auto u = static_cast<uint64_t>(v.i);
    // Bytes from n upwards survive: 0x12345678 filled with n = 2 and b = 0 becomes 0x12340000.
    // WrapInteger then brings the result back to what the type can hold, and an enumeration keeps
    // the low 32 bits.
    for (int64_t k = 0; k < n; ++k)
        u = (u & ~(uint64_t{0xFF} << (8 * k))) | (uint64_t{b} << (8 * k));
    v.i = t->kind == TypeKind::Enum ? static_cast<int64_t>(u & 0xFFFFFFFFu) : WrapInteger(t, static_cast<int64_t>(u));
}

bool IsByteCell(const Type* t) { return IsOrdinal(t) && SizeOfType(t) == 1; }

// Adds the characters of a string variable to what CheckVariable decides, since a run may start at
// S[i].
bool CheckPlace(const ExprP& e, std::string& error)
{
    if (e->kind == ExprKind::StrIndex && e->isVariable)
        return true;
    return CheckVariable(e, error);
}

} // namespace

bool CheckFillChar(std::vector<ExprP>& a, std::string& error)
{
    if (!CheckCount(a, 3, 3, error) || !CheckPlace(a[0], error) || !CheckInteger(a[1], error))
        return false;
    // The fill value may be any ordinal except an enumeration; RunFillChar keeps only its low
    // byte, so 321 fills with 65.
    if (!IsOrdinal(a[2]->type) || a[2]->type->kind == TypeKind::Enum) {
        error = "Byte, Char oder Boolean als Füllwert erwartet";
        return false;
    }
    return true;
}

bool CheckMove(std::vector<ExprP>& a, std::string& error)
{
    if (!CheckCount(a, 3, 3, error) || !CheckInteger(a[2], error))
        return false;
    // The source is only read, so it need not pass CheckPlace as the target below must.
    if (!(a[0]->kind == ExprKind::StrIndex || LiesInPlace(*a[0]))) {
        error = "Variable als Quelle erwartet";
        return false;
    }
    if (!CheckPlace(a[1], error))
        return false;
    const Type* from = CellType(*a[0]);
    const Type* to = CellType(*a[1]);
    // One-byte ordinals mix freely, such as characters into an array of bytes. Otherwise the types
    // must agree, which lets RunMove use the source's cell size for both sides.
    if (!SameType(from, to) && !(IsByteCell(from) && IsByteCell(to))) {
        error = "Quelle vom Typ '" + TypeName(from) + "' und Ziel vom Typ '" + TypeName(to) + "' passen nicht zusammen";
        return false;
    }
    return true;
}

Value RunFillChar(Interpreter& in, const Expr& e)
{
    int64_t count = in.Eval(*e.args[1]).i;
    auto b = static_cast<unsigned char>(in.Eval(*e.args[2]).i);
    // A count of zero or less does nothing, and the place is then not evaluated, so even a bad
    // index goes unnoticed.
    if (count <= 0)
        return Value();
    Run run = RunAt(in, *e.args[0]);
    int64_t size = run.CellSize();
    int64_t room = size * static_cast<int64_t>(run.Cells());
    if (count > room)
        in.Raise(&kRangeErrorClass, A("FillChar über das Ende der Variablen hinaus: ") + std::to_string(count) +
                                        A(" Bytes, Platz für ") + std::to_string(room));
    if (run.bytes) {
        run.bytes->replace(run.at, static_cast<std::size_t>(count), static_cast<std::size_t>(count), static_cast<char>(b));
        return Value();
    }
    // The first pass only checks, the second writes. Without it, a record with a string field
    // after a number would have the number overwritten before the string raised.
    for (bool apply : {false, true})
        for (std::size_t k = 0; static_cast<int64_t>(k) * size < count; ++k)
            Fill(in, run.CellAt(k), run.cell, std::min(size, count - static_cast<int64_t>(k) * size), b, apply);
    return Value();
}

Value RunMove(Interpreter& in, const Expr& e)
{
    int64_t count = in.Eval(*e.args[2]).i;
    if (count <= 0)
        return Value();
    Run from = RunAt(in, *e.args[0]);
    Run to = RunAt(in, *e.args[1]);
    int64_t size = from.CellSize();
    // Cells are copied as values, so part of one cannot be moved: 6 bytes over elements of 4 leave
    // a remainder of 2 and are refused.
    if (count % size != 0)
        in.Raise(&kRangeErrorClass, A("Move nur über ganze Elemente: ") + std::to_string(count) +
                                        A(" Bytes bei Elementen von ") + std::to_string(size));
    auto cells = static_cast<std::size_t>(count / size);
    if (cells > from.Cells() || cells > to.Cells())
        in.Raise(&kRangeErrorClass, A("Move über das Ende der Variablen hinaus"));
    // Read first, then written, so that overlapping runs of one array move as the bytes would.
    std::vector<Value> moved;
    moved.reserve(cells);
    // Characters are read as unsigned, so those from 128 up arrive as 128 to 255 and not as
    // negative numbers.
    for (std::size_t k = 0; k < cells; ++k)
        moved.push_back(from.bytes ? Value::Int(static_cast<unsigned char>((*from.bytes)[from.at + k]))
                                   : CopyValue(from.cell, from.CellAt(k)));
    for (std::size_t k = 0; k < cells; ++k) {
        if (to.bytes) {
            (*to.bytes)[to.at + k] = static_cast<char>(moved[k].i);
            continue;
        }
        Value& cell = to.CellAt(k);
        // The two byte types may differ in range, so the number is wrapped to the target's type
        // instead of taking over the source's value as it is.
        if (IsByteCell(to.cell))
            cell.i = WrapInteger(to.cell, moved[k].i);
        else if (IsValueAggregate(to.cell) && cell.arr && moved[k].arr)
            cell.arr->items = std::move(moved[k].arr->items); // a var parameter bound inside keeps it
        else
            cell = std::move(moved[k]);
    }
    return Value();
}

} // namespace script
