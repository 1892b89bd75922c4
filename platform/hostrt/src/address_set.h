// Tables keyed by address, for the tests that every lock, unlock and call makes (is this a
// living object or string, what does the plugin hold on it) and for answers remembered per text
// pointer: open addressing with linear probing in a power-of-two table, and backward-shift
// deletion, so a look-up is a multiply, a shift and a short scan. The null address is never a
// key.
//
// The tables live for the whole process: they start empty without running any code (constinit)
// and are never destroyed, so objects and strings given back while other statics are torn down
// at exit still find them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace hostrt {

template <typename Value>
class AddressMap
{
    static_assert(std::is_trivially_copyable_v<Value> && std::is_trivially_destructible_v<Value>,
                  "slots are moved with plain copies and never destroyed");

  public:
    struct Slot
    {
        const void* key;  // null: empty
        [[no_unique_address]] Value value;
    };

    constexpr AddressMap() = default;

    Value* find(const void* key) const
    {
        if (!key || !slots_) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }

    // The value under key; a slot made for it is left as it is for the caller to fill, and
    // `made` says so.
    Value& at(const void* key, bool& made)
    {
        made = false;
        if (Value* v = find(key)) return *v;
        if ((size_ + 1) * 2 > capacity()) grow();
        ++size_;
        made = true;
        return slots_[place(key)].value;
    }

    void erase(const void* key)
    {
        if (!key || !slots_) return;
        size_t hole = home(key);
        for (; slots_[hole].key != key; hole = (hole + 1) & mask_)
            if (!slots_[hole].key) return;
        // Moves back each later member of the run that may sit in the hole, so every member
        // stays reachable from its home slot without gaps.
        for (size_t j = (hole + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
            size_t k = home(slots_[j].key);
            bool between = hole <= j ? hole < k && k <= j : hole < k || k <= j;
            if (between) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole].key = nullptr;
        --size_;
    }

    void clear()
    {
        for (size_t i = 0; i < capacity(); ++i)
            slots_[i].key = nullptr;
        size_ = 0;
    }

    size_t size() const { return size_; }

    template <typename F>
    void forEach(F&& f) const
    {
        for (size_t i = 0; i < capacity(); ++i)
            if (slots_[i].key) f(slots_[i].key, slots_[i].value);
    }

  private:
    size_t capacity() const { return slots_ ? mask_ + 1 : 0; }

    // Addresses of one 64 KiB region keep their order in the table, from a place of the
    // region's own (a multiplicative hash of the region): objects made one after the other,
    // and then visited in that order, are tested against neighbouring slots.
    size_t home(const void* p) const
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        uint32_t region = static_cast<uint32_t>(a >> 16);
        if constexpr (sizeof(uintptr_t) > 4)
            region ^= static_cast<uint32_t>(a >> (8 * sizeof a - 16));
        return (static_cast<uint32_t>(a >> 4) + region * 0x9E3779B9u) & mask_;
    }

    size_t place(const void* key)
    {
        size_t i = home(key);
        while (slots_[i].key)
            i = (i + 1) & mask_;
        slots_[i].key = key;
        return i;
    }

    void grow()
    {
        Slot* old = slots_;
        size_t oldCapacity = capacity();
        unsigned bits = old ? 33 - shift_ : 4;
        mask_ = (size_t{1} << bits) - 1;
        shift_ = 32 - bits;
        slots_ = static_cast<Slot*>(std::calloc(mask_ + 1, sizeof(Slot)));
        if (!slots_) std::abort();
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key) slots_[place(old[i].key)].value = old[i].value;
        std::free(old);
    }

    Slot* slots_ = nullptr;
    size_t mask_ = 0;
    size_t size_ = 0;
    unsigned shift_ = 32;  // 32 less the bits of a slot number
};

}  // namespace hostrt
