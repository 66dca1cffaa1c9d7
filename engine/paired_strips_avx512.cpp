// Built with -mavx512f -mavx512vl, only for x86-64; the lanes are the
// baseline's, so every result is the same bit for bit, in EVEX encodings that
// reach 32 vector registers, so that fewer of a pass's units spill their state.
#define PELTA_LANES_AVX512 1
#define PELTA_PAIRED_ENTRY processPairedFramesAvx512
#include "paired_strips_impl.h"
