// Answers remembered per text pointer, for the entries that plugins call with a name or a
// declaration ("pluginObjectType", "REALLoadObjectMethod"): plugins pass the literals of their
// code, so a look-up costs a probe by the pointer and a comparison with the text remembered,
// not a hash of the text. A pointer whose text has changed is answered afresh.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "address_set.h"

namespace hostrt {

template <typename Answer>
class TextCache
{
  public:
    // The answer remembered for this pointer and its text, or null.
    Answer* find(const char* text)
    {
        const uint32_t* n = index_.find(text);
        if (!n) return nullptr;
        Entry& e = entries_[*n];
        return std::strcmp(e.text.c_str(), text) == 0 ? &e.answer : nullptr;
    }

    void remember(const char* text, const Answer& answer)
    {
        // Texts made at run time (not literals) would grow the cache without end: it starts
        // over once it holds more than any plugin's literals.
        if (entries_.size() >= kLimit) {
            index_.clear();
            entries_.clear();
        }
        bool made;
        uint32_t& n = index_.at(text, made);
        if (!made) {
            entries_[n] = {text, answer};
            return;
        }
        n = static_cast<uint32_t>(entries_.size());
        entries_.push_back({text, answer});
    }

  private:
    static constexpr size_t kLimit = 4096;
    struct Entry
    {
        std::string text;
        Answer answer;
    };
    AddressMap<uint32_t> index_;  // pointer -> entry
    std::vector<Entry> entries_;
};

}  // namespace hostrt
