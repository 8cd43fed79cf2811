// Handing memory the program has freed back to the system. The allocator
// keeps freed blocks for reuse, in every thread's own heap, so a burst of
// requests with large buffers would otherwise leave a server as large as at
// its peak long after the burst.
#pragma once

namespace quorix::platform {

// Returns the allocator's free memory, at the top of its heaps and inside
// them, to the system. True when some memory went back.
bool returnFreedMemoryToSystem();

}  // namespace quorix::platform
