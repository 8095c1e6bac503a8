#include "main/plugins.h"

#include "framework/plugins/event.h"

namespace vantry {

std::vector<fw::Plugin> framework_plugins() {
    std::vector<fw::Plugin> out;
    out.push_back(fw::plugins::event_plugin());
    return out;
}

}  // namespace vantry
