/* A C translation unit's use of MovieC.h: the number of answers that were not
 * what a C host expects (0 when all were), -1 if no view or set could be made. */
#ifndef MOVIEC_FROM_C_H
#define MOVIEC_FROM_C_H
#ifdef __cplusplus
extern "C" {
#endif
int MovieCCallsFromC(void);
#ifdef __cplusplus
}
#endif
#endif
