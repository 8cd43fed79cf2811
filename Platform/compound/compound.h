// The compound-file layer in one include: createFile/openFile and their
// in-memory forms, Storage and Stream handles, and the result kinds.
#pragma once

#include "Platform/compound/compound_file.h"
#include "Platform/compound/element_name.h"
#include "Platform/compound/result.h"
#include "Platform/compound/storage.h"
#include "Platform/compound/stream.h"
#include "Platform/compound/types.h"
