// zynlib/text/pathname.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ZynLib {

// The one relative form in which file names are compared and from which full paths are
// built: backslash separators, no leading or doubled backslash, parent steps resolved and
// never leading, game names in ASCII lower case (keepCase for personal names). A colon or
// a zero byte anywhere gives "INVALID.FILENAME", which names no file, so no name can leave
// the game or personal folder.
std::string GetRelativeCanonicalPathName(std::string_view name, bool keepCase);

// The same canonical form, held on the stack for the names lookups meet (up to 256 bytes,
// no parent step), so that a lookup by name allocates nothing.
class CanonicalPathName {
public:
    CanonicalPathName(std::string_view name, bool keepCase);
    CanonicalPathName(const CanonicalPathName&) = delete;
    CanonicalPathName& operator=(const CanonicalPathName&) = delete;

    std::string_view View() const { return view_; }

private:
    char inline_[256];
    std::string owned_;   // the rare name the stack form does not take
    std::string_view view_;
};

// Whether a relative name would lead outside the folder it is relative to: it is absolute
// (a leading slash or backslash), has a colon (a drive or a scheme) or a ".." step.
bool LeavesFolder(std::string_view path);


// Index of the last slash or backslash; npos when there is neither.
size_t FindLastSeparator(std::string_view path);
// Text after the last slash or backslash; the whole path when there is neither.
std::string GetFileNamePart(std::string_view path);
// Text before the last slash or backslash; empty when there is neither.
std::string GetDirectoryPart(std::string_view path);

// strftime in local time of `time` (seconds since the epoch, 0 = now). An output that
// does not fit 199 bytes is logged and gives an empty text.
std::string FormatDateTime(const char* format, int64_t time);

}  // namespace ZynLib
