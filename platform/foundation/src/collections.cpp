// What arrays, dictionaries and sets share: the key table dictionaries and sets find their keys
// in, key hashing and equality, and the helpers that make and check collections.
#include "collections.h"

namespace foundation {
namespace {

using objc::send;

constexpr size_t kFirstSlots = 8;

// Spreads a hash over the low bits the index uses: object addresses and many numbers' hashes
// differ only in their high bits.
uint32_t mix(NSUInteger h)
{
    uint32_t x = h;
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    return x ^ (x >> 16);
}

// Room for count entries at most half full, so a probe always meets a free slot soon.
size_t slotsFor(size_t count)
{
    size_t n = kFirstSlots;
    while (n < count * 2)
        n *= 2;
    return n;
}

// Foundation's own strings and numbers, whose hash and isEqual: the table works out in place.
// Instances of subclasses may override either method, so only the classes themselves qualify.
const StringObject* ownString(id o)
{
    Class c = o->isa;
    return c == "NSString"_cls || c == "NSMutableString"_cls ? static_cast<StringObject*>(o)
                                                             : nullptr;
}

const NumberObject* ownNumber(id o)
{
    Class c = o->isa;
    return c == "NSNumber"_cls || c == "__NSCFBoolean"_cls ? static_cast<NumberObject*>(o)
                                                           : nullptr;
}

}  // namespace

NSUInteger keyHash(id key)
{
    if (const StringObject* s = ownString(key)) return textHash(s->units);
    if (const NumberObject* n = ownNumber(key)) return numberHash(n);
    return send<NSUInteger>(key, "hash"_sel);
}

bool keysEqual(id stored, id key)
{
    if (stored == key) return true;
    const StringObject* s = ownString(stored);
    const NumberObject* n = s ? nullptr : ownNumber(stored);
    if (s || n) {
        const StringObject* ks = ownString(key);
        const NumberObject* kn = ks ? nullptr : ownNumber(key);
        // A string never equals a number, whichever is asked.
        if (ks) return s && s->units == ks->units;
        if (kn) return n && numbersEqual(n, kn);
    }
    return send<BOOL>(stored, "isEqual:"_sel, key);
}

// ---------------------------------------------------------------------------------------------
// The key table.

void KeyTable::reserve(size_t count)
{
    entries_.reserve(count);
    if (slotsFor(count) > slots_.size()) reindex(slotsFor(count));
}

// Walks key's probe path to its entry or to the free slot that ends the path. A new entry
// takes the first slot on the path that is free or names a removed entry.
KeyTable::Probe KeyTable::search(id key, NSUInteger hash) const
{
    if (slots_.empty()) return {-1, 0};
    const size_t mask = slots_.size() - 1;
    size_t reusable = SIZE_MAX;
    for (size_t i = mix(hash) & mask;; i = (i + 1) & mask) {
        int32_t p = slots_[i];
        if (p < 0) return {-1, reusable != SIZE_MAX ? reusable : i};
        const Entry& e = entries_[size_t(p)];
        if (!e.key) {
            if (reusable == SIZE_MAX) reusable = i;
        } else if (e.hash == hash && keysEqual(e.key, key)) {
            return {p, i};
        }
    }
}

KeyTable::Probe KeyTable::probeForAdd(id key, NSUInteger hash)
{
    makeRoom();
    return search(key, hash);
}

void KeyTable::addAt(const Probe& probe, id key, id value, NSUInteger hash)
{
    entries_.push_back({key, value, hash});
    ++live_;
    slots_[probe.slot] = int32_t(entries_.size() - 1);
}

// Gives the entry at position the first slot on its probe path that is free or names a
// removed entry.
void KeyTable::place(size_t position)
{
    size_t mask = slots_.size() - 1;
    for (size_t i = mix(entries_[position].hash) & mask;; i = (i + 1) & mask) {
        int32_t p = slots_[i];
        if (p < 0 || !entries_[size_t(p)].key) {
            slots_[i] = int32_t(position);
            return;
        }
    }
}

void KeyTable::reindex(size_t slotCount)
{
    slots_.assign(slotCount, -1);
    for (size_t p = 0; p < entries_.size(); ++p)
        if (entries_[p].key) place(p);
}

void KeyTable::compact()
{
    size_t kept = 0;
    for (const Entry& e : entries_)
        if (e.key) entries_[kept++] = e;
    entries_.resize(kept);
    reindex(slotsFor(kept));
}

void KeyTable::makeRoom()
{
    if (entries_.size() - live_ > live_) compact();
    if (slotsFor(entries_.size() + 1) > slots_.size()) reindex(slotsFor(entries_.size() + 1));
}

void KeyTable::add(id key, id value, NSUInteger hash)
{
    makeRoom();
    entries_.push_back({key, value, hash});
    ++live_;
    place(entries_.size() - 1);
}

KeyTable::Entry KeyTable::take(size_t position)
{
    Entry e = entries_[position];
    entries_[position] = {nullptr, nullptr, 0};
    if (--live_ == 0) {
        entries_.clear();
        slots_.assign(slots_.size(), -1);
    }
    return e;
}

std::vector<KeyTable::Entry> KeyTable::takeAll()
{
    std::vector<Entry> all;
    all.reserve(live_);
    forEach([&](const Entry& e) { all.push_back(e); });
    entries_.clear();
    slots_.clear();
    live_ = 0;
    return all;
}

// ---------------------------------------------------------------------------------------------
// Helpers.

ArrayObject* asArray(id o)
{
    return isKind(o, "NSArray"_cls) ? static_cast<ArrayObject*>(o) : nullptr;
}

DictionaryObject* asDictionary(id o)
{
    return isKind(o, "NSDictionary"_cls) ? static_cast<DictionaryObject*>(o) : nullptr;
}

SetObject* asSet(id o)
{
    return isKind(o, "NSSet"_cls) ? static_cast<SetObject*>(o) : nullptr;
}

id newAutoreleased(Class cls)
{
    return send<id>(send<id>(send<id>(cls, "alloc"_sel), "init"_sel), "autorelease"_sel);
}

NSUInteger reservedCapacity(NSUInteger capacity)
{
    // Enough for the large collections programs build (a dictionary of this many entries sets
    // aside 5 MiB), far short of what a 32-bit process can hold.
    constexpr NSUInteger kMaxReserved = 1 << 18;
    return capacity < kMaxReserved ? capacity : kMaxReserved;
}

id collectionDescription(id self, SEL)
{
    return NSStr(describeNested(self, 0));
}

void installCollections()
{
    installArrays();
    installDictionaries();
    installSets();
}

}  // namespace foundation
