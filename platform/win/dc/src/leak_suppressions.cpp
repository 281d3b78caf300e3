// The drawing library keeps its font caches to the end of the process
// (platform/win/gdi canvas.cpp): the leak checker is told they are the font
// libraries' own. The definition lives here, in a library every program that
// paints links, because the drawing library itself may be loaded at run
// time, where the checker does not look for it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\nleak:libcairo.so\nleak:libharfbuzz.so\n";
}
#endif
