#pragma once

// A SQLite file layer over the default one that fails, refuses locks or kills the process on
// cue, so the store's handling of full disks, I/O errors, locks and crashes can be driven to
// any point of a transaction. Installed as the default layer for the whole test program; it
// passes everything through until a plan is set.
namespace faulty {

struct Plan {
    // Counted operations: writes, syncs and truncations of any file, and deletions.
    int ops = 0;
    // The operation (1-based) from which they fail with `errorCode`; 0 for never.
    int failFrom = 0;
    // How many fail from there; 0 for all that follow (a full disk).
    int failCount = 0;
    int errorCode = 0;  // SQLITE_FULL, SQLITE_IOERR_WRITE, ...
    // SIGKILL right before this operation; 0 for never.
    int killAt = 0;
    // Lock requests answered "busy" before one is granted (another process writing).
    int busyLocks = 0;
    int failed = 0;  // how many operations were failed
};

// Registers the layer (once) and returns its plan, reset to pass everything through.
Plan& Reset();
Plan& Current();

}  // namespace faulty
