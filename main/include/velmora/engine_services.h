// The common units' engine services over the exports of VMENGINE; the
// program hands them to common::program_context() at start-up.
#pragma once

#include <common/utility.h>

namespace velmora {

common::EngineServices VmengineServices();

} // namespace velmora
