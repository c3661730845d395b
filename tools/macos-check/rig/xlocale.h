// Darwin's <xlocale.h>, which libc++ includes for an Apple target, mapped
// onto glibc's headers: only so that libc++'s headers parse for the type
// check. Nothing here is ever linked.
#pragma once
#include <ctype.h>
#include <locale.h>
#include <stddef.h>
#undef isdigit_l
#undef isxdigit_l
#ifdef __cplusplus
extern "C" {
#endif
int isdigit_l(int c, locale_t l);
int isxdigit_l(int c, locale_t l);
int sscanf_l(const char* s, locale_t l, const char* format, ...);
int snprintf_l(char* s, size_t n, locale_t l, const char* format, ...);
int asprintf_l(char** s, locale_t l, const char* format, ...);
#ifdef __cplusplus
}
#endif
