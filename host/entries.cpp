// The host entries: one name and one slot per entry. A slot is filled through gResolver on first
// use and kept; while the host answers null the slot stays empty and is asked again next time.
#include <iterator>

#include "host/entries.h"

REALresolver gResolver = nullptr;

namespace {

const char* const entryNames[] = {
#define QOB_ENTRY_NAME(name, result, params) #name,
    QOB_HOST_ENTRIES(QOB_ENTRY_NAME)
#undef QOB_ENTRY_NAME
};
static_assert(std::size(entryNames) == static_cast<size_t>(HostEntry::count));

}  // namespace

void* hostentry::slots[static_cast<size_t>(HostEntry::count)];

void* hostentry::resolveFromHost(HostEntry entry)
{
    // Called only while the slot is empty (resolveEntry tests it first).
    void*& slot = slots[static_cast<size_t>(entry)];
    if (gResolver) slot = gResolver(entryNames[static_cast<size_t>(entry)]);
    return slot;
}
