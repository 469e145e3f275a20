#pragma once

// The statuses the child that starts the user's part ends with when it cannot, before the
// part runs (PrivilegeSeparation). The child also writes its status on a pipe that the
// part's start closes, so the root part can tell these from the same statuses chosen by a
// part that did run (ChannelUserPart).
namespace StarterStatus {

// The child could not become the user who started the uninstaller.
constexpr int CouldNotBecome = 126;
// The child could not hand over its streams, leave root's session or start the part.
constexpr int CouldNotStart = 127;

} // namespace StarterStatus
