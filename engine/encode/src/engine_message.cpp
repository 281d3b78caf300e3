/*
 * Passes a message's fields one by one to the engine's box, on the frame's owner window.
 */
#include "engine_message.h"

#include "frame/engine.h"
#include "services/tell_user.h"

namespace vme::encode {

int tell_engine_user(Engine& e, const Message& m)
{
    return vme::tell_user(e, e.frame.owner, m.text, m.caption, m.style, m.beep, m.sound, m.default_answer, m.level);
}

} // namespace vme::encode
