#pragma once
// The registry file ("[registry] file", by default <runtime>/registry.txt): read again
// whenever it changed, and written whole under an exclusive lock on "<file>.lock", to
// a temporary file of mode 0600 that is then renamed over it, so that a reader sees
// either the old file or the new one.

#include "registry/RegistryText.h"

#include <win32/base.h>

#include <functional>
#include <string>

namespace plat::registry {

// The registry file's Linux path.
std::string RegistryFile();

// The keys of the file as it is now (none when it does not exist). Faults of the file's
// lines are reported on stderr once for each version of the file.
Document const& Current();

// Changes the file: reads it under the lock, applies the change, and writes the result
// when the change returns ERROR_SUCCESS. ERROR_REGISTRY_CORRUPT, writing nothing, when
// the file holds lines that cannot be read; ERROR_ACCESS_DENIED when it cannot be written.
LONG Change(std::function<LONG(Document&)> const& change);

}
