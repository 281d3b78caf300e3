// The engine-wide encode state and its exchange with the engine's job
// state and settings, which the frame's status exports read.
#pragma once

#include "encode/encode_job.h"

namespace vme {
class Engine;
}

namespace vme::encode {

// The engine-wide encode state (the engine keeps one).
EncodeState& engine_encode_state();
// The job's settings from the engine's encode and general settings.
JobSettings job_settings(Engine& e);
// The job's state as the frame's status exports read it.
void publish_state(Engine& e, const EncodeState& state);
// What the owner changed while the job pumped its messages.
void collect_requests(Engine& e, EncodeState& state);

} // namespace vme::encode
