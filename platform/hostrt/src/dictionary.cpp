// The built-in "Dictionary": "Count", and the methods "Key(index As Integer) As Variant" and
// "Value(key As Variant) As Variant" that the plugin finds through "REALLoadObjectMethod"; host
// programs also store values ("d.Value(k) = v") and ask "HasKey".
#include "internal.h"

#include <unordered_map>

namespace hostrt {
namespace {

struct DictionaryState final : StateOfKind<DictionaryState>
{
    std::vector<std::pair<Object*, Object*>> items;  // the dictionary holds a reference on each
    std::unordered_multimap<size_t, size_t> index;   // key hash -> position in items
    size_t lastKey = 0;  // the position "Key" answered last: the walk asks its value next

    std::pair<Object*, Object*>* find(Object* key)
    {
        if (lastKey < items.size() && items[lastKey].first == key) return &items[lastKey];
        auto [first, last] = index.equal_range(keyHash(key));
        for (auto it = first; it != last; ++it)
            if (sameKey(items[it->second].first, key)) return &items[it->second];
        return nullptr;
    }

    // Adds the pair, or replaces the value of an equal key; takes references of its own.
    void set(Object* key, Object* value)
    {
        lock(value);
        if (auto* item = find(key)) {
            unlock(item->second);
            item->second = value;
            return;
        }
        lock(key);
        index.emplace(keyHash(key), items.size());
        items.emplace_back(key, value);
    }

    ~DictionaryState() override
    {
        for (auto& [k, v] : items) {
            unlock(k);
            unlock(v);
        }
    }
};

void construct(Object* obj)
{
    if (!obj->state) obj->state = new DictionaryState;
}

inline DictionaryState* dictOf(Object* obj)
{
    return livingStateOf<DictionaryState>(obj);
}

bool getCount(Object* obj, PropValue& out)
{
    DictionaryState* d = dictOf(obj);
    if (!d) return false;
    out = intValue(static_cast<int32_t>(d->items.size()));
    return true;
}

// Both methods answer their variant with a reference for the caller, or nil, and count their
// calls through counters found once.
long& keyCalls = methodCallCounter("Key");
long& valueCalls = methodCallCounter("Value");

Object* key(Object* dict, int32_t index)
{
    ++keyCalls;
    DictionaryState* d = dictOf(dict);
    if (!d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return nullptr;
    d->lastKey = static_cast<size_t>(index);
    Object* k = d->items[d->lastKey].first;
    handOut(k, "Dictionary.Key");
    return k;
}

Object* value(Object* dict, Object* k)
{
    ++valueCalls;
    DictionaryState* d = dictOf(dict);
    auto* item = d ? d->find(k) : nullptr;
    if (!item || !item->second) return nullptr;
    handOut(item->second, "Dictionary.Value");
    return item->second;
}

// d.Value(k) = v in a host program: the dictionary takes references of its own.
void setValue(Object* dict, Object* k, Object* v)
{
    DictionaryState* d = dictOf(dict);
    if (d && k) d->set(k, v);
}

bool hasKey(Object* dict, Object* k)
{
    DictionaryState* d = dictOf(dict);
    return d && k && d->find(k);
}

struct Classes
{
    Classes()
    {
        ClassInfo* cls = builtInClass("Dictionary");
        cls->constructor = &construct;
        addProperty(cls, "Count", "Integer", &getCount);
        addMethod(cls, "Key(index As Integer) As Variant", reinterpret_cast<void*>(&key));
        addMethod(cls, "Value(key As Variant) As Variant", reinterpret_cast<void*>(&value));
        addMethod(cls, "Value(key As Variant, Assigns value As Variant)",
                  reinterpret_cast<void*>(&setValue));
        addMethod(cls, "HasKey(key As Variant) As Boolean", reinterpret_cast<void*>(&hasKey));
    }
} const classes;

}  // namespace

Ref makeDictionary(const std::vector<std::pair<Ref, Ref>>& items)
{
    auto* st = new DictionaryState;
    for (const auto& [k, v] : items) {
        Object* ko = k.object();
        Object* vo = v.object();
        if (!ko) {
            std::fprintf(stderr, "hostrt: a dictionary key must be a variant or an object\n");
            std::abort();
        }
        st->set(ko, vo);
    }
    return Ref::adopt(newBuiltIn("Dictionary", st));
}

int32_t dictionaryCount(const Object* dict)
{
    DictionaryState* d = dictOf(const_cast<Object*>(dict));
    return d ? static_cast<int32_t>(d->items.size()) : 0;
}

}  // namespace hostrt
