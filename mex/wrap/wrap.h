/* Reduce and expand of 2-D images (x fastest) with circular boundaries: the image repeats
 * periodically, so windows are never moved or folded. Plain C linkage.
 *
 * Grid and filter origin as in convolve.h. Both return 0, or -1 without computing anything
 * when a size or step is below 1, or when the table of row pointers cannot be allocated
 * (then "INTERNAL_WRAP: Failed to allocate temp array!" is printed). */
#ifndef SULCAN_MEX_WRAP_H
#define SULCAN_MEX_WRAP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Correlates image (x_idim by y_idim) with filt at every grid position; the results are stored
 * row after row, x fastest. */
int internal_wrap_reduce(const double* image, int x_idim, int y_idim, const double* filt,
                         int x_fdim, int y_fdim, int x_start, int x_step, int x_stop, int y_start,
                         int y_step, int y_stop, double* result);

/* The transpose: image holds one sample per grid position and result (x_rdim by y_rdim,
 * zeroed by the caller) receives the filter spread by each, wrapped around its borders. */
int internal_wrap_expand(const double* image, const double* filt, int x_fdim, int y_fdim,
                         int x_start, int x_step, int x_stop, int y_start, int y_step, int y_stop,
                         double* result, int x_rdim, int y_rdim);

#ifdef __cplusplus
}
#endif

#endif
