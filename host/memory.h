// The C library's allocation functions as the plugin calls them for the memory it manages
// itself: the legacy definition tables and the temporary record of their conversion, and its
// own copies of host strings' bytes. Tests replace them to watch every block allocated and
// freed, or to run out of memory.
#pragma once

#include <cstdlib>

inline void* (*pluginCalloc)(size_t count, size_t size) = std::calloc;
inline void* (*pluginMalloc)(size_t size) = std::malloc;
inline void (*pluginFree)(void* block) = std::free;
