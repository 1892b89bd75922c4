// The built-in "Dictionary": "Count", and the methods "Key(index As Integer) As Variant" and
// "Value(key As Variant) As Variant" that the plugin finds through "REALLoadObjectMethod".
#include "internal.h"

namespace hostrt {
namespace {

struct DictionaryState : HostState
{
    std::vector<std::pair<Object*, Object*>> items;  // the dictionary holds a reference on each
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

DictionaryState* dictOf(Object* obj)
{
    return obj && isLive(obj) ? stateOf<DictionaryState>(obj) : nullptr;
}

bool getCount(Object* obj, PropValue& out)
{
    DictionaryState* d = dictOf(obj);
    if (!d) return false;
    out = intValue(static_cast<int32_t>(d->items.size()));
    return true;
}

// Both methods answer their variant with a reference for the caller, or nil.
Object* key(Object* dict, int32_t index)
{
    countMethodCall("Key");
    DictionaryState* d = dictOf(dict);
    if (!d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return nullptr;
    Object* k = d->items[static_cast<size_t>(index)].first;
    lock(k);
    pluginTook(k, false, "Dictionary.Key");
    return k;
}

Object* value(Object* dict, Object* k)
{
    countMethodCall("Value");
    DictionaryState* d = dictOf(dict);
    if (!d) return nullptr;
    for (auto& [key, v] : d->items)
        if (sameKey(key, k)) {
            lock(v);
            pluginTook(v, false, "Dictionary.Value");
            return v;
        }
    return nullptr;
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
        lock(vo);
        bool replaced = false;
        for (auto& item : st->items)
            if (sameKey(item.first, ko)) {
                unlock(item.second);
                item.second = vo;
                replaced = true;
            }
        if (!replaced) {
            lock(ko);
            st->items.emplace_back(ko, vo);
        }
    }
    return Ref::adopt(newBuiltIn("Dictionary", st));
}

int32_t dictionaryCount(const Object* dict)
{
    DictionaryState* d = dictOf(const_cast<Object*>(dict));
    return d ? static_cast<int32_t>(d->items.size()) : 0;
}

}  // namespace hostrt
