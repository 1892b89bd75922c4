// The elements of the arrays a program names: the element the indexes name found (one index
// of an integer kind read without a value made), read and stored, converted to the array's
// element type; and the methods of an array. arrays.cpp holds these with the typed element
// access and sorting.
#pragma once

#include "running.h"

namespace hostlang {

[[noreturn, gnu::cold]] void notAnArray(const Value& v, int line);

inline ArrayValue& arrayOf(const Value& v, int line)
{
    if (!v.array()) [[unlikely]]
        notAnArray(v, line);
    return *v.array();
}

[[noreturn, gnu::cold]] void outside(int64_t index, int64_t limit, int line);

inline size_t checkedIndex(const ArrayValue& a, int64_t index, int line, bool end = false)
{
    int64_t limit = static_cast<int64_t>(a.items.size()) - (end ? 0 : 1);
    if (index < 0 || index > limit) [[unlikely]]
        outside(index, limit, line);
    return static_cast<size_t>(index);
}

size_t checkedIndex(const ArrayValue& a, const Value& index, int line, bool end = false);

[[noreturn, gnu::cold]] void notOneDimension(const ArrayValue& a, int line);

// The array of one dimension that `holder` holds, of which k is an index; the error otherwise.
[[noreturn, gnu::cold]] void noElement(const Value& holder, int64_t k, int line);

inline ArrayValue& oneElement(const Value& holder, int64_t k, int line)
{
    ArrayValue* a = holder.array();
    if (!a || !a->dims.empty() || k < 0 || static_cast<uint64_t>(k) >= a->items.size()) [[unlikely]]
        noElement(holder, k, line);
    return *a;
}

template <class Holder>
size_t anyElementIndex(Interp& in, Args& indexes, Holder holder, ArrayValue*& array);

// The position in the items of the element that the indexes name, one per dimension; the
// indexes are evaluated before the array is looked at, which `holder` answers. One index of an
// integer type is read without a value made, the common case, here.
template <class Holder>
inline size_t elementIndex(Interp& in, Args& indexes, Holder holder, ArrayValue*& array)
{
    if (indexes.size() == 1) {
        Expr& e = *indexes[0];
        if (e.known == Kind::Integer || e.known == Kind::Int64) [[likely]] {
            const int64_t k = e.evalInt(in);
            array = &oneElement(holder(), k, in.line);
            return static_cast<size_t>(k);
        }
    }
    return anyElementIndex(in, indexes, holder, array);
}

template <class Holder>
[[gnu::noinline]] size_t anyElementIndex(Interp& in, Args& indexes, Holder holder,
                                         ArrayValue*& array)
{
    if (indexes.size() == 1) {
        Value index = indexes[0]->eval(in);
        ArrayValue& a = arrayOf(holder(), in.line);
        if (!a.dims.empty()) notOneDimension(a, in.line);
        array = &a;
        return checkedIndex(a, index, in.line);
    }
    std::vector<Value> at = evalArgs(in, indexes);
    ArrayValue& a = arrayOf(holder(), in.line);
    if (a.dimensions() != at.size())
        raise(exc::kTypeMismatch,
              "the array has " + std::to_string(a.dimensions()) + " dimension(s), not " +
                  std::to_string(at.size()) + " indexes",
              in.line);
    size_t flat = 0;
    for (size_t k = 0; k < at.size(); ++k) {
        if (!at[k].isInteger()) raise(exc::kTypeMismatch, "an index must be an integer", in.line);
        int64_t limit = static_cast<int64_t>(a.dims[k]) - 1;
        if (at[k].i < 0 || at[k].i > limit)
            raise(exc::kOutOfBounds,
                  "index " + std::to_string(at[k].i) + " of dimension " + std::to_string(k + 1) +
                      " is outside 0 to " + std::to_string(limit),
                  in.line);
        flat = flat * a.dims[k] + static_cast<size_t>(at[k].i);
    }
    array = &a;
    return flat;
}

// The element of the array that the indexes name, read; and stored, converted to the array's
// element type.
template <class Holder>
Value elementAt(Interp& in, Args& indexes, Holder holder)
{
    ArrayValue* a;
    size_t i = elementIndex(in, indexes, holder, a);
    return a->items.get(i);
}

template <class Holder>
void storeAt(Interp& in, Args& indexes, Holder holder, Value v)
{
    ArrayValue* a;
    size_t i = elementIndex(in, indexes, holder, a);
    a->items.set(i, coerce(std::move(v), a->element, in.line));
}

// Methods of an array: Ubound, Count, Append (Add), Insert, Remove, IndexOf, Pop, Sort.
Value arrayMember(Interp& in, Value& target, const std::string& name, std::span<Value> args);

}  // namespace hostlang
