// zynlib/xml/xmlmanagermasking.cpp
// Masked names: the only names libxml2 may open, and their options.
#include "zynlib/xml/xmlmanager.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/pathname.h"
#include "zynlib/core/smem.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanagerinternal.h"

using ZynLib::FileIO;

using namespace ZynLib::XMLManagerDetail;

namespace {

std::string Escape(std::string_view text, const char* extra) {
    const std::string copy(text);
    XMLText escaped(xmlURIEscapeStr(BAD_CAST copy.c_str(), BAD_CAST extra));
    return escaped ? Text(escaped.get()) : std::string();   // libxml2 answers null for ""
}

bool Unescape(std::string_view text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    std::unique_ptr<char, XMLFree> decoded(xmlURIUnescapeString(text.data(), static_cast<int>(text.size()), nullptr));
    if (!decoded)
        return false;
    out = decoded.get();   // the decoded text ends at its first zero byte
    return true;
}

// Decimal or "0x" hexadecimal up to the first byte that is no digit; anything else,
// a sign included (strtoull would wrap "-1" round to the largest size), is 0.
uint64_t ParseMaxSize(const std::string& value) {
    const char* text = value.c_str();
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        return 0;
    const bool hex = value.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex && !std::isxdigit(static_cast<unsigned char>(text[2])))
        return 0;
    return std::strtoull(hex ? text + 2 : text, nullptr, hex ? 16 : 10);
}

}  // namespace

// --- masked names -------------------------------------------------------------------------

std::string XMLManager::MaskFilename(std::string& path, const char* ext, bool personal, uint64_t maxSize,
                                     int32_t verify, bool sign, bool useThread, bool async) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::string masked(personal ? kPersonalScheme : kFileScheme);
    masked += Escape(path, "/");
    masked += "?ext=";
    masked += Escape(ext ? ext : "", "");
    if (maxSize != 0) {
        char size[32];
        std::snprintf(size, sizeof(size), "0x%llx", static_cast<unsigned long long>(maxSize));
        masked += "&maxsize=";
        masked += Escape(size, "");
    }
    if (verify != kDefaultVerify)
        masked += "&verify=" + std::to_string(verify);
    if (sign)
        masked += "&sign=";
    if (useThread)
        masked += async ? "&usethread=async" : "&usethread=";
    return masked;
}

bool XMLManager::UnmaskFilename(const char* masked, FileOptions& options) {
    std::string_view name = masked ? masked : "";
    if (name.size() > 7 && name.substr(0, kFileScheme.size()) == kFileScheme) {
        options.personal = false;
        name.remove_prefix(kFileScheme.size());
    } else if (name.size() >= kPersonalScheme.size() && name.substr(0, kPersonalScheme.size()) == kPersonalScheme) {
        options.personal = true;
        name.remove_prefix(kPersonalScheme.size());
    } else {
        Debug::Error("XMLManager::UnmaskFilename(): The provided filename '%s' does neither begin with file:/// nor "
                     "with personal:///.",
                     masked ? masked : "");
        return false;
    }
    options.gz = false;
    options.verify = kDefaultVerify;
    options.maxSize = 0;
    options.sign = options.useThread = options.async = false;

    const std::string schemeless(name);
    const size_t question = name.find('?');
    if (question != std::string_view::npos) {
        std::string_view rest = name.substr(question + 1);
        while (!rest.empty()) {
            const size_t amp = rest.find('&');
            const std::string_view segment = rest.substr(0, amp);
            const size_t equals = segment.find('=');
            if (equals == std::string_view::npos) {
                if (rest.find('=') == std::string_view::npos)
                    break;
            } else {
                std::string key, value;
                if (!Unescape(segment.substr(0, equals), key)) {
                    Debug::Error("XMLManager::UnmaskFilename(): Failed to unescape key '%s' in filename '%s'.",
                                 std::string(segment.substr(0, equals)).c_str(), schemeless.c_str());
                    return false;
                }
                if (!Unescape(segment.substr(equals + 1), value)) {
                    Debug::Error("XMLManager::UnmaskFilename(): Failed to unescape value '%s' for key '%s' in "
                                 "filename '%s'.",
                                 std::string(segment.substr(equals + 1)).c_str(), key.c_str(), schemeless.c_str());
                    return false;
                }
                if (key == "ext")
                    options.ext = value;
                else if (key == "maxsize")
                    options.maxSize = ParseMaxSize(value);
                else if (key == "verify")
                    options.verify = ZynLib::ParseInt32(value.c_str(), 0, ';');
                else if (key == "sign")
                    options.sign = true;
                else if (key == "usethread") {
                    options.useThread = true;
                    options.async = value == "async";
                }
            }
            if (amp == std::string_view::npos)
                break;
            rest.remove_prefix(amp + 1);
        }
        name = name.substr(0, question);
    }
    if (!Unescape(name, options.path)) {
        Debug::Error("XMLManager::UnmaskFilename(): Failed to unescape filename '%s'.", std::string(name).c_str());
        return false;
    }
    // Checked after unescaping, so that "%2e%2e" is the ".." it decodes to. Names come from
    // documents too (schema and DTD references), and the path is below a root by definition.
    if (ZynLib::LeavesFolder(options.path)) {
        Debug::Error("XMLManager::UnmaskFilename(): The path '%s' of filename '%s' leads outside its folder.",
                     options.path.c_str(), masked);
        return false;
    }
    options.gz = ZynLib::EndsWith(options.path, ".gz");
    return true;
}
