#pragma once

// Marks a printf-style function, so that the compiler checks each call's
// format against its values (formatIndex and firstValue count from 1, the
// object of a member function included). Where the compiler cannot check,
// nothing.
#if defined(__GNUC__)
#define PRINTF_LIKE(formatIndex, firstValue) __attribute__((format(printf, formatIndex, firstValue)))
#else
#define PRINTF_LIKE(formatIndex, firstValue)
#endif
