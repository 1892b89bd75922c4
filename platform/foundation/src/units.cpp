// A string object's code units: the inline part and the heap block a longer text moves to.
#include "units.h"

#include <cstring>
#include <limits>
#include <new>

namespace foundation {
namespace {

char16_t* allocateUnits(size_t capacity)
{
    if (capacity > std::numeric_limits<size_t>::max() / sizeof(char16_t)) throw std::bad_alloc();
    return static_cast<char16_t*>(::operator new(capacity * sizeof(char16_t)));
}

// memmove of n units; an empty text may have no address at all.
void copyUnits(char16_t* to, const char16_t* from, size_t n)
{
    if (n) std::memmove(to, from, n * sizeof(char16_t));
}

}  // namespace

Units& Units::operator=(Units&& other) noexcept
{
    if (this == &other) return *this;
    if (onHeap()) ::operator delete(data_);
    if (other.onHeap()) {
        data_ = other.data_;
        capacity_ = other.capacity_;
        other.data_ = other.inline_;
        other.capacity_ = kInline;
    } else {
        data_ = inline_;
        capacity_ = kInline;
        copyUnits(inline_, other.inline_, other.size_);
    }
    size_ = other.size_;
    other.size_ = 0;
    return *this;
}

Units::~Units()
{
    if (onHeap()) ::operator delete(data_);
}

// Moves the text to a new heap block of `capacity` units, keeping its first `kept` units and
// putting `extra` after them. extra may lie in the old block, which goes only once it is copied.
void Units::moveTo(size_t capacity, size_t kept, std::u16string_view extra)
{
    char16_t* block = allocateUnits(capacity);
    copyUnits(block, data_, kept);
    copyUnits(block + kept, extra.data(), extra.size());
    if (onHeap()) ::operator delete(data_);
    data_ = block;
    capacity_ = capacity;
}

void Units::assign(std::u16string_view text)
{
    if (text.size() > capacity_)
        moveTo(text.size(), 0, text);
    else
        copyUnits(data_, text.data(), text.size());
    size_ = text.size();
}

void Units::append(std::u16string_view text)
{
    if (text.size() > std::numeric_limits<size_t>::max() - size_) throw std::bad_alloc();
    const size_t total = size_ + text.size();
    if (total > capacity_)
        moveTo(total > capacity_ * 2 ? total : capacity_ * 2, size_, text);
    else
        copyUnits(data_ + size_, text.data(), text.size());
    size_ = total;
}

char16_t* Units::overwrite(size_t n)
{
    size_ = 0;
    if (n > capacity_) moveTo(n, 0, std::u16string_view());
    return data_;
}

}  // namespace foundation
