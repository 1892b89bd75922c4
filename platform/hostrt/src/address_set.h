// A set of addresses for the liveness tests that every lock, unlock and call makes: open
// addressing with linear probing in a power-of-two table, and backward-shift deletion, so a test
// is a multiply, a shift and a short scan. The null address is never a member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostrt {

class AddressSet
{
  public:
    size_t count(const void* p) const
    {
        if (!p || slots_.empty()) return 0;
        for (size_t i = home(p);; i = (i + 1) & mask()) {
            if (slots_[i] == p) return 1;
            if (!slots_[i]) return 0;
        }
    }

    void insert(const void* p)
    {
        if (!p || count(p)) return;
        if ((size_ + 1) * 2 > slots_.size()) grow();
        place(p);
        ++size_;
    }

    void erase(const void* p)
    {
        if (!p || slots_.empty()) return;
        size_t hole = home(p);
        for (; slots_[hole] != p; hole = (hole + 1) & mask())
            if (!slots_[hole]) return;
        // Moves back each later member of the run that may sit in the hole, so every member
        // stays reachable from its home slot without gaps.
        for (size_t j = (hole + 1) & mask(); slots_[j]; j = (j + 1) & mask()) {
            size_t k = home(slots_[j]);
            bool between = hole <= j ? hole < k && k <= j : hole < k || k <= j;
            if (between) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = nullptr;
        --size_;
    }

    size_t size() const { return size_; }

  private:
    size_t mask() const { return slots_.size() - 1; }

    size_t home(const void* p) const
    {
        uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p) >> 3) *
                     0x9E3779B97F4A7C15ull;  // Fibonacci hashing
        return static_cast<size_t>(h >> (64 - bits_));
    }

    void place(const void* p)
    {
        size_t i = home(p);
        while (slots_[i])
            i = (i + 1) & mask();
        slots_[i] = p;
    }

    void grow()
    {
        std::vector<const void*> old;
        old.swap(slots_);
        bits_ = old.empty() ? 4 : bits_ + 1;
        slots_.assign(size_t{1} << bits_, nullptr);
        for (const void* p : old)
            if (p) place(p);
    }

    std::vector<const void*> slots_;  // null: empty
    size_t size_ = 0;
    unsigned bits_ = 0;
};

}  // namespace hostrt
