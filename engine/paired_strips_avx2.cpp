// Built with -mavx2 (and nothing wider), only for x86-64; the lanes are the
// baseline's, so every result is the same bit for bit, in three-operand
// encodings that need fewer register copies.
#define PELTA_LANES_AVX2 1
#define PELTA_PAIRED_ENTRY processPairedFramesAvx2
#include "paired_strips_impl.h"
