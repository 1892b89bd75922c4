// The host's table of handles: every living object and string, and the balance record of what
// the plugin side holds on a handle, in one table keyed by the handle. An entry that tests a
// handle and records a reference taken or given back on it finds both with one probe.
//
// A record outlives its handle's death (the report names what was kept); a handle that is
// neither living nor recorded leaves the table. Tests read the records through balance().
#pragma once

#include <hostrt/hostrt.h>

#include "address_set.h"

#include <cstdint>

namespace hostrt {

enum : uint32_t
{
    kNotLiving = 0,  // a handle with only a balance record: dead, or never the host's
    kLivingObject = 1,
    kLivingString = 2,
};

struct HandleInfo
{
    uint32_t living : 2;   // kNotLiving, kLivingObject or kLivingString
    uint32_t record : 30;  // the number of its balance record, 0 for none
};

// What the plugin side holds on one handle. An object is named from its class, a string from
// its bytes read when the balance is read (or when the string dies with its record open), and
// entry names are the literals the entries pass, so a record costs no allocation.
struct Held
{
    int32_t count;  // references held; negative: given back more than taken
    uint8_t originCount;
    bool moreOrigins;
    bool isString;
    bool living;           // a living object or string when the record was made
    const ClassInfo* cls;  // an object's class, when it was living
    static constexpr size_t kOrigins = 4;
    const char* origins[kOrigins];  // the distinct entries it was taken through
};

// Balance records by number, number 0 never used; a record given back is used again. Like the
// handle table, it starts empty without running code and lasts through exit.
class HeldRecords
{
  public:
    constexpr HeldRecords() = default;
    Held& operator[](uint32_t n) { return slots_[n]; }
    uint32_t take()
    {
        if (!free_) grow();
        uint32_t n = free_;
        free_ = static_cast<uint32_t>(slots_[n].count);
        return n;
    }
    void give(uint32_t n)
    {
        slots_[n].count = static_cast<int32_t>(free_);
        free_ = n;
    }
    void clear();

  private:
    void grow();
    Held* slots_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t free_ = 0;  // first free record, its count the next: 0 ends the list
};

extern constinit AddressMap<HandleInfo> handles;
extern constinit HeldRecords heldRecords;

// Handles lately found living, by kind, each at a place chosen by its address: testing the
// same handle again is one comparison. A handle leaves as it dies, so every one held is living.
extern constinit const void* livingMemo[3][16];
inline const void*& memoOf(const void* p, uint32_t kind)
{
    return livingMemo[kind][(reinterpret_cast<uintptr_t>(p) >> 4) & 15];
}

// The table entry of a living handle of that kind, or null.
inline HandleInfo* livingHandle(const void* p, uint32_t kind)
{
    HandleInfo* h = handles.find(p);
    if (!h || h->living != kind) return nullptr;
    memoOf(p, kind) = p;
    return h;
}
// A handle not in the memo is looked up out of line, so the memo's test stays small.
[[gnu::noinline]] bool isLivingHandleLookedUp(const void* p, uint32_t kind);
inline bool isLivingHandle(const void* p, uint32_t kind)
{
    return (p && memoOf(p, kind) == p) || isLivingHandleLookedUp(p, kind);
}
inline bool livingObject(const void* p)
{
    return isLivingHandle(p, kLivingObject);
}
inline bool livingString(const void* p)
{
    return isLivingHandle(p, kLivingString);
}

// A handle the host has just made, and one that has died.
void handleMade(const void* p, uint32_t kind);
void handleDied(const void* p);
size_t livingCount(uint32_t kind);

// The living handle's entry; a handle that is not a living one of the kind stops the process
// with a report naming the operation.
[[noreturn, gnu::cold, gnu::noinline]] void notLivingHandle(const void* p, uint32_t kind,
                                                            const char* what);
inline HandleInfo& checkedHandle(const void* p, uint32_t kind, const char* what)
{
    HandleInfo* h = livingHandle(p, kind);
    if (!h) [[unlikely]]
        notLivingHandle(p, kind, what);
    return *h;
}
// The same test where only the answer is wanted.
inline void checkLiving(const void* p, uint32_t kind, const char* what)
{
    if (!isLivingHandle(p, kind)) [[unlikely]]
        notLivingHandle(p, kind, what);
}

// Out of line: a record taken again (through one more entry, or after more was given back than
// taken), a reference given back on a living handle without a record, and what a closed record
// leaves to tidy: the bytes kept of a dead string, the entry of a handle no longer living.
void tookAgain(HandleInfo& h, const void* handle, bool isString, const char* entry);
void gaveUnrecorded(HandleInfo& h, const void* handle, bool isString);
void recordClosed(const void* handle);
// Strings that died with their record open, whose bytes are kept for the report.
extern constinit size_t deadStringsKept;

// Gives back the record of h, whose count has reached zero.
inline void closeRecord(HandleInfo& h, const void* handle, bool isString)
{
    heldRecords.give(h.record);
    h.record = 0;
    if (h.living == kNotLiving || (isString && deadStringsKept)) recordClosed(handle);
}

// The plugin side took one reference on a living handle through the entry.
inline void tookOn(HandleInfo& h, const void* handle, bool isString, const char* entry)
{
    if (h.record) return tookAgain(h, handle, isString, entry);
    uint32_t n = heldRecords.take();
    Held& held = heldRecords[n];
    held.count = 1;
    held.originCount = 1;
    held.moreOrigins = false;
    held.isString = isString;
    held.living = true;
    held.cls = isString ? nullptr : static_cast<const Object*>(handle)->cls;
    held.origins[0] = entry;
    h.record = n;
}

// The plugin side gave one reference back on a living handle. The handle keeps its table
// entry, so `h` stays valid for the caller.
inline void gaveOn(HandleInfo& h, const void* handle, bool isString)
{
    if (!h.record) return gaveUnrecorded(h, handle, isString);
    if (--heldRecords[h.record].count == 0) closeRecord(h, handle, isString);
}

}  // namespace hostrt
