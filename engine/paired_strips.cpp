// Sets neither PELTA_LANES_AVX2 nor PELTA_LANES_AVX512, so the include builds the baseline entry.
#define PELTA_PAIRED_ENTRY processPairedFramesBaseline
#include "paired_strips_impl.h"
