#include "runtime/memory.h"

#include "text/gbk_texts.h"

#include <string>

namespace kw {

void raiseAllocationFailure(std::size_t requestedBytes)
{
    // The full size, however large: a request beyond 32 bits is reported as
    // it was, not wrapped.
    std::string message(gbk::AllocationFailedBefore);
    message += std::to_string(requestedBytes);
    message += gbk::AllocationFailedAfter;
    raiseFatalError(0, message);
}

} // namespace kw
