// input/inputprofile.cpp
#include "input/inputprofile.h"

#include <ctime>
#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlattribute.h"
#include "zynlib/xml/xmlmanager.h"

namespace ZynIn {
namespace {

constexpr const char* kFallbackSuffix = " - Trying to use default inputmap ...";
constexpr const char* kMissingId = "<ID attribute missing>";

// Contexts whose bindings never clash with anything: the debug ones.
constexpr uint32_t kDebugBaseContext = 3;
constexpr uint32_t kDebugContext = 75;

const char* Attribute(const ZynLib::XMLNode& node, int32_t key) { return node.FindAttributeValue(key, ""); }

uint32_t ReadUnsignedAttribute(const ZynLib::XMLNode& node, int32_t key, uint32_t defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    if (!attribute || attribute->value.empty())
        return defaultValue;
    return ZynLib::ParseUInt32(attribute->value.c_str(), 0, ';', nullptr, nullptr, defaultValue);
}

const InputEnumTable& FunctionTable(FunctionKind kind) {
    return kind == FunctionKind::Action ? ActionTable() : kind == FunctionKind::State ? StateTable() : RangeTable();
}

bool ElementKind(int32_t key, FunctionKind& kind) {
    switch (key) {
    case InputXMLKey::Action: kind = FunctionKind::Action; return true;
    case InputXMLKey::State: kind = FunctionKind::State; return true;
    case InputXMLKey::Range: kind = FunctionKind::Range; return true;
    default: return false;
    }
}

std::string NameOrNumber(const InputEnumTable& table, uint32_t value) {
    const char* name = table.ToName(value);
    return name[0] != '\0' ? std::string(name) : std::to_string(value);
}

// Moves an unreadable personal profile aside under a dated name, so that the save that
// follows the fallback cannot destroy what the player may still want to repair.
void KeepUnreadablePersonalFile(const char* fileName) {
    ZynLib::FileIO* files = ZynLib::FileIO::Get();
    if (!files)
        return;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (const char* extension : {"xml.gz", "xml"}) {
        const std::string from = std::string(fileName) + "." + extension;
        if (!ZynLib::FileInfo(from, true, false).found)
            continue;
        const std::string to = std::string(fileName) + "_unreadable_" + stamp + "." + extension;
        if (files->RenameFile(from, to, true, 0))
            Debug::Error("InputProfile::LoadFile(): The unreadable input profile was kept as \"%s\"", to.c_str());
    }
}

}  // namespace

InputProfile::InputProfile() : config(InputXMLFormat::CreateNode(InputXMLKey::Config)) {}

InputProfile::InputProfile(const InputProfile& other)
    : version(other.version), maxversion(other.maxversion), id(other.id), name(other.name), actions(other.actions),
      states(other.states), ranges(other.ranges), config(std::make_unique<ZynLib::XMLNode>(*other.config)) {}

bool InputProfile::LoadFile(const char* fileName, bool personal, bool merge, const ContextFunctionIndex* contexts) {
    InputXMLTable();
    if (!fileName || !*fileName)
        return false;
    if (personal) {
        const ZynLib::FileInfo found = ZynLib::FileIO::FindFile(fileName, "xml.gz xml", 0, true, false, false);
        if (found.found)
            return LoadChosen(fileName, true, false, contexts, true);
    }
    return LoadChosen(fileName, false, merge, contexts, false);
}

bool InputProfile::LoadChosen(const char* fileName, bool personalFile, bool merge,
                              const ContextFunctionIndex* contexts, bool fallback) {
    const std::string path = personalFile ? std::string(fileName) : std::string("libraries/") + fileName;
    const char* suffix = fallback ? kFallbackSuffix : "";
    InputXMLDoc doc;
    doc.Load(path.c_str(), personalFile);
    const ZynLib::XMLNode* root = doc.GetRoot();
    bool readable = false;
    if (!doc.GetErrorText().empty())
        Debug::Error("InputProfile::LoadFile(): %s%s", doc.GetErrorText().c_str(), suffix);
    else if (!root)
        Debug::Error("Input mapping profile has no XML root node%s", suffix);
    else if (root->key != InputXMLKey::Inputmap)
        Debug::Error("Input mapping profile has an incorrect XML root node name: %s%s",
                     GetInputXMLName(root->key).c_str(), suffix);
    else
        readable = true;
    if (!readable) {
        if (!fallback)
            return false;
        KeepUnreadablePersonalFile(fileName);
        return LoadChosen(fileName, false, false, contexts, false);
    }

    const uint32_t oldVersion = version;
    version = ReadUnsignedAttribute(*root, InputXMLKey::Version, 0);
    maxversion = ReadUnsignedAttribute(*root, InputXMLKey::Maxversion, version);
    if (!merge) {
        id = ReadUnsignedAttribute(*root, InputXMLKey::Id, 1);
        actions.clear();
        states.clear();
        ranges.clear();
        config.reset();
        for (const ZynLib::XMLNode& child : root->FindChildren(InputXMLKey::Config)) {
            config = std::make_unique<ZynLib::XMLNode>(child);
            break;
        }
        if (!config)
            config = InputXMLFormat::CreateNode(InputXMLKey::Config);
    } else if (oldVersion >= version) {
        return true;
    }
    if (merge && contexts)
        BeginConflictGuard(*contexts);
    for (const ZynLib::XMLNode::Ptr& child : root->children) {
        if (child && !child->IsComment())
            ApplyEntry(*child, merge, oldVersion, personalFile, fileName, contexts);
    }
    EndConflictGuard();
    return true;
}

void InputProfile::BeginConflictGuard(const ContextFunctionIndex& contexts) {
    usedContexts_.clear();
    guardIndex_ = &contexts;
    for (FunctionKind kind : {FunctionKind::Action, FunctionKind::State, FunctionKind::Range}) {
        for (const auto& [functionId, binding] : Map(kind))
            IndexUsedInput(kind, functionId, binding);
    }
}

void InputProfile::EndConflictGuard() {
    guardIndex_ = nullptr;
    usedContexts_.clear();
}

void InputProfile::IndexUsedInput(FunctionKind kind, uint32_t functionId, const InputBinding& binding) {
    const size_t sgn = binding.sgn < 0 ? 0 : binding.sgn == 0 ? 1 : 2;
    usedContexts_[InputOf(binding)][sgn] |= guardIndex_->ContextsOf(kind, functionId);
}

void InputProfile::ApplyEntry(const ZynLib::XMLNode& element, bool merge, uint32_t oldVersion, bool personalFile,
                              const char* fileName, const ContextFunctionIndex* contexts) {
    if (element.key == InputXMLKey::Config)
        return;
    const bool removed = ZynLib::GetAttributeBool(element, InputXMLKey::Removed, false);
    if (!merge && removed)
        return;
    if (merge && ReadUnsignedAttribute(element, InputXMLKey::Sinceversion, 0) <= oldVersion)
        return;

    const ZynLib::XMLAttribute* idAttribute = element.FindAttribute(InputXMLKey::Id);
    const char* idText = idAttribute ? idAttribute->value.c_str() : "";
    const ZynLib::XMLAttribute* sourceAttribute = element.FindAttribute(InputXMLKey::Source);
    const uint32_t source =
        sourceAttribute ? SourceTable().Parse(sourceAttribute->value.c_str(), 32, false) : 32;
    if (source == 0 || source == 32) {
        Debug::Error("Input mapping profile contains an invalid input source ID: %s", idAttribute ? idText : kMissingId);
        return;
    }

    InputBinding binding;
    binding.source = source;
    binding.toggle = ZynLib::GetAttributeBool(element, InputXMLKey::Toggle, false) ? 1 : 0;
    const bool analog = IsAnalogSource(source);
    if (!removed) {
        binding.code = ReadCodeAttribute(element, InputXMLKey::Code, source);
        const InputEnumTable* table = CodeTableOfSource(source);
        if (binding.code == (table ? table->unknownValue : 0))
            return;
        if (analog) {
            const int32_t sgn = ZynLib::ParseInt32(Attribute(element, InputXMLKey::Sgn), 0, ';', nullptr, nullptr, 0);
            binding.sgn = int8_t(sgn > 0 ? 1 : sgn < 0 ? -1 : 0);
        }
        // The raw mouse axes read as the plain ones; they never carry modifier bits.
        if (source == uint32_t(SourceID::MOUSEAXES) && ((binding.code & 0xFF) == 4 || (binding.code & 0xFF) == 5))
            binding.code = (binding.code & 0xFF) - 3;
    }

    FunctionKind kind = FunctionKind::Action;
    const bool known = ElementKind(element.key, kind);
    uint32_t match = 0;
    bool copied = false;
    if (merge) {
        if (element.FindAttribute(InputXMLKey::Match)) {
            match = ReadCodeAttribute(element, InputXMLKey::Match, source);
            const InputEnumTable* table = CodeTableOfSource(source);
            if (match == (table ? table->unknownValue : 0))
                return;
        }
        if (!removed && element.FindAttribute(InputXMLKey::Copyfrom)) {
            FunctionKind fromKind;
            uint32_t fromId = 0;
            if (!ResolveFunctionName(Attribute(element, InputXMLKey::Copyfrom), fromKind, fromId))
                return;
            const auto [first, last] = Map(fromKind).equal_range(fromId);
            auto from = first;
            while (from != last && from->second.source != source)
                ++from;
            if (from == last)
                return;
            binding.code = from->second.code;
            binding.sgn = from->second.sgn;
            binding.toggle = from->second.toggle;
            copied = true;
        }
    }

    if (!removed) {
        const bool isRange = known && kind == FunctionKind::Range;
        const bool warn = Debug::IsEnabled(Debug::Cat::General);
        const char* origin = personalFile ? "Personal" : "Library";
        const char* verb = copied ? "applies copyfrom attribute, resulting in" : "contains";
        const char* sourceText = Attribute(element, InputXMLKey::Source);
        const char* codeText = Attribute(element, InputXMLKey::Code);
        if (analog && !isRange && binding.sgn == 0) {
            if (warn)
                Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                             "%s input profile '%s' %s digital mapping of analog input without sgn - ignoring: "
                             "id=%s, source=%s, code=%s, sgn=%d",
                             origin, fileName, verb, idText, sourceText, codeText, 0);
            return;
        }
        if (analog && isRange && binding.sgn != 0) {
            if (warn)
                Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                             "%s input profile '%s' %s range mapping with invalid sgn (sgn will be ignored): id=%s, "
                             "source=%s, code=%s, sgn=%d",
                             origin, fileName, verb, idText, sourceText, codeText, int(binding.sgn));
            binding.sgn = 0;
        }
        if (!analog && isRange) {
            if (warn)
                Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                             "%s input profile '%s' %s mapping of digital input to a range - ignoring: id=%s, "
                             "source=%s, code=%s, sgn=%d",
                             origin, fileName, verb, idText, sourceText, codeText, int(binding.sgn));
            return;
        }
    }

    if (!ZynLib::GetAttributeBool(element, InputXMLKey::Sdl, true))
        return;
    const bool force = ZynLib::GetAttributeBool(element, InputXMLKey::Force, false);
    if (!known) {
        Debug::Error("Input mapping profile contains an invalid tag: %s", GetInputXMLName(element.key).c_str());
        return;
    }
    const uint32_t functionId = FunctionTable(kind).Parse(idText, 0, false);
    if (functionId == 0)
        return;
    if (merge && !removed && !copied && !force && contexts &&
        HasConflictingBinding(binding, idText, *contexts))
        return;

    BindingMap& map = Map(kind);
    auto [at, last] = map.equal_range(functionId);
    // A removal can leave an input used in fewer contexts: the guard's index is rebuilt
    // (removals are rare beside additions).
    struct RebuildGuard {
        InputProfile& profile;
        const size_t before;
        ~RebuildGuard() {
            if (profile.guardIndex_ && profile.Map(FunctionKind::Action).size() + profile.Map(FunctionKind::State).size() +
                                               profile.Map(FunctionKind::Range).size() < before)
                profile.BeginConflictGuard(*profile.guardIndex_);
        }
    } rebuild{*this, actions.size() + states.size() + ranges.size()};
    if (removed) {
        // A removal with "match" takes out the one binding it names; one without takes
        // every binding of the function on this source.
        while (at != last) {
            if (at->second.source != source) {
                ++at;
                continue;
            }
            if (match == 0) {
                at = map.erase(at);
                continue;
            }
            if (at->second.code == match) {
                map.erase(at);
                return;
            }
            if (at->second.SameInput(binding))
                return;
            ++at;
        }
        return;
    }
    while (at != last) {
        if (at->second.source != source) {
            ++at;
            continue;
        }
        if (match != 0 && at->second.code == match) {
            at = map.erase(at);
            match = 0;
            continue;
        }
        if (at->second.SameInput(binding))
            return;
        ++at;
    }
    if (match == 0 && binding.code != 0) {
        map.emplace_hint(last, functionId, binding);
        if (guardIndex_)
            IndexUsedInput(kind, functionId, binding);
    }
}

