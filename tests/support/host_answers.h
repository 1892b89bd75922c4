// A host whose entries answer otherwise than the stand-in's: a resolver that hands out a test's
// own function for each entry name it was given, and the stand-in's entry for every other name.
// A replacement that only changes the answer passes the call on through hostEntry.
//
//   gResolver = host_answers::answering("StringGetCString", &noCString);
#pragma once

#include <hostrt/model.h>

#include <map>
#include <string>

namespace host_answers {

// The stand-in's own entry `name`, typed F.
template <class F>
F* hostEntry(const char* name)
{
    return reinterpret_cast<F*>(hostrt_resolve(name));
}

namespace detail {
inline std::map<std::string, void*> replacements;
inline void* resolve(const char* name)
{
    auto it = replacements.find(name);
    return it != replacements.end() ? it->second : hostrt_resolve(name);
}
}  // namespace detail

// The resolver that answers `name` with `replacement`, and the names given before with theirs.
template <class F>
hostrt::Resolver answering(const char* name, F* replacement)
{
    detail::replacements[name] = reinterpret_cast<void*>(replacement);
    return &detail::resolve;
}

}  // namespace host_answers
