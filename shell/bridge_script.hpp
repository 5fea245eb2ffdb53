// The scripts the shell adds to the top frame of the page before any of the
// page's own scripts run.
//
// The page's own world gets only the bridge object (`window.__VELLUMO_IPC__`:
// events, and `automation`, which tells the page to install its test hooks when
// the program was started with --automation). The per-run token lives only in
// a world of its own (kChannelWorld), which page scripts and frames cannot
// reach: it answers the top frame's requests, posted to the window with a port
// for the reply, and sends them to the IPC endpoint with the token, a long
// body or reply in parts side by side (ipc_parts.hpp), or a long reply, where
// the program's web process extension is loaded, as sealed memory the
// extension hands to this world alone (web_extension.cpp); under automation it can
// also send one as a script message (kMessageHandler, for bench/ipc.py). It also
// opens web, mail and telephone links outside the program. Every sub-frame
// gets a script in that world too (frame_watch_script), which tells the
// channel that the page holds a frame.
#pragma once

#include <string>

namespace vellumo::shell {

inline constexpr const char* kChannelWorld = "vellumo-ipc";
// The script message handler the channel sends requests to, seen only in kChannelWorld.
inline constexpr const char* kMessageHandler = "vellumoIpc";
// The user message by which the shell hands the web process extension a long
// reply as sealed memory (web_extension.cpp), and its answer.
inline constexpr const char* kMappedMessage = "vellumo-mapped";

std::string bridge_script(bool automation);
std::string channel_script(const std::string& token);
std::string frame_watch_script();

}  // namespace vellumo::shell
