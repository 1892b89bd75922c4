// The UTF-16 code units of a string object. The first kInline units live inside the object, so
// the short strings that name keys and attributes take no heap block beside the object; a longer
// text moves to a heap block, which grows by doubling as a mutable string is appended to.
#pragma once

#include <cstddef>
#include <string_view>

namespace foundation {

class Units
{
  public:
    // As many as fit beside the object's other fields in one 64-byte block (strings.cpp).
    static constexpr size_t kInline = 18;

    constexpr Units() noexcept {}  // the inline units are left unfilled
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;
    // Takes other's text (its heap block, when it has one) and leaves other empty.
    Units& operator=(Units&& other) noexcept;
    ~Units();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char16_t* data() const { return data_; }
    const char16_t* begin() const { return data_; }
    const char16_t* end() const { return data_ + size_; }
    char16_t operator[](size_t i) const { return data_[i]; }
    std::u16string_view view() const { return {data_, size_}; }
    operator std::u16string_view() const { return view(); }

    // Both may be given a view of this same text.
    void assign(std::u16string_view text);
    void append(std::u16string_view text);

    // Room for n units, written through the answer and then sealed with setSize (at most n);
    // the text held before is dropped, and no unit is filled in.
    char16_t* overwrite(size_t n);
    void setSize(size_t n) { size_ = n; }

    friend bool operator==(const Units& a, const Units& b) { return a.view() == b.view(); }

  private:
    char16_t* data_ = inline_;
    size_t size_ = 0;
    size_t capacity_ = kInline;
    char16_t inline_[kInline];

    bool onHeap() const { return data_ != inline_; }
    void moveTo(size_t capacity, size_t kept, std::u16string_view extra);
};

}  // namespace foundation
