#pragma once
// For a helper process that must not outlive the program that started it
// (the PDF probe): it ends with its parent, whatever it is doing then.

namespace Platform {

// Ends this process within about a quarter of a second of the end of
// `parentPid`, its parent, even in the middle of a long computation or
// blocked in a read. False, and nothing set up, when `parentPid` is no
// longer this process's parent (it ended before the call).
bool endWithParent(long long parentPid);

} // namespace Platform
