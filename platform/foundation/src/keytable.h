// The keys of a dictionary or a set: kept in the order they were added and found through an
// open-addressed index of their positions. A removed entry stays behind as a hole (nil key)
// until holes outnumber the live entries and the table is compacted, so a removal shifts
// nothing and the rest keep their order.
#pragma once

#include <Foundation/Foundation.h>

#include <cstdint>
#include <vector>

namespace foundation {

// A key's hash and key equality as dictionaries and sets see them: the hash and isEqual:
// messages, worked out in place for Foundation's own string and number classes, whose methods
// give the same answers. keysEqual asks the stored key whether it equals the one looked for.
NSUInteger keyHash(id key);
bool keysEqual(id stored, id key);

class KeyTable
{
  public:
    struct Entry
    {
        id key;  // nil for a removed entry
        id value;
        NSUInteger hash;
    };

    size_t count() const { return live_; }
    void reserve(size_t count);

    // The position of the live entry whose key equals key, or -1.
    long find(id key) const { return find(key, keyHash(key)); }
    long find(id key, NSUInteger hash) const { return search(key, hash).position; }

    // Where a key is, or where an entry for it would go.
    struct Probe
    {
        long position;  // the live entry whose key equals key, or -1
        size_t slot;    // when there is none: the index slot a new entry for key takes
    };
    // Looks key up as find does, once the table has room for one more entry, so that the
    // answer stays good for addAt until the table next changes.
    Probe probeForAdd(id key, NSUInteger hash);
    // Adds an entry for the key probeForAdd did not find, in the slot it answered; the table
    // takes over both references.
    void addAt(const Probe& probe, id key, id value, NSUInteger hash);
    // Adds an entry whose key is known not to be in the table, comparing no keys.
    void add(id key, id value, NSUInteger hash);
    Entry& at(size_t position) { return entries_[position]; }
    const Entry& at(size_t position) const { return entries_[position]; }
    // Removes an entry, or every entry, and hands its references to the caller.
    Entry take(size_t position);
    std::vector<Entry> takeAll();

    template <class F>
    void forEach(F&& f) const
    {
        for (const Entry& e : entries_)
            if (e.key) f(e);
    }

  private:
    std::vector<Entry> entries_;
    std::vector<int32_t> slots_;  // positions in entries_, -1 when free; a power of two long
    size_t live_ = 0;

    Probe search(id key, NSUInteger hash) const;
    void makeRoom();  // for one more entry
    void place(size_t position);
    void reindex(size_t slotCount);
    void compact();
};

}  // namespace foundation
