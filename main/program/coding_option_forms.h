// The option dialogs of the notebook's Encode and Decode pages:
// THEADER_TYPE, THQX_HEADER and TBTOA_HEADER (the header of encoded files)
// and TB64_METHOD (the decode Base64 method). Each is shown modally centred
// over `owner`; OK writes its keys at once (velmora/coding_options.h).
#pragma once

#include <velmora/main_core.h>

namespace velmora {

// True when closed with OK.
bool ShowHeaderTypeDialog(MainCore& core, HWND owner);
bool ShowHqxHeaderDialog(MainCore& core, HWND owner);
bool ShowBtoaHeaderDialog(MainCore& core, HWND owner);
void AskBase64Method(MainCore& core, HWND owner);

} // namespace velmora
