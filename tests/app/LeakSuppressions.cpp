// The font configuration library keeps caches it never frees; under the leak
// checker they would fail every test that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
