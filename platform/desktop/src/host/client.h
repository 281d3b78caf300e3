#pragma once

#include "protocol.h"

#include <optional>
#include <string>

namespace desktop::host {

// Hands a start to the desktop listening at `path` and answers its reply;
// nullopt (and the reason) when no desktop took the request. When the
// desktop answers StartedUntilEnd this waits for the task's end and answers
// the Ended reply; a desktop that goes without sending it leaves the reply
// StartedUntilEnd with the reason as its message.
std::optional<Reply> send_hand_over(const std::string& path, const HandOver& request, std::string& why);

// Seconds to wait for the desktop's reply.
inline constexpr int kReplyTimeoutSeconds = 10;

} // namespace desktop::host
