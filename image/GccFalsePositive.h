#pragma once
// Brackets the few lines where a GCC warning is a false positive, so that it
// stays on everywhere else. Each use says why. Clang, which has not every GCC
// warning and would warn about an unknown name, sees nothing.

#if defined(__GNUC__) && !defined(__clang__)
#define MUROLUX_PRAGMA(text) _Pragma(#text)
#define MUROLUX_GCC_FALSE_POSITIVE_BEGIN(warning) \
  _Pragma("GCC diagnostic push") MUROLUX_PRAGMA(GCC diagnostic ignored warning)
#define MUROLUX_GCC_FALSE_POSITIVE_END _Pragma("GCC diagnostic pop")
#else
#define MUROLUX_GCC_FALSE_POSITIVE_BEGIN(warning)
#define MUROLUX_GCC_FALSE_POSITIVE_END
#endif
