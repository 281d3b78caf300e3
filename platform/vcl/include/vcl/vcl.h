// The form library the windowed programs are built on: forms, standard
// controls, panels, radio groups, gauges, timers and menus, each control a
// window of the user layer. Include this header for all of it.
#pragma once

#include <vcl/buttons.h>
#include <vcl/classes.h>
#include <vcl/controls.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/gauges.h>
#include <vcl/menus.h>
#include <vcl/outline.h>
#include <vcl/stdctrls.h>
#include <vcl/tabs.h>
