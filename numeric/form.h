// numeric/form.h: the form a file of the elementary routines is built in. The
// routines' kernels are built once plainly, from IEEE additions and
// multiplications, and, where the CPU may have a fused multiply-add, once more
// with it (CALC_FUSED_FORM set by the build, numeric/CMakeLists.txt). CALC_FORM
// names the form's namespace: the inline helpers of the kernels' headers live in
// it, so that the two builds of a helper never meet as one symbol at link time.
#pragma once

#if defined(CALC_FUSED_FORM)
#define CALC_FUSED 1
#define CALC_FORM fused
#else
#define CALC_FUSED 0
#define CALC_FORM plain
#endif
