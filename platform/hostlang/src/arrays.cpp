// The elements of arrays, found, read and stored; the typed element access the binder puts in
// place; and the methods of an array, sorting among them.
#include <algorithm>
#include <cmath>

#include "arrays.h"
#include "builtins.h"

namespace hostlang {

[[noreturn, gnu::cold]] void notAnArray(const Value& v, int line)
{
    raise(exc::kTypeMismatch, describe(v) + " is not an array", line);
}

[[noreturn, gnu::cold]] void outside(int64_t index, int64_t limit, int line)
{
    raise(exc::kOutOfBounds,
          "index " + std::to_string(index) + " is outside 0 to " + std::to_string(limit), line);
}

size_t checkedIndex(const ArrayValue& a, const Value& index, int line, bool end)
{
    if (!index.isInteger()) raise(exc::kTypeMismatch, "an index must be an integer", line);
    return checkedIndex(a, index.i, line, end);
}

[[noreturn, gnu::cold]] void notOneDimension(const ArrayValue& a, int line)
{
    raise(exc::kTypeMismatch,
          "the array has " + std::to_string(a.dims.size()) + " dimensions, not 1 index", line);
}

[[noreturn, gnu::cold]] void noElement(const Value& holder, int64_t k, int line)
{
    ArrayValue& a = arrayOf(holder, line);
    if (!a.dims.empty()) notOneDimension(a, line);
    outside(k, static_cast<int64_t>(a.items.size()) - 1, line);
}

namespace {

// Append, Insert, Remove and the like are for arrays of one dimension.
void checkOneDimension(const ArrayValue& a, const std::string& name, int line)
{
    if (!a.dims.empty())
        raise(exc::kTypeMismatch,
              name + " needs an array of one dimension, not of " + std::to_string(a.dims.size()),
              line);
}

// An element more fits in the array.
void checkRoom(const ArrayValue& a, int line)
{
    if (a.items.size() >= kMaxElements)
        raise(exc::kOutOfBounds,
              "an array holds at most " + std::to_string(kMaxElements) + " elements", line);
}

template <class... F>
struct Overloaded : F...
{
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Sorts numbers, or strings without regard to case, in place; equal elements keep their order
// and NaN goes last.
void sortElements(Interp& in, ArrayValue& a)
{
    auto byNumber = [](auto x, auto y) {
        if constexpr (std::is_floating_point_v<decltype(x)>)
            return !std::isnan(x) && (std::isnan(y) || x < y);
        else
            return x < y;
    };
    auto refuse = [&] {
        raise(exc::kTypeMismatch,
              "Sort needs an array of numbers or strings, not " + a.element.name + "()", in.line);
    };
    std::visit(
        Overloaded{
            [&](std::vector<Value>& items) {
                auto all = [&](bool (*test)(const Value&)) {
                    return std::all_of(items.begin(), items.end(), test);
                };
                if (all([](const Value& v) { return v.kind == Kind::String; })) {
                    std::stable_sort(items.begin(), items.end(),
                                     [](const Value& x, const Value& y) {
                                         return compareText(x.text(), y.text()) < 0;
                                     });
                    return;
                }
                if (!all([](const Value& v) { return v.isNumber(); })) refuse();
                std::stable_sort(items.begin(), items.end(), [&](const Value& x, const Value& y) {
                    if (x.isInteger() && y.isInteger()) return x.i < y.i;
                    return byNumber(x.number(), y.number());
                });
            },
            [](std::vector<SharedString>& items) {
                std::stable_sort(items.begin(), items.end(),
                                 [](const SharedString& x, const SharedString& y) {
                                     return compareText(viewOf(x.get()), viewOf(y.get())) < 0;
                                 });
            },
            [&](std::vector<uint8_t>& items) {
                if (!items.empty()) refuse();
            },
            [&](auto& numbers) { std::stable_sort(numbers.begin(), numbers.end(), byNumber); },
        },
        a.items.store());
}

}  // namespace

Value arrayMember(Interp& in, Value& target, const std::string& name, std::span<Value> args)
{
    ArrayValue& a = arrayOf(target, in.line);
    auto is = [&](const char* n, size_t count, size_t most = 0) {
        if (!hostrt::sameName(name, n)) return false;
        if (args.size() < count || args.size() > std::max(count, most))
            raise(exc::kTypeMismatch,
                  std::string(n) + " takes " + std::to_string(count) +
                      (most > count ? " or " + std::to_string(most) : "") + " argument(s)",
                  in.line);
        return true;
    };
    if (is("Ubound", 0) || is("LastIndex", 0))
        return Value::integer(static_cast<int64_t>(a.dims.empty() ? a.items.size() : a.dims[0]) -
                              1);
    if (is("Count", 0)) return Value::integer(static_cast<int64_t>(a.items.size()));
    if (!a.dims.empty() && !is("IndexOf", 1)) checkOneDimension(a, name, in.line);
    if (is("Append", 1) || is("Add", 1)) {
        checkRoom(a, in.line);
        a.items.push(coerce(std::move(args[0]), a.element, in.line));
        return Value();
    }
    if (is("Insert", 2)) {
        size_t i = checkedIndex(a, args[0], in.line, true);
        checkRoom(a, in.line);
        a.items.insert(i, coerce(std::move(args[1]), a.element, in.line));
        return Value();
    }
    if (is("Remove", 1) || is("RemoveAt", 1)) {
        size_t i = checkedIndex(a, args[0], in.line);
        a.items.erase(i);
        return Value();
    }
    if (is("IndexOf", 1, 2)) {
        // IndexOf(value [, start]): the first index from start of an equal element, or -1.
        size_t from = args.size() > 1 ? checkedIndex(a, args[1], in.line, true) : 0;
        for (size_t i = from; i < a.items.size(); ++i) {
            const Value e = a.items.get(i);
            bool comparable = (e.isNumber() && args[0].isNumber()) ||
                              (e.kind == args[0].kind && e.kind != Kind::Array);
            if (comparable && compare(Binary::Eq, e, args[0], in.line).i)
                return Value::integer(static_cast<int64_t>(i));
        }
        return Value::integer(-1);
    }
    if (is("Pop", 0)) {
        if (a.items.empty()) raise(exc::kOutOfBounds, "Pop of an empty array", in.line);
        return a.items.pop();
    }
    if (is("Sort", 0)) {
        sortElements(in, a);
        return Value();
    }
    raise(exc::kUnsupported, "an array has no member \"" + name + "\"", in.line);
}

namespace {

// How a typed element access reads its one index, of an integer kind: from the slot of the
// variable it is, or through its node.
struct IndexInSlot
{
    Slot slot;
    int64_t operator()(Interp& in) const { return slot.of(in).i; }
};

struct IndexByNode
{
    Expr* e;
    int64_t operator()(Interp& in) const { return e->evalInt(in); }
};

// a(i) read as a number where the array keeps it, a an array variable of numbers and i one
// index of an integer kind; anything else asked of it goes to the element as written.
template <class Index>
struct ReadElement final : Expr
{
    std::unique_ptr<NameExpr> element;
    Index index;
    Slot array;
    Value eval(Interp& in) override { return element->eval(in); }
    int64_t evalInt(Interp& in) override
    {
        const int64_t k = index(in);
        return oneElement(array.of(in), k, in.line).items.integerAt(static_cast<size_t>(k));
    }
    double evalDouble(Interp& in) override
    {
        const int64_t k = index(in);
        return oneElement(array.of(in), k, in.line).items.numberAt(static_cast<size_t>(k));
    }
    bool assignable() const override { return element->assignable(); }
    void assign(Interp& in, Value v) override { element->assign(in, std::move(v)); }
    Place placeOf(Interp& in) override { return element->placeOf(in); }
};

// a(i) = x, the same a and i, and x a number of the kind the elements are kept as (an integer
// for Integer and Int64, a floating number for Single and Double): x goes straight where the
// array keeps the element. The order is an assignment's: x first, then the index, then a.
template <class T, class Index>
struct StoreElement final : Assign
{
    Index index;
    Slot array;
    Flow exec(Interp& in) override
    {
        T x;
        if constexpr (std::is_integral_v<T>)
            x = static_cast<T>(value->evalInt(in));
        else
            x = static_cast<T>(value->evalDouble(in));
        const int64_t k = index(in);
        Elements& items = oneElement(array.of(in), k, in.line).items;
        if (auto* kept = std::get_if<std::vector<T>>(&items.store())) [[likely]]
            (*kept)[static_cast<size_t>(k)] = x;
        else
            items.set(static_cast<size_t>(k), boxed(x));  // its elements were passed ByRef
        return Flow::Normal;
    }
};

// The element as one a typed access reads or stores: a(i) with a non-ByRef array variable of
// numbers and one index of an integer kind. Its elements' storage type is `base`.
bool typedElement(const Expr* e, Type::Base& base)
{
    auto* n = dynamic_cast<const NameExpr*>(e);
    if (!n || n->target != NameExpr::Element || n->args.size() != 1) return false;
    const VarRef& v = *n->variable;
    const Kind k = n->args[0]->known;
    base = v.type.base;
    return v.refIndex < 0 && v.type.isArray && (k == Kind::Integer || k == Kind::Int64) &&
           (base == Type::Integer || base == Type::Int64 || base == Type::Single ||
            base == Type::Double);
}

// Calls make(index) with the index's reader: in the slot of a non-ByRef variable, or by node.
template <class Make>
auto withIndex(Expr& index, Make make)
{
    if (auto* v = dynamic_cast<VarRef*>(&index); v && v->refIndex < 0)
        return make(IndexInSlot{v->slot});
    return make(IndexByNode{&index});
}

template <class T>
StmtPtr madeElementStore(Assign& s)
{
    auto& n = static_cast<NameExpr&>(*s.target);
    return withIndex(*n.args[0], [&](auto index) -> StmtPtr {
        auto store = std::make_unique<StoreElement<T, decltype(index)>>();
        store->line = s.line;
        store->col = s.col;
        store->index = index;
        store->array = n.variable->slot;
        store->target = std::move(s.target);
        store->value = std::move(s.value);
        return store;
    });
}

}  // namespace

ExprPtr elementRead(ExprPtr& e)
{
    Type::Base base;
    if (!typedElement(e.get(), base)) return nullptr;
    auto& n = static_cast<NameExpr&>(*e);
    return withIndex(*n.args[0], [&](auto index) -> ExprPtr {
        auto read = std::make_unique<ReadElement<decltype(index)>>();
        read->line = n.line;
        read->col = n.col;
        read->height = n.height;
        read->known = n.known;
        read->index = index;
        read->array = n.variable->slot;
        read->element.reset(static_cast<NameExpr*>(e.release()));
        return read;
    });
}

StmtPtr elementStore(Assign& s)
{
    Type::Base base;
    if (!typedElement(s.target.get(), base)) return nullptr;
    const Kind from = s.value->known;
    const bool integer = from == Kind::Integer || from == Kind::Int64;
    const bool floating = from == Kind::Single || from == Kind::Double;
    switch (base) {
        case Type::Integer:
            return integer ? madeElementStore<int32_t>(s) : nullptr;
        case Type::Int64:
            return integer ? madeElementStore<int64_t>(s) : nullptr;
        case Type::Single:
            return floating ? madeElementStore<float>(s) : nullptr;
        default:
            return floating ? madeElementStore<double>(s) : nullptr;
    }
}

}  // namespace hostlang
