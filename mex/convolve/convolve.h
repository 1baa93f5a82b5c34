/* Reduce and expand of 2-D images (x fastest) with a small filter and an edge handler from the
 * edges library, for image pyramids. Plain C linkage.
 *
 * Grid: rows y = y_start, y_start + y_step, ... < y_stop and, within each, columns
 * x = x_start, x_start + x_step, ... < x_stop. The filter's origin is (x_fdim/2, y_fdim/2).
 * temp is scratch space of x_fdim * y_fdim doubles. edges names the handler.
 *
 * Both return 0, or -1 without computing anything when the handler name is unknown (the
 * valid names are printed), the filter is larger than the image, or a step is below 1. */
#ifndef SULCAN_MEX_CONVOLVE_H
#define SULCAN_MEX_CONVOLVE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Correlates image (x_idim by y_idim) with filt at every grid position; the results are stored
 * row after row, x fastest. */
int internal_reduce(const double* image, int x_idim, int y_idim, const double* filt, double* temp,
                    int x_fdim, int y_fdim, int x_start, int x_step, int x_stop, int y_start,
                    int y_step, int y_stop, double* result, const char* edges);

/* The transpose of internal_reduce: image holds one sample per grid position (row after row)
 * and result (x_rdim by y_rdim, zeroed by the caller) receives the filter spread by each. */
int internal_expand(const double* image, const double* filt, double* temp, int x_fdim, int y_fdim,
                    int x_start, int x_step, int x_stop, int y_start, int y_step, int y_stop,
                    double* result, int x_rdim, int y_rdim, const char* edges);

#ifdef __cplusplus
}
#endif

#endif
