#pragma once
// Expected lives in the core library; this name stays for code that still
// includes it from here.
#include "tavrin/core/expected.h"
