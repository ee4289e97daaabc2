// The font and drawing libraries are not built for the sanitizers:
// - fontconfig keeps its caches behind encoded offsets, which the leak checker cannot follow, so
//   it reports them as leaks at exit;
// - glib, pango and fontconfig synchronise with their own locks, which the thread checker does
//   not see, so the memory they hand between threads looks raced.
// What those libraries do inside themselves is left to them; our own code is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" const char* __tsan_default_options() {
  return "ignore_noninstrumented_modules=1";
}
