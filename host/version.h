// The host's version and the class-definition format chosen for it, both set once at entry, and
// what a host of that version can hand out. Every test of the version is made here: each
// predicate with its threshold and the reason for it.
#pragma once

#include <cstdint>

extern double rbversion;                   // the host's version; 0.0 when it cannot tell
extern int32_t CurrentREALControlVersion;  // class-definition format version: 9 to 12

// From 2012.0 the host hands out a string as a ready Core Foundation string.
inline bool hostHandsOutReadyStrings()
{
    return rbversion >= 2012.0;
}

// From 2013.0 the host hands out a string's bytes ("PluginGetStringData"); older hosts let
// plugins read the string record itself.
inline bool hostHandsOutStringData()
{
    return rbversion >= 2013.0;
}

// Up to 2013.9 the third word of an array record addresses its element storage (or is 0); later
// hosts keep no such word. NaN counts as an old host.
inline bool hostArraysMayBeAddressable()
{
    return !(rbversion > 2013.9);
}

// The class-definition format a host of the version reads: 12 from 2013.03, 11 from 2013.0, 10
// (the current layout) from 2012.0, else 9, the legacy layout with its shorter records (also for
// 0.0 and NaN).
inline int32_t controlVersionFor(double hostVersion)
{
    if (hostVersion >= 2013.03) return 12;
    if (hostVersion >= 2013.0) return 11;
    if (hostVersion >= 2012.0) return 10;
    return 9;
}

// Format 9 is the legacy layout of the class definition, whose records are shorter; from 10 the
// host reads the definition as it stands.
inline bool hostReadsLegacyLayout()
{
    return CurrentREALControlVersion <= 9;
}
