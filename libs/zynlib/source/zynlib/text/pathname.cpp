// zynlib/text/pathname.cpp
#include "zynlib/text/pathname.h"

#include <ctime>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"

namespace ZynLib {

namespace {

constexpr std::string_view kParentStep = "\\..\\";

// A colon (a drive) or a zero byte (which would cut the path short at the system call,
// so that ".." and a zero byte would open the parent folder) means the name names no file.
bool IsInvalidName(std::string_view name) {
    return name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos;
}

// The first steps of the canonical form in one pass, written to out (at least name.size()
// bytes): backslash separators, ASCII lower case unless keepCase, no leading and no doubled
// separator. Returns the length written, never more than the name's.
size_t WriteSeparatorsAndCase(std::string_view name, bool keepCase, char* out) {
    size_t length = 0;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (length == 0 || out[length - 1] == '\\')
                continue;
            c = '\\';
        } else if (!keepCase && c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
        out[length++] = c;
    }
    return length;
}

}  // namespace

std::string GetRelativeCanonicalPathName(std::string_view name, bool keepCase) {
    if (IsInvalidName(name))
        return "INVALID.FILENAME";

    std::string text(name.size(), '\0');
    text.resize(WriteSeparatorsAndCase(name, keepCase, text.data()));

    for (size_t c; (c = text.find(kParentStep, 1)) != std::string::npos;) {
        const size_t n = text.rfind('\\', c - 1);
        if (n != std::string::npos)
            text.erase(n + 1, c + 3 - n);
        else
            text.erase(0, c + 4);
    }

    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "\\..") == 0) {
        if (text.size() <= 3) {
            text.clear();
        } else {
            const size_t i = text.rfind('\\', text.size() - 4);
            text.resize(i == std::string::npos ? 0 : i);
        }
    }

    while ((text.size() > 2 && text.compare(0, 3, "..\\") == 0) || text == "..") {
        Debug::Error("GetRelativeCanonicalPathName() Illegal '..' in %s", text.c_str());
        text.erase(0, text.size() > 2 ? 3 : 2);
    }
    return text;
}

CanonicalPathName::CanonicalPathName(std::string_view name, bool keepCase) {
    // Parent steps and invalid names are rare and may log: the full rule handles them.
    if (name.size() <= sizeof(inline_) && !IsInvalidName(name) && name.find("..") == std::string_view::npos) {
        view_ = std::string_view(inline_, WriteSeparatorsAndCase(name, keepCase, inline_));
        return;
    }
    owned_ = GetRelativeCanonicalPathName(name, keepCase);
    view_ = owned_;
}

std::string FileIO::GetFullPath(std::string_view name, bool personal) const {
    std::string path = personal ? personalRoot_ : gameRoot_;
    path += GetRelativeCanonicalPathName(name, personal);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string FileIO::RevertCanonicalPathName(std::string_view fullPath, bool personal) const {
    const std::string& root = personal ? personalRoot_ : gameRoot_;
    if (fullPath.size() >= root.size() && fullPath.compare(0, root.size(), root) == 0)
        return std::string(fullPath.substr(root.size()));
    const std::string path(fullPath);
    Debug::Error(
        "FileIO::RevertCanonicalPathName() - Specified path '%s' is not properly canonicalized. Fall back to "
        "return the canonicalpath.",
        path.c_str());
    return path;
}

bool LeavesFolder(std::string_view path) {
    if (path.empty())
        return false;
    if (path.front() == '/' || path.front() == '\\' || path.find(':') != std::string_view::npos)
        return true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

size_t FindLastSeparator(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t backslash = path.rfind('\\');
    if (slash == std::string_view::npos)
        return backslash;
    if (backslash == std::string_view::npos)
        return slash;
    return slash > backslash ? slash : backslash;
}

std::string GetFileNamePart(std::string_view path) {
    const size_t at = FindLastSeparator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string GetDirectoryPart(std::string_view path) {
    const size_t at = FindLastSeparator(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string FormatDateTime(const char* format, int64_t time) {
    const time_t when = time != 0 ? time_t(time) : std::time(nullptr);
    struct tm local {};
    char buffer[200];
    size_t length = 0;
    if (format && localtime_r(&when, &local))
        length = std::strftime(buffer, sizeof buffer, format, &local);
    if (length > 0)
        return std::string(buffer, length);
    if (format && *format)
        Debug::Error("Date/time format string is invalid or too long: '%s'", format);
    return std::string();
}

}  // namespace ZynLib
