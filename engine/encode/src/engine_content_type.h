// The MIME content type of an encode input on the engine: guessed from its
// name and first bytes with the engine's type table, or asked with the form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vme {
class Engine;
}

namespace vme::encode {

// Nothing when the form was cancelled.
std::optional<std::string> choose_engine_content_type(Engine& e, const std::string& name, std::span<const std::uint8_t> sample);

} // namespace vme::encode
