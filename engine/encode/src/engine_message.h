// An encode or report message shown through the engine's TellUser.
#pragma once

#include "encode/encode_host.h"

namespace vme {
class Engine;
}

namespace vme::encode {

// The answer of the box, on the engine's owner window.
int tell_engine_user(Engine& e, const Message& message);

} // namespace vme::encode
