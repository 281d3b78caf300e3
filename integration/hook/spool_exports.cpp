// The spool exports of VMEHOOK: header files and queue records, recipient
// records, clean-up and the queued-job count.
#include "job_headers.h"
#include "spool/job_io.h"
#include "spool/records.h"

#include <vmehook.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string text_of(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

extern "C" int16_t CREATEEPHEADER(uint16_t action, const char* dataFile, const char* iniFile)
{
    if (!dataFile || !*dataFile)
        return 0;
    return spool::create_job_headers(action, dataFile, text_of(iniFile)) ? 1 : 0;
}

extern "C" void SAVERCPDATA(uint16_t kind, const char* rcpFile, const char* list)
{
    if (!rcpFile || !*rcpFile)
        return;
    spool::append_recipients(kind, spool::job_spelling(rcpFile), text_of(list));
}

extern "C" char* LOADRCPDATA(uint16_t mask, const char* rcpFile, char* dest)
{
    if (!dest)
        return dest;
    dest[0] = '\0';
    if (!rcpFile || !*rcpFile)
        return dest;
    // Whole items only, within the list buffer every caller gives.
    const std::string list = spool::join_recipients(spool::read_recipients(rcpFile), mask);
    std::memcpy(dest, list.c_str(), list.size() + 1);
    return dest;
}

extern "C" void CLEANUPSPOOLDIR(const char* dir)
{
    if (dir && *dir)
        spool::clean_up_spool_dir(dir);
}

extern "C" int32_t EPDSPOOLCOUNT(const char* dir)
{
    return dir && *dir ? spool::queued_job_count(dir) : 0;
}
