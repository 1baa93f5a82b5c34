/* Edge handlers: named boundary rules that fold the part of a filter hanging over an image
 * border back onto the pixels inside the image. Plain C linkage so that any extension module
 * (C or C++) can link the library.
 *
 * A handler gets the filter (x_dim by y_dim, x fastest) and the edge position along each axis:
 * 0 when the filter lies inside, -1/+1 when it touches the first/last pixel, -(k+1)/k+1 when
 * it hangs k pixels over the first/last pixel. It writes into result (same size) the filter to
 * apply to the window placed inside the image: at column 0 when hanging over the first column,
 * ending at the last column when hanging over the last one. */
#ifndef SULCAN_MEX_EDGES_H
#define SULCAN_MEX_EDGES_H

#ifdef __cplusplus
extern "C" {
#endif

/* The mode argument of a handler. */
#define EDGES_FILTER 0 /* reducing: the filter is correlated with the image */
#define EDGES_EXPAND 1 /* expanding: the filter is spread into the image */

typedef int (*edge_handler)(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos,
                            double* result, int mode);

/* The handler of that name (exact, case-sensitive), or NULL after printing the valid names. */
edge_handler edge_function(const char* name);

/* The handlers, in the order of the name table: "dont-compute", "zero", "repeat", "reflect1",
 * "reflect2", "qreflect2", "extend", "ereflect". predict is not in the table. All return 0. */
int nocompute(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
              int mode);
int zero(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result, int mode);
int repeat(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
           int mode);
int reflect1(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
             int mode);
int reflect2(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
             int mode);
int qreflect2(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
              int mode);
int Extend(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
           int mode);
int ereflect(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
             int mode);
int predict(const double* filt, int x_dim, int y_dim, int x_pos, int y_pos, double* result,
            int mode);

#ifdef __cplusplus
}
#endif

#endif
