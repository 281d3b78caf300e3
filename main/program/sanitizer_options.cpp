// Every library of the suite names its export table `velmora_exports`, and
// the module layer reads each through its own library handle. Under
// AddressSanitizer the same name in several libraries reads as a one-
// definition clash, which it is not here, so that check is off in programs
// that load more than one of the suite's libraries.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_odr_violation=0";
}
#endif
