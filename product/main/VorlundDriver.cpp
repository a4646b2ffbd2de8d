// The driver's application object, registered before the entry runs: until the viewport
// exists, the title runs without a display; its graph is driven to its end by controls
// that replay recorded events, and every step is printed.

#include "product/driver/HeadlessApplication.h"

namespace {

HeadlessApplication s_application(Ravo::Omk::String("Vorlund"));

}