bool InputProfile::HasConflictingBinding(const InputBinding& binding, const char* functionName,
                                         const ContextFunctionIndex& contexts) const {
    ContextFunctionIndex::ContextSet used;
    if (guardIndex_ == &contexts) {
        const auto found = usedContexts_.find(InputOf(binding));
        if (found != usedContexts_.end()) {
            const UsedContexts& bySgn = found->second;
            used = binding.sgn == 0 ? bySgn[0] | bySgn[1] | bySgn[2] : bySgn[1] | bySgn[binding.sgn < 0 ? 0 : 2];
        }
    } else {
        for (FunctionKind kind : {FunctionKind::Action, FunctionKind::State, FunctionKind::Range}) {
            for (const auto& [functionId, existing] : Map(kind)) {
                if (existing.SameInput(binding))
                    used |= contexts.ContextsOf(kind, functionId);
            }
        }
    }
    used.reset(kDebugBaseContext);
    used.reset(kDebugContext);
    if (used.none())
        return false;
    FunctionKind kind;
    uint32_t functionId = 0;
    if (!ResolveFunctionName(functionName, kind, functionId))
        return false;
    ContextFunctionIndex::ContextSet targets = contexts.ContextsOf(kind, functionId);
    targets.reset(kDebugBaseContext);
    targets.reset(kDebugContext);
    for (uint32_t context = FirstMappedContext; context <= LastMappedContext; ++context) {
        if (targets.test(context) && (used & ~contexts.ExcludedBy(context)).any())
            return true;
    }
    return false;
}

