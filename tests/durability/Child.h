#pragma once

#include <functional>
#include <string>

// Runs `body` in a forked child with its standard output and error sent back to the test.
// With `asPlayer`, a test run as root drops to the user "nobody" first, so file modes bind as
// they do for a player (root reads a chmod 000 file and writes into a read-only folder).
struct ChildResult {
    int status = -1;  // the exit status, or 128 + the signal
    std::string output;
};
ChildResult RunChild(const std::function<int()>& body, bool asPlayer);
