// Reading a fuzz input as a sequence of small choices, numbers and byte strings. Every reader
// answers something for an exhausted input (zero, or an empty string), so a harness never has to
// test the length itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class Input
{
  public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool empty() const { return p_ == end_; }
    size_t left() const { return static_cast<size_t>(end_ - p_); }

    uint8_t byte() { return empty() ? 0 : *p_++; }

    // One of n choices (n > 0).
    size_t choice(size_t n) { return byte() % n; }

    template <typename T>
    T number()
    {
        T v{};
        size_t n = left() < sizeof v ? left() : sizeof v;
        std::memcpy(&v, p_, n);
        p_ += n;
        return v;
    }

    // A byte string whose length is given by the next byte (at most what is left).
    std::string bytes()
    {
        size_t n = byte();
        if (n > left()) n = left();
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }

    // Everything that is left.
    std::string rest()
    {
        std::string s(reinterpret_cast<const char*>(p_), left());
        p_ = end_;
        return s;
    }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
};

}  // namespace fuzz