bool InputProfile::SaveFile(const char* fileName) const {
    InputXMLTable();
    ZynLib::FileIO* files = ZynLib::FileIO::Get();
    if (!fileName || !*fileName || !files)
        return false;
    std::string path = std::string(fileName) + ".xml";
    const std::string shown = path;
    const std::string masked = XMLManager::MaskFilename(path, "", true, 0, 3, false);
    InputXMLDoc doc;
    doc.SetKeepComments(true);
    if (!doc.StartWritingFile(masked, true)) {
        Debug::Error("InputProfile::SaveFile(): Failed to write the input profile \"%s\"", shown.c_str());
        return false;
    }
    ZynLib::XMLNode& root = doc.InitRoot(InputXMLKey::Inputmap);
    if (version != 0)
        root.SetAttribute(InputXMLKey::Version, version);
    if (maxversion != version)
        root.SetAttribute(InputXMLKey::Maxversion, maxversion);
    if (id != 1)
        root.SetAttribute(InputXMLKey::Id, id);
    if (!name.empty())
        root.SetAttribute(InputXMLKey::Name, name);
    root.AppendChild(std::make_unique<ZynLib::XMLNode>(*config));
    static constexpr struct {
        FunctionKind kind;
        int32_t key;
        const char* comment;
    } kSections[] = {{FunctionKind::Action, InputXMLKey::Action, " input actions "},
                     {FunctionKind::State, InputXMLKey::State, " input states "},
                     {FunctionKind::Range, InputXMLKey::Range, " input ranges "}};
    for (const auto& section : kSections) {
        ZynLib::XMLNode::Ptr comment = InputXMLFormat::CreateNode(0);
        comment->flags |= ZynLib::XMLNodeFlag::Comment;
        comment->text = section.comment;
        root.AppendChild(std::move(comment));
        for (const auto& [functionId, binding] : Map(section.kind)) {
            ZynLib::XMLNode& element = root.AddChild(section.key);
            element.SetAttribute(InputXMLKey::Id, NameOrNumber(FunctionTable(section.kind), functionId));
            element.SetAttribute(InputXMLKey::Source, NameOrNumber(SourceTable(), binding.source));
            const bool writesCode = (binding.source >= 1 && binding.source <= 19) ||
                                    (binding.source >= 29 && binding.source <= 31);
            if (const InputEnumTable* table = CodeTableOfSource(binding.source); table && writesCode)
                element.SetAttribute(InputXMLKey::Code, NameOrNumber(*table, binding.code));
            const bool axes = (binding.source >= 2 && binding.source <= 9) || binding.source == 18;
            if (axes && binding.sgn != 0)
                element.SetAttribute(InputXMLKey::Sgn, int32_t(binding.sgn));
            if (section.kind == FunctionKind::State && binding.toggle)
                element.SetAttribute(InputXMLKey::Toggle, "1");
        }
    }
    bool written = doc.WriteTree(root);
    written = doc.FinishWriting() && written;
    if (!written) {
        Debug::Error("InputProfile::SaveFile(): Failed to write the input profile \"%s\"", shown.c_str());
        return false;
    }
    // A stale compressed variant that stays is only shadowed by the new file.
    (void)files->RemoveFile(std::string(fileName) + ".xml.gz", true, 0);
    return true;
}

