/* Loads the engine library as an outside program does and calls its
 * exports by name and by ordinal through the library's export table.
 * Usage: dlopen_exports <path of libvmengine.so>; exit code 0 when all
 * checks hold, else the number of failed checks. */
#include <vmengine.h>

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* One row of the export table; ordinal 0 ends the table. The rows are read through a cast pointer,
   so the layout must agree with the library's own. */
struct export_entry {
    uint16_t ordinal;
    const char* name;
};

static int failures = 0;

/* Counts a failure and goes on, so one run reports more than the first failed check. */
#define CHECK(cond)                                                       \
    do {                                                                  \
        if (!(cond)) {                                                    \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                   \
        }                                                                 \
    } while (0)

/* Searches the table up to the row with ordinal 0 and resolves the name found there. An ordinal
   that is not listed gives NULL. */
static void* by_ordinal(void* library, const struct export_entry* table, uint16_t ordinal)
{
    for (int i = 0; table[i].ordinal != 0; ++i)
        if (table[i].ordinal == ordinal)
            return dlsym(library, table[i].name);
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s libvmengine.so\n", argv[0]);
        return 100;
    }
    /* RTLD_NOW resolves the library's functions at load, so a missing one fails here and not at
       its first call. RTLD_LOCAL keeps its symbols out of the global scope; they are reached
       through the handle. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 101;
    }
    const struct export_entry* table = (const struct export_entry*)dlsym(library, "velmora_exports");
    CHECK(table != NULL);
    if (!table)
        return failures;

    /* Every ordinal 1..88 appears once. */
    int seen[89] = { 0 };
    int entries = 0;
    /* An ordinal above 88 has no place in seen, but it still raises entries and so fails the count
       check. */
    for (; table[entries].ordinal != 0; ++entries)
        if (table[entries].ordinal <= 88)
            ++seen[table[entries].ordinal];
    CHECK(entries == 88);
    for (int ordinal = 1; ordinal <= 88; ++ordinal)
        CHECK(seen[ordinal] == 1);

    /* The same function by name and by ordinal. */
    struct {
        uint16_t ordinal;
        const char* name;
    } known[] = {
        { 1, "VMESETENCEXTENSION" }, { 15, "VMESETENCCODETYPE" }, { 58, "VMENORMALIZEDIR" },
        { 59, "VMEOKFILENAME" }, { 61, "VMEFILESPLIT" }, { 79, "VMENGINECOMPILEINFO" },
        { 86, "VMEINITDLL" }, { 87, "VMEQUERYDLLOWNER" }, { 88, "VMERESETDLL" },
    };
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        void* named = dlsym(library, known[i].name);
        /* Needed beside the comparison below, because two failed lookups would be equal as NULL. */
        CHECK(named != NULL);
        CHECK(named == by_ordinal(library, table, known[i].ordinal));
    }

    typedef const char* (*compile_info_fn)(void);
    typedef int16_t (*split_fn)(const char*, char*, char*, char*);
    typedef void (*normalize_fn)(char*, int16_t);
    typedef int16_t (*ok_name_fn)(char*, const char*, char*);
    typedef int16_t (*set16_fn)(int16_t);
    typedef int32_t (*query_owner_fn)(int32_t);

    /* Object pointers become function pointers the POSIX way, by copying. */
    compile_info_fn compile_info;
    split_fn split;
    normalize_fn normalize;
    ok_name_fn ok_name;
    set16_fn code_type;
    query_owner_fn query_owner;
    void* found;
    found = by_ordinal(library, table, 79);
    memcpy(&compile_info, &found, sizeof found);
    found = dlsym(library, "VMEFILESPLIT");
    memcpy(&split, &found, sizeof found);
    found = by_ordinal(library, table, 58);
    memcpy(&normalize, &found, sizeof found);
    found = by_ordinal(library, table, 59);
    memcpy(&ok_name, &found, sizeof found);
    found = by_ordinal(library, table, 15);
    memcpy(&code_type, &found, sizeof found);
    found = dlsym(library, "VMEQUERYDLLOWNER");
    memcpy(&query_owner, &found, sizeof found);

    /* A failed lookup leaves a null pointer and its call is skipped. The failure is already
       counted, since each of these functions is also in the known table. */
    if (compile_info)
        CHECK(strcmp(compile_info(), "3.3 Revision 0 Build d") == 0);
    if (split) {
        char dir[256], name[256], ext[256];
        /* 7 adds up directory 4, name 2 and extension 1. Only the last dot starts the extension,
           so FILE.TAR stays whole. */
        CHECK(split("C:\\DIR\\FILE.TAR.GZ", dir, name, ext) == 7);
        CHECK(strcmp(dir, "C:\\DIR\\") == 0 && strcmp(name, "FILE.TAR") == 0 && strcmp(ext, ".GZ") == 0);
    }
    if (normalize) {
        char dir[256] = "C:\\DATA\\";
        /* 0 asks for the trailing backslash to be removed, 1 would ask for it to be added. */
        normalize(dir, 0);
        CHECK(strcmp(dir, "C:\\DATA") == 0);
    }
    if (ok_name) {
        char ext[256] = "txt";
        /* NULL leaves the directory out of the check. The extension is changed in place, so it
           needs a writable buffer with room for the dot. */
        CHECK(ok_name(NULL, "file", ext) == 0);
        CHECK(strcmp(ext, ".txt") == 0);
        /* Nine characters are one more than a base name may have. */
        CHECK(ok_name(NULL, "ninechars", NULL) == 2);
    }
    if (code_type) {
        /* -1 only asks. A set call answers the value before it, so setting 4 returns 0 and the
           next question returns 4. */
        CHECK(code_type(-1) == 0);
        CHECK(code_type(4) == 0);
        CHECK(code_type(-1) == 4);
    }
    if (query_owner)
        CHECK(query_owner(-1) == 0);

    /* The function pointers taken above must not be called after this. */
    dlclose(library);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures;
}
