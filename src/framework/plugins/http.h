// The pages' HTTP client: fetch (prepare, scope checked), fetch_send (answers the head),
// fetch_read_body (the next chunk as it arrives), fetch_cancel, fetch_cancel_body.
#pragma once
#include "framework/plugin.h"

namespace vantry::fw::plugins {

Plugin http_plugin();

}  // namespace vantry::fw::plugins
