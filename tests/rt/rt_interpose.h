// Interposed allocation, locking and blocking functions for the real-time
// tests. The rt_tests executable is linked with --export-dynamic, so these
// definitions take the place of libc's for the dlopened plug-in as well.
// Outside an audio callback they only forward to libc; inside one (the
// thread-local flag set by the test around process / processReplacing)
// every call is counted under its function's name.
#pragma once

#include <cstddef>
#include <string>

namespace rt {

// Marks the calling thread as being inside an audio callback while alive.
// A host callback made from inside one leaves the region for its duration:
// what the host does there is not the plug-in's doing.
class AudioCallbackScope {
  public:
    AudioCallbackScope();
    ~AudioCallbackScope();
    AudioCallbackScope(const AudioCallbackScope&) = delete;
    AudioCallbackScope& operator=(const AudioCallbackScope&) = delete;

  private:
    bool previous_;
};

class HostCodeScope {
  public:
    HostCodeScope();
    ~HostCodeScope();
    HostCodeScope(const HostCodeScope&) = delete;
    HostCodeScope& operator=(const HostCodeScope&) = delete;

  private:
    bool previous_;
};

// Number of interposed calls made inside audio callbacks since the last
// clear, and the names of the functions called ("" when there were none).
long violationCount();
std::string violationNames();
void clearViolations();

// Number of interposed calls seen while counting was switched on with
// countAll, whatever the region: proves that the interposition reaches the
// plug-in at all.
void countAll(bool on);
long countedCalls();

// Makes the next calloc of at least `minBytes` bytes fail (return null), once.
void failNextLargeCalloc(size_t minBytes);
bool takeCallocFailure(size_t bytes);

}  // namespace rt
