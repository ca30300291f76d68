// The one platform-specific step of the stand-in MCP server.
#pragma once

// Starts a copy of this program with the single argument "--sleep" (it then sleeps until
// killed) and gives its process id, or -1 when it cannot be started.
long startSleeper();