std::string InputProfile::GetParam(std::string_view paramName) const {
    for (const ZynLib::XMLNode& param : config->FindChildren(InputXMLKey::Param)) {
        if (paramName == Attribute(param, InputXMLKey::Name))
            return Attribute(param, InputXMLKey::Value);
    }
    return {};
}

bool InputProfile::GetParamBool(std::string_view paramName, bool defaultValue) const {
    const std::string text = GetParam(paramName);
    if (text.empty())
        return defaultValue;
    if (ZynLib::EqualsNoCase(text, "1") || ZynLib::EqualsNoCase(text, "true") || ZynLib::EqualsNoCase(text, "yes"))
        return true;
    if (ZynLib::EqualsNoCase(text, "0") || ZynLib::EqualsNoCase(text, "false") || ZynLib::EqualsNoCase(text, "no"))
        return false;
    return defaultValue;
}

int32_t InputProfile::GetParamInt(std::string_view paramName, int32_t defaultValue) const {
    const std::string text = GetParam(paramName);
    return text.empty() ? defaultValue : ZynLib::ParseInt32(text.c_str(), 0, ';', nullptr, nullptr, defaultValue);
}

void InputProfile::SetParam(std::string_view paramName, std::string_view value) {
    for (ZynLib::XMLNode& param : config->FindChildren(InputXMLKey::Param)) {
        if (paramName == Attribute(param, InputXMLKey::Name)) {
            param.SetAttribute(InputXMLKey::Value, value);
            return;
        }
    }
    ZynLib::XMLNode& param = config->AddChild(InputXMLKey::Param);
    param.SetAttribute(InputXMLKey::Name, paramName);
    param.SetAttribute(InputXMLKey::Value, value);
}

