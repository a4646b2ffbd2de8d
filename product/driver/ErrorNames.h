#pragma once

#include "framework/core/ErrorId.h"

// The name of the code's constant with its facility, "StorageEngineError::kNoOpenFile", or
// null for a code that no module declares.
char const* ErrorCodeName(Ravo::Omk::ErrorId code);
