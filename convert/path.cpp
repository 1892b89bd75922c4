// The path of the conversion now running: the host containers it is inside, outermost first.
// Conversions run on the host's thread, one at a time, so one path serves them all.
#include "convert/convert.h"

namespace {

REALobject path[kMaxConversionDepth];
int depth = 0;

}  // namespace

ConversionPath::ConversionPath(REALobject container)
{
    if (depth == kMaxConversionDepth) return;
    for (int i = 0; i < depth; ++i)
        if (path[i] == container) return;
    path[depth++] = container;
    entered_ = true;
}

ConversionPath::~ConversionPath()
{
    if (entered_) --depth;
}