void InputProfile::RemoveParams(std::string_view paramName) {
    for (size_t i = config->children.size(); i-- > 0;) {
        const ZynLib::XMLNode* child = config->children[i].get();
        if (child && child->key == InputXMLKey::Param && paramName == Attribute(*child, InputXMLKey::Name))
            config->children.erase(i);
    }
}

uint32_t ReadCodeAttribute(const ZynLib::XMLNode& node, int32_t key, uint32_t source) {
    const InputEnumTable* table = CodeTableOfSource(source);
    const uint32_t invalid = table ? table->unknownValue : 0;
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    if (!attribute || attribute->value.empty())
        return invalid;
    const char* text = attribute->value.c_str();
    if (!table)
        return ZynLib::ParseUInt32(text, 0, ';', nullptr, nullptr, invalid);
    return table->Parse(text, invalid, true);
}

uint32_t ActionIDFromText(const char* text, bool allowNumber) { return ActionTable().Parse(text, 0, allowNumber); }
uint32_t StateIDFromText(const char* text, bool allowNumber) { return StateTable().Parse(text, 0, allowNumber); }

bool ResolveFunctionName(const char* text, FunctionKind& kind, uint32_t& id) {
    for (FunctionKind candidate : {FunctionKind::Action, FunctionKind::State, FunctionKind::Range}) {
        if (const uint32_t found = FunctionTable(candidate).Parse(text, 0, false)) {
            kind = candidate;
            id = found;
            return true;
        }
    }
    return false;
}

