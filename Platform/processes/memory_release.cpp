#include "Platform/processes/memory_release.h"

#include <malloc.h>

namespace quorix::platform {

bool returnFreedMemoryToSystem() { return ::malloc_trim(0) == 1; }

}  // namespace quorix::platform
