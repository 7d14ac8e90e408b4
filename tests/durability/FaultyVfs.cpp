/*
 * Puts a thin layer over SQLite's "unix" file layer that can fail, refuse or kill on the way down.
 * Reset registers it as the default, after which SQLite reaches files through Open, which sets
 * Methods in front of the real file. Write, Truncate, Sync and Delete ask Count first, Lock has a
 * counter of its own, and the other calls go straight on. The plan is one unsynchronised global,
 * so its count runs across all files and connections of the process. Call Reset before opening a
 * database, as a connection keeps the layer it was opened with.
 */
#include "FaultyVfs.h"

#include <sqlite3.h>

#include <csignal>
#include <cstring>

namespace faulty {

namespace {

Plan plan;
// Null until the first Reset, which also takes that as the sign that the layer is not yet
// registered.
sqlite3_vfs* real = nullptr;

// `base` has to stay first: SQLite knows the file only as a sqlite3_file*, and Inner casts that
// pointer back.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;  // the real layer's file, allocated right after this struct
};

sqlite3_file* Inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->inner;
}

// Counts one operation; non-zero is the error to return instead of doing it.
int Count() {
    // Failed operations count too. With failFrom 3 and failCount 2, operations 3 and 4 fail and 5
    // goes through; with failCount 0, everything from 3 on fails.
    int n = ++plan.ops;
    // SIGKILL cannot be caught, so this operation never reaches the real layer while those before
    // it already have.
    if (plan.killAt != 0 && n >= plan.killAt) raise(SIGKILL);
    bool failing = plan.failFrom != 0 && n >= plan.failFrom &&
                   (plan.failCount == 0 || n < plan.failFrom + plan.failCount);
    if (!failing) return SQLITE_OK;
    ++plan.failed;
    return plan.errorCode;
}

int Close(sqlite3_file* f) {
    return Inner(f)->pMethods->xClose(Inner(f));
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return Inner(f)->pMethods->xRead(Inner(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (int rc = Count()) return rc;
    return Inner(f)->pMethods->xWrite(Inner(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = Count()) return rc;
    return Inner(f)->pMethods->xTruncate(Inner(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    if (int rc = Count()) return rc;
    return Inner(f)->pMethods->xSync(Inner(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Inner(f)->pMethods->xFileSize(Inner(f), size);
}
int Lock(sqlite3_file* f, int level) {
    // Refusals leave `ops` alone, so a plan's operation numbers do not shift when SQLite retries a
    // lock.
    if (plan.busyLocks > 0) {
        --plan.busyLocks;
        return SQLITE_BUSY;
    }
    return Inner(f)->pMethods->xLock(Inner(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Inner(f)->pMethods->xUnlock(Inner(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Inner(f)->pMethods->xSectorSize(Inner(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
}

// Version 1 methods: no shared memory (the store keeps a rollback journal) and no memory
// mapping, so every byte goes through Write.
const sqlite3_io_methods Methods = {1,
                                    Close,
                                    Read,
                                    Write,
                                    Truncate,
                                    Sync,
                                    FileSize,
                                    Lock,
                                    Unlock,
                                    CheckReservedLock,
                                    FileControl,
                                    SectorSize,
                                    DeviceCharacteristics,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // One File past `file` is the first byte after the struct; the size given at registration
    // reserves room there for the real layer's own file.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so it must be null
    // on failure.
    file->base.pMethods = rc == SQLITE_OK ? &Methods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    // A deletion reports "full" as a delete I/O error; other planned codes are returned unchanged.
    if (int rc = Count()) return rc == SQLITE_FULL ? SQLITE_IOERR_DELETE : rc;
    return real->xDelete(real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real->xFullPathname(real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return real->xDlOpen(real, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
    real->xDlError(real, n, out);
}
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return real->xDlSym(real, h, sym);
}
void DlClose(sqlite3_vfs*, void* h) {
    real->xDlClose(real, h);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return real->xRandomness(real, n, out);
}
int Sleep(sqlite3_vfs*, int us) {
    return real->xSleep(real, us);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return real->xGetLastError ? real->xGetLastError(real, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}

// SQLite keeps the pointer it is given at registration, so this must live as long as the process.
sqlite3_vfs vfs;

}  // namespace

Plan& Reset() {
    if (!real) {
        real = sqlite3_vfs_find("unix");
        // Version 2 is what makes SQLite look at CurrentTimeInt64; the three system-call hooks of
        // version 3 stay null.
        vfs = sqlite3_vfs{2,
                          static_cast<int>(sizeof(File)) + real->szOsFile,
                          real->mxPathname,
                          nullptr,
                          "faulty",
                          nullptr,
                          Open,
                          Delete,
                          Access,
                          FullPathname,
                          DlOpen,
                          DlError,
                          DlSym,
                          DlClose,
                          Randomness,
                          Sleep,
                          CurrentTime,
                          GetLastError,
                          CurrentTimeInt64,
                          nullptr,
                          nullptr,
                          nullptr};
        // The 1 makes it the default, so databases opened without naming a layer come through
        // here.
        sqlite3_vfs_register(&vfs, 1);
    }
    // Assigned in place, so references from earlier calls stay valid but see their counters back
    // at zero.
    plan = Plan{};
    return plan;
}

Plan& Current() {
    return plan;
}

}  // namespace faulty
