// The path of the conversion now running: the host containers it is inside, outermost first.
// Conversions run on the host's thread, one at a time, so one path serves them all.
#include "convert/convert.h"

namespace {

REALobject path[kMaxConversionDepth];
int depth = 0;

}  // namespace

bool enterPath(rbData& holder, REALobject container)
{
    if (depth == kMaxConversionDepth) return false;
    for (int i = 0; i < depth; ++i)
        if (path[i] == container) return false;
    path[depth++] = container;
    holder.pathEntry = container;
    return true;
}

// Takes the innermost container off the path; the holder does it when it goes.
void rbData::leavePath(REALobject container)
{
    if (depth > 0 && path[depth - 1] == container) --depth;
}
