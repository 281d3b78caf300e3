// The small option dialogs the notebook's pages open: the header type of
// encoded files, the BinHex and btoa headers, and the decode Base64 method.
// Each shows what the engine holds now; OK writes its keys to velmora.ini at
// once and, for the encode headers, sets the engine at once as well.
#pragma once

#include <velmora/engine_api.h>
#include <velmora/settings.h>

#include <cstdint>

namespace velmora {

struct HeaderTypeChoice {
    bool mime { false }; // MIME 1.0 conformant, else Velmora standard
    bool guess_content_type { false };
};
HeaderTypeChoice current_header_type(Engine& engine);
void store_header_type(const HeaderTypeChoice& choice, const SettingsFile& file, Engine& engine);

// The BinHex and btoa headers: the header type (0 Velmora, 1 MIME) and the
// coding's own option (BinHex: 0 built-in Finder information, 1 ask; btoa:
// 0 version 4.0, 1 version 5.2).
struct CodingHeaderChoice {
    std::int16_t header_type { 0 };
    std::int16_t option { 0 };
};
enum class CodingHeader { BinHex, Btoa };
CodingHeaderChoice current_coding_header(CodingHeader coding, Engine& engine);
void store_coding_header(CodingHeader coding, const CodingHeaderChoice& choice, const SettingsFile& file, Engine& engine);

// The decode Base64 method: raw Base64, else MIME 1.0. The engine takes a
// stored method at the next ApplyConfiguration.
bool current_base64_raw(Engine& engine);
void store_base64_method(bool raw, const SettingsFile& file);

} // namespace velmora
