// The plugin's balance of references on host objects and strings, and the counters of Cocoa
// objects and string data the host holds.
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace hostrt {

// One entry per handle that is living or has an open record. It goes when neither holds, which
// handleDied and recordClosed see to from their two sides.
constinit AddressMap<HandleInfo> handles;
constinit HeldRecords heldRecords;
// Follows the size of deadStrings and has to be updated wherever that map changes.
constinit size_t deadStringsKept = 0;
constinit const void* livingMemo[3][16] = {};

namespace {

size_t living[3] = {0, 0, 0};  // by kind

// The bytes of strings that died while their record was open; made at the first, kept through
// exit.
std::map<const void*, std::string>* deadStrings = nullptr;

// The living flag in a record tells whether the handle was known as living when the record was
// opened, not whether it still is. An object's name comes from the class kept in the record. A
// string may have died since, so the kept bytes are tried before the handle itself is read.
std::string what(const void* handle, const Held& h)
{
    if (!h.isString) return h.living ? h.cls->name + " object" : "object";
    if (!h.living) return "string";
    if (deadStrings)
        if (auto it = deadStrings->find(handle); it != deadStrings->end())
            return "string \"" + it->second + "\"";
    return "string \"" + stringBytes(static_cast<const String*>(handle)) + "\"";
}

// Lists the entries that took references, such as "a, b, ...". A record opened by giving back has
// none until a later take adds one.
std::string origin(const Held& h)
{
    std::string out;
    for (size_t i = 0; i < h.originCount; ++i)
        out += (i ? ", " : "") + std::string(h.origins[i]);
    if (h.moreOrigins) out += ", ...";
    return out.empty() ? "(none)" : out;
}

void forgetDeadString(const void* handle)
{
    if (!deadStrings || !deadStrings->erase(handle)) return;
    deadStringsKept = deadStrings->size();
}

// A record on any handle, living or not: the table gets an entry for a handle it does not know.
void record(const void* handle, bool isString, const char* entry, int32_t delta)
{
    if (!handle) return;
    if (HandleInfo* h = livingHandle(handle, isString ? kLivingString : kLivingObject))
        return delta > 0 ? tookOn(*h, handle, isString, entry) : gaveOn(*h, handle, isString);
    bool made;
    HandleInfo& slot = handles.at(handle, made);
    // The table leaves a new slot unfilled, so both fields are set before the record number is
    // tested.
    if (made) slot = HandleInfo{kNotLiving, 0};
    if (!slot.record) {
        uint32_t n = heldRecords.take();
        heldRecords[n] = Held{delta, 0, false, isString, false, nullptr, {}};
        // Only takes are remembered as origins; a record opened by a give starts at -1 with none.
        if (delta > 0) heldRecords[n].origins[heldRecords[n].originCount++] = entry;
        slot.record = n;
        return;
    }
    if (delta > 0) return tookAgain(slot, handle, isString, entry);
    // A count of zero means taken and given back equally often. From the other side, a record at
    // -1 is closed by the next take, in tookAgain.
    if (--heldRecords[slot.record].count == 0) closeRecord(slot, handle, isString);
}

}  // namespace

// The records may move to a new address here, so no reference to a Held may be kept across a call
// that can grow the table.
void HeldRecords::grow()
{
    uint32_t capacity = capacity_ ? capacity_ * 2 : 16;
    auto* slots = static_cast<Held*>(std::realloc(slots_, capacity * sizeof(Held)));
    if (!slots) std::abort();
    slots_ = slots;
    // Numbers from the old capacity on (from 1 the first time) join the free list in order.
    for (uint32_t n = capacity - 1; n >= (capacity_ ? capacity_ : 1); --n)
        give(n);
    capacity_ = capacity;
}

void HeldRecords::clear()
{
    free_ = 0;
    // With a capacity of 0, the loop's start would wrap round to 4294967295.
    if (!capacity_) return;
    for (uint32_t n = capacity_ - 1; n >= 1; --n)
        give(n);
}

void handleMade(const void* p, uint32_t kind)
{
    bool made;
    HandleInfo& h = handles.at(p, made);
    if (made) h.record = 0;  // else the record of a handle that died at this address stays
    h.living = kind;
    ++living[kind];
}

void handleDied(const void* p)
{
    HandleInfo* h = handles.find(p);
    if (!h) return;
    // The memo is chosen by the kind, so it is cleared before the kind is overwritten. Left in
    // place, it would go on naming a dead address as living.
    if (const void*& m = memoOf(p, h->living); m == p) m = nullptr;
    --living[h->living];
    h->living = kNotLiving;
    // An entry with an open record outlives its handle, so that balance can still report it.
    if (!h->record) handles.erase(p);
}

bool isLivingHandleLookedUp(const void* p, uint32_t kind)
{
    return livingHandle(p, kind) != nullptr;
}

size_t livingCount(uint32_t kind)
{
    return living[kind];
}

void notLivingHandle(const void* p, uint32_t kind, const char* what)
{
    std::fprintf(stderr, "hostrt: %s on %p, which is not a living host %s\n", what, p,
                 kind == kLivingString ? "string" : "object");
    std::abort();
}

// A count below zero may come back to zero here, which closes the record. Otherwise the entry is
// added unless its text is already listed. Only the pointer is stored, so the text must outlive
// the record.
void tookAgain(HandleInfo& info, const void* handle, bool isString, const char* entry)
{
    Held& h = heldRecords[info.record];
    if (++h.count == 0) return closeRecord(info, handle, isString);
    for (size_t i = 0; i < h.originCount; ++i)
        if (h.origins[i] == entry || std::strcmp(h.origins[i], entry) == 0) return;
    if (h.originCount < Held::kOrigins)
        h.origins[h.originCount++] = entry;
    else
        h.moreOrigins = true;
}

// Given back more than taken: the record counts below zero.
void gaveUnrecorded(HandleInfo& h, const void* handle, bool isString)
{
    uint32_t n = heldRecords.take();
    bool living = h.living != kNotLiving;
    // The class is read while the object still lives, so that the report can name it after its
    // death.
    const ClassInfo* cls = living && !isString ? static_cast<const Object*>(handle)->cls : nullptr;
    heldRecords[n] = Held{-1, 0, false, isString, living, cls, {}};
    h.record = n;
}

// Expects the handle's record number to be zero already; an entry that still has one is kept.
void recordClosed(const void* handle)
{
    forgetDeadString(handle);
    HandleInfo* h = handles.find(handle);
    if (h && h->living == kNotLiving && !h->record) handles.erase(handle);
}

// Has to run while the string's bytes can still be read. Only a string with an open record is
// copied, as no other can appear in the report.
void stringDying(const String* s)
{
    const HandleInfo* info = handles.find(s);
    if (!info || !info->record) return;
    const Held& h = heldRecords[info->record];
    if (!h.isString || !h.living) return;
    if (!deadStrings) deadStrings = new std::map<const void*, std::string>;
    (*deadStrings)[s] = stringBytes(s);
    deadStringsKept = deadStrings->size();
}

void pluginTook(const void* handle, bool isString, const char* entry)
{
    record(handle, isString, entry, +1);
}
void pluginTookLiving(const void* handle, bool isString, const char* entry)
{
    if (!handle) return;
    tookOn(checkedHandle(handle, isString ? kLivingString : kLivingObject, entry), handle, isString,
           entry);
}
void pluginGave(const void* handle, bool isString, const char* entry)
{
    record(handle, isString, entry, -1);
}

// The caller does not say whether this is a string, so the handle is looked up. The entry text is
// not kept, since giving back adds no origin.
void handedToHost(const void* handle)
{
    record(handle, livingString(handle), "handed to the host", -1);
}

void resetBalance()
{
    // Erasing shifts later slots back into the gap, so doing it during the walk could skip
    // entries. The handles are collected first and erased afterwards.
    std::vector<const void*> unrecorded;
    handles.forEach([&](const void* handle, HandleInfo& h) {
        h.record = 0;
        if (h.living == kNotLiving) unrecorded.push_back(handle);
    });
    for (const void* handle : unrecorded)
        handles.erase(handle);
    heldRecords.clear();
    if (deadStrings) deadStrings->clear();
    deadStringsKept = 0;
}

// In the order of the handles' addresses.
std::vector<Imbalance> balance()
{
    std::vector<std::pair<const void*, Held>> records;
    handles.forEach([&](const void* handle, const HandleInfo& h) {
        if (h.record) records.emplace_back(handle, heldRecords[h.record]);
    });
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Imbalance> out;
    for (const auto& [handle, h] : records)
        out.push_back({handle, h.isString, what(handle, h), h.count, origin(h)});
    return out;
}

// Adds to the one running total and returns the new value; a delta of 0 just reads it.
long heldCocoaObjects(long delta)
{
    static long n = 0;
    return n += delta;
}

long cocoaObjectsHeld()
{
    return heldCocoaObjects(0);
}

}  // namespace hostrt
