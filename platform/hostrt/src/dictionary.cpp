// The built-in "Dictionary": "Count", and the methods "Key(index As Integer) As Variant" and
// "Value(key As Variant) As Variant" that the plugin finds through "REALLoadObjectMethod"; host
// programs also store values ("d.Value(k) = v"), ask "HasKey", "Lookup" a key with a default,
// take all "Keys" and "Values", "Remove" a key and "Clear" them all. Reading the value of a key
// that is not there, or removing it, raises KeyNotFoundException, as the host does.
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

    // Removes the pair at the position and gives back its references.
    void removeAt(size_t at)
    {
        unlock(items[at].first);
        unlock(items[at].second);
        items.erase(items.begin() + static_cast<long>(at));
        index.clear();
        for (size_t i = 0; i < items.size(); ++i)
            index.emplace(keyHash(items[i].first), i);
        lastKey = 0;
    }

    void clear()
    {
        for (auto& [k, v] : items) {
            unlock(k);
            unlock(v);
        }
        items.clear();
        index.clear();
        lastKey = 0;
    }

    ~DictionaryState() override { clear(); }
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

void keyNotFound(Object* k)
{
    std::optional<std::string> text = k ? getStringBytes(k, "StringValue") : std::nullopt;
    raiseInHost("KeyNotFoundException", text ? "the Dictionary has no key \"" + *text + "\""
                                             : "the Dictionary has no such key");
}

Object* value(Object* dict, Object* k)
{
    ++valueCalls;
    DictionaryState* d = dictOf(dict);
    auto* item = d && k ? d->find(k) : nullptr;
    // A nil key, which no dictionary holds, answers nil: the plugin passes one when the host
    // has no "Key" method to read the keys with.
    if (!item) {
        if (d && k) keyNotFound(k);
        return nullptr;
    }
    if (!item->second) return nullptr;
    handOut(item->second, "Dictionary.Value");
    return item->second;
}

Object* lookup(Object* dict, Object* k, Object* otherwise)
{
    DictionaryState* d = dictOf(dict);
    auto* item = d && k ? d->find(k) : nullptr;
    Object* v = item ? item->second : otherwise;
    if (v) handOut(v, "Dictionary.Lookup");
    return v;
}

void remove(Object* dict, Object* k)
{
    DictionaryState* d = dictOf(dict);
    auto* item = d && k ? d->find(k) : nullptr;
    if (!item) {
        if (d) keyNotFound(k);
        return;
    }
    d->removeAt(static_cast<size_t>(item - d->items.data()));
}

void clear(Object* dict)
{
    if (DictionaryState* d = dictOf(dict)) d->clear();
}

// Keys() and Values(): a new array of the keys (or values) in the order they were added.
template <bool keys>
Object* listing(Object* dict)
{
    std::vector<Element> elements;
    if (DictionaryState* d = dictOf(dict))
        for (auto& [k, v] : d->items)
            elements.emplace_back(keys ? k : v);
    Ref array = makeArray(ElementKind::Object, elements);
    Object* out = array.object();
    handOut(out, keys ? "Dictionary.Keys" : "Dictionary.Values");
    return out;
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
        addMethod(cls, "Lookup(key As Variant, defaultValue As Variant) As Variant",
                  reinterpret_cast<void*>(&lookup));
        addMethod(cls, "Remove(key As Variant)", reinterpret_cast<void*>(&remove));
        addMethod(cls, "Clear()", reinterpret_cast<void*>(&clear));
        addMethod(cls, "Keys() As Variant()", reinterpret_cast<void*>(&listing<true>));
        addMethod(cls, "Values() As Variant()", reinterpret_cast<void*>(&listing<false>));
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
