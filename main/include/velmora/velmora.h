// The main program VELMORA's logic: the suite's window messages and
// command codes, the settings file and ApplyConfiguration, the engine it
// drives, and MainCore, the logic of the main window (looks, command
// channel, command texts, job lists, batch driver, close rules).
#pragma once

#include <velmora/engine_api.h>
#include <velmora/main_core.h>
#include <velmora/messages.h>
#include <velmora/settings.h>