const char* FunctionName(FunctionKind kind, uint32_t id) { return FunctionTable(kind).ToName(id); }

std::vector<InputBinding> GetConfigModifierButtons(const InputProfile& profile, uint32_t modifier,
                                                   const char* profileFileName,
                                                   const std::vector<InputBinding>& defaults) {
    if (modifier >= InputModifierCount)
        return {};
    const std::string paramName = std::string("custom_modifier_") + GetInputModifierName(modifier);
    const bool keyboard = modifier < 2;
    for (const ZynLib::XMLNode& param : profile.config->FindChildren(InputXMLKey::Param)) {
        if (paramName != Attribute(param, InputXMLKey::Name))
            continue;
        std::vector<InputBinding> inputs;
        for (const ZynLib::XMLNode& code : param.FindChildren(InputXMLKey::Code)) {
            InputBinding input;
            if (keyboard) {
                input.source = uint32_t(SourceID::KEYBOARD);
                input.code = KeycodeTable().Parse(Attribute(code, InputXMLKey::Id), 0, true);
                if (input.code >= 1 && input.code <= 255)
                    inputs.push_back(input);
                continue;
            }
            input.source = SourceTable().Parse(Attribute(code, InputXMLKey::Source), 32, false);
            if (!IsJoyButtonSource(input.source)) {
                Debug::Error("[%s] Invalid source %s for modifier button in config node <%s> in input profile \"%s\"",
                             "GetConfigModifierButtons", Attribute(code, InputXMLKey::Source), paramName.c_str(),
                             profileFileName ? profileFileName : "");
                continue;
            }
            input.code = XButtonTable().Parse(Attribute(code, InputXMLKey::Id), InvalidXButton, true);
            if (input.code < InvalidXButton)
                inputs.push_back(input);
        }
        return inputs;
    }
    return defaults;
}

void StoreCustomModifier(InputProfile& profile, uint32_t modifier, const std::vector<InputBinding>& current,
                         const std::vector<InputBinding>& defaults) {
    if (modifier >= InputModifierCount)
        return;
    const std::string paramName = std::string("custom_modifier_") + GetInputModifierName(modifier);
    profile.RemoveParams(paramName);
    auto sameInputs = [&] {
        if (current.size() != defaults.size())
            return false;
        for (size_t i = 0; i < current.size(); ++i) {
            if (current[i].source != defaults[i].source || current[i].code != defaults[i].code ||
                current[i].sgn != defaults[i].sgn)
                return false;
        }
        return true;
    };
    if (sameInputs())
        return;
    ZynLib::XMLNode& param = profile.config->AddChild(InputXMLKey::Param);
    param.SetAttribute(InputXMLKey::Name, paramName);
    for (const InputBinding& input : current) {
        if (modifier < 2 && input.source == uint32_t(SourceID::KEYBOARD)) {
            param.AddChild(InputXMLKey::Code).SetAttribute(InputXMLKey::Id, NameOrNumber(KeycodeTable(), input.code));
        } else if (modifier >= 2 && IsJoyButtonSource(input.source)) {
            ZynLib::XMLNode& code = param.AddChild(InputXMLKey::Code);
            code.SetAttribute(InputXMLKey::Source, NameOrNumber(SourceTable(), input.source));
            code.SetAttribute(InputXMLKey::Id, NameOrNumber(XButtonTable(), input.code));
        }
    }
}

}  // namespace ZynIn
