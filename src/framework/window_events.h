// Names of the events the framework sends to a window's page about its window, web views,
// menus and tray icon.
#pragma once

namespace vantry::fw::events {

inline constexpr const char* kCloseRequested = "vantry://close-requested";  // {requestId}
inline constexpr const char* kDragEnter = "vantry://drag-enter";            // {paths, position}
inline constexpr const char* kDragOver = "vantry://drag-over";              // {position}
inline constexpr const char* kDragDrop = "vantry://drag-drop";              // {paths, position}
inline constexpr const char* kDragLeave = "vantry://drag-leave";            // null
inline constexpr const char* kWebviewCreated = "vantry://webview-created";  // {label}, to the creator
inline constexpr const char* kWebviewError = "vantry://webview-error";      // {label, error}, to the creator
inline constexpr const char* kMenuEvent = "vantry://menu-event";            // {menu, id}, to the menu's owner
inline constexpr const char* kTrayEvent = "vantry://tray-event";            // {id, type}, to the tray's owner

}  // namespace vantry::fw::events
