#pragma once
// The environment library's one link to the program above it: the main loop's shutdown request,
// which the application installs at start-up.

void SetShutdownRequestHook(void (*request)());
