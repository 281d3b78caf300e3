// Exports of the decode settings and the decode stop and quit requests.
#include "exports/setter_rules.h"
#include "frame/engine.h"

#include <vmengine.h>

using namespace vme;

namespace {

// Looks the settings up on each call, so the exports hold no state of their own.
DecodeSettings& dec() { return engine().settings.decode; }

} // namespace

extern "C" {

int16_t VMESETDECDUMPOPTION(int16_t flag) { return set_numeric(dec().dump_option, flag); }

const char* VMESETDECDIRECTORY(char* directory)
{
    // The check for an existing directory is passed in as a callback, which keeps the setter rule
    // apart from the platform.
    return set_directory(dec().directory, directory,
        [](const std::string& dir) { return engine().platform().directory_exists(dir); });
}

int16_t VMESETDECNAMEFIRST(int16_t flag) { return set_numeric(dec().name_first, flag); }
int16_t VMESETDECCODETYPE(int16_t codeType) { return set_numeric(dec().code_type, codeType); }
int16_t VMESETDECBASE64MODE(int16_t method) { return set_numeric(dec().base64_method, method); }
int16_t VMESETDECDIROPTION(int16_t option) { return set_numeric(dec().dir_option, option); }
int16_t VMESETDECEXTSORTOPT(int16_t flag) { return set_numeric(dec().sort_by_extension, flag); }

// Stop and quit only raise a flag and return at once; they do not wait for the decoder. The flags
// are separate, and neither call sets the other.
void VMESTOPDECODE(void) { engine().job.stop_decode = true; }
void VMEQUITDECODE(void) { engine().job.quit_decode = true; }

} // extern "C"
