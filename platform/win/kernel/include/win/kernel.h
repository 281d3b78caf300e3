// The kernel layer of the platform stand-in: global memory, atoms, the
// tasks' environment, the tick count, settings (INI) files and the DOS
// file layer.
#pragma once

#include <win/atom.h>
#include <win/dos.h>
#include <win/environment.h>
#include <win/gmem.h>
#include <win/profile.h>
#include <win/profile_text.h>
#include <win/ticks.h>
