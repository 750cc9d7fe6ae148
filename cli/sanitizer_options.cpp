// The sanitizer build's defaults: malloc returns null when memory runs out,
// as it does in the release build, instead of ending the process, so that
// the commands can say which file was too much.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
