// The program LaunchVLD: its one application object; the class library's WinMain runs it.

#include "launcher/LauncherApp.h"

namespace {

LauncherApp s_application;

}
