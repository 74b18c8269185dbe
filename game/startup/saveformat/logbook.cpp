// startup/saveformat/logbook.cpp
#include "startup/saveformat/logbook.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "startup/saveformat/savegamedocument.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"

using ZynLib::XMLNode;

namespace U {

namespace {

// Rows of the tables "LogCategory" (value = index + 1) and "LogInteraction" (value = index).
constexpr const char* kCategoryNames[] = {"general", "missions", "news", "squad",
                                          "upkeep",  "diplomacy", "alerts", "tips"};
constexpr const char* kInteractionNames[] = {"", "guidance", "showonmap", "showlocationonmap"};
constexpr uint32_t kSquadValue = 4;

// Savegames written before these versions and builds carry entries that later games drop.
constexpr int32_t kFirstVersionWithoutTradeEntries = 600;
constexpr int32_t kLastBuildWithTradeEntries = 487402;
constexpr int32_t kFirstVersionWithColourCode = 700;
constexpr int32_t kLastBuildWithColourCode = 532279;

struct LogKeys {
    int32_t entry, time, id, category, highpriority, title, text, source, sourceobject, interact, component,
        autodelete, x, y, z, yaw, pitch, roll, entity, faction, money, bonus, cutscene, param, highlighted, read;
};

const LogKeys& Keys() {
    static const LogKeys keys = [] {
        constexpr const char* names[] = {"entry",  "time",       "id",        "category",   "highpriority",
                                         "title",  "text",       "source",    "sourceobject", "interact",
                                         "component", "autodelete", "x",      "y",          "z",
                                         "yaw",    "pitch",      "roll",      "entity",     "faction",
                                         "money",  "bonus",      "cutscene",  "param",      "highlighted",
                                         "read"};
        static_assert(sizeof(names) / sizeof(names[0]) * sizeof(int32_t) == sizeof(LogKeys));
        LogKeys made{};
        int32_t* slot = &made.entry;
        for (const char* name : names)
            *slot++ = SaveXMLTable::FindName(name);
        return made;
    }();
    return keys;
}

const char* kTradeCompletedTitles[] = {
    "Trade Completed",   "Проведена сделка",     "Transaction terminée", "Intercambio Completado",
    "Commercio Completato", "Ukończono handel",  "Handel abgeschlossen", "Negócio concluído",
    "交易完了",          "交易の完了",           "무역 완료",            "무역 완료됨",
    "交易已完成",
};

// A surplus pattern: regular expressions made only of literal text, ".*" and "\." (a
// full stop), kept as the literal pieces between the ".*" wildcards.
struct WildcardPattern {
    std::vector<std::string> pieces;   // pieces[i] lies between wildcard i-1 and wildcard i
};

WildcardPattern CompilePattern(std::string_view source) {
    WildcardPattern pattern;
    std::string piece;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, ".*") == 0) {
            pattern.pieces.push_back(std::move(piece));
            piece.clear();
            ++i;
        } else if (source[i] == '\\' && i + 1 < source.size()) {
            piece += source[++i];
        } else {
            piece += source[i];
        }
    }
    pattern.pieces.push_back(std::move(piece));
    return pattern;
}

// Whether the pattern matches the whole text: the first piece at the start, the last at
// the end, the ones between in order; leftmost placement of each middle piece is optimal.
bool MatchesWhole(const WildcardPattern& pattern, std::string_view text) {
    const std::vector<std::string>& pieces = pattern.pieces;
    if (pieces.size() == 1)
        return text == pieces[0];
    const std::string& first = pieces.front();
    const std::string& last = pieces.back();
    if (text.size() < first.size() + last.size() || text.compare(0, first.size(), first) != 0 ||
        text.compare(text.size() - last.size(), last.size(), last) != 0)
        return false;
    size_t at = first.size();
    const size_t end = text.size() - last.size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        const size_t found = text.substr(0, end).find(pieces[i], at);
        if (found == std::string_view::npos)
            return false;
        at = found + pieces[i].size();
    }
    return true;
}

const std::vector<WildcardPattern>& SurplusPatterns() {
    static const std::vector<WildcardPattern> patterns = [] {
        const char* sources[] = {
            "Received surplus of .* Credits from .*\\.",
            "Получен излишек в .* кредитов от .*\\.",
            "Surplus de .* crédits reçus de .*\\.",
            "Recibido un excedente de .* Creditos de .*\\.",
            "Ricevuta un'eccedenza di .* Crediti da .*\\.",
            "Otrzymano nadwyżkę .* Kredytów od .*\\.",
            "Mehrbetrag über .* Credits erhalten von .*\\.",
            "Recebeu excedente de .* Créditos de: .*\\.",
            ".* から .* クレジットの剰余金を受け取りました。",
            ".*에게서 수익금 .* 크레딧을 받음\\.",
            "从.*收到盈余.*Cr。",
            "從.*收到盈餘.*Cr。",
            "Received surplus from .* in .*\\.",
            "Получены излишки средств от ст\\. .* в секторе .*\\.",
            "Surplus reçu de .* dans .*\\.",
            "Excedentes recibidos en la .* del .*\\.",
            "Ricevuto un surplus da .* in .*\\.",
            "Otrzymano nadwyżkę od .* w .*\\.",
            "Überschuss erhalten von .* in .*\\.",
            "Lucro recebido de .* em .*\\.",
            ".* の .* から剰余金を受け取りました。",
            ".*의 .* 으로부터 추가물량 받음\\.",
            "从.*（位于.*）收到盈利\\.",
            "從.*（位於.*）收到盈利\\.",
        };
        std::vector<WildcardPattern> made;
        for (const char* source : sources)
            made.push_back(CompilePattern(source));
        return made;
    }();
    return patterns;
}

int32_t InteractionFromName(const char* name) {
    for (int32_t value = 1; value < int32_t(std::size(kInteractionNames)); ++value)
        if (std::strcmp(name, kInteractionNames[value]) == 0)
            return value;
    return 0;
}

std::string ComponentText(uint64_t id) {
    char text[32];
    std::snprintf(text, sizeof(text), "[0x%" PRIx64 "]", id);
    return text;
}

// "[0x...]" to a component id; anything else reads as none.
uint64_t ReadComponent(const XMLNode& node, int32_t key) {
    const char* text = node.FindAttributeValue(key, "");
    if (std::strncmp(text, "[0x", 3) != 0)
        return 0;
    return ZynLib::ReadLeadingUInt64(text + 3, 16);
}

using SaveXMLRead::Double;
using SaveXMLRead::Int;
bool ReadBool(const XMLNode& node, int32_t key, bool defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    if (!attribute)
        return defaultValue;
    const std::string& v = attribute->value;
    if (v == "1" || v == "true")
        return true;
    if (v == "0" || v == "false")
        return false;
    return defaultValue;
}

void SetText(XMLNode& node, int32_t key, const std::string& value) {
    if (!value.empty())
        node.SetAttribute(key, value);
}
void SetNumber(XMLNode& node, int32_t key, double value) {
    if (value != 0.0)
        node.SetAttribute(key, value, ZynLib::kAutoPrecision);
}

// Old saves wrapped texts in a colour code that no longer exists: ESC "#99FF00FF#", ended
// by the next ESC "X" that does not open an escape sequence ("ESC[").
void RemoveOldColourCode(std::string& text) {
    constexpr std::string_view code = "\x1b#99FF00FF#";
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at)) {
        text.erase(at, code.size());
        for (size_t esc = text.find('\x1b', at); esc != std::string::npos; esc = text.find('\x1b', esc + 1)) {
            if (esc + 1 < text.size() && text[esc + 1] == '[')
                continue;
            if (esc + 1 < text.size() && text[esc + 1] == 'X')
                text.erase(esc, 2);
            break;
        }
    }
}

}  // namespace

LogbookBase::LogbookBase(uint32_t categoryCount, size_t limit, bool withIds)
    : categories_(categoryCount), limit_(limit), withIds_(withIds) {}

void LogbookBase::Clear() {
    for (Category& category : categories_) {
        category.entries.clear();
        category.unread = 0;
    }
    nextId_ = 1;
}

void LogbookBase::MakeRoom(Category& category) {
    if (category.entries.size() < limit_)
        return;
    if (!category.entries.front().read && category.unread > 0)
        --category.unread;
    category.entries.pop_front();
}

bool LogbookBase::AddEntry(LogbookEntry entry) {
    if (entry.category >= categories_.size())
        return false;
    Category& category = categories_[entry.category];
    MakeRoom(category);
    entry.id = withIds_ ? nextId_++ : 0;
    if (!entry.read)
        ++category.unread;
    category.entries.push_back(std::move(entry));
    return true;
}

bool LogbookBase::Export(SaveXMLDoc& doc) const {
    const LogKeys& k = Keys();
    std::vector<size_t> next(categories_.size(), 0);
    XMLNode node(SaveXMLFormat::FormatFlags);
    for (;;) {
        // The oldest unwritten entry among the categories; the lower category on equal times.
        const LogbookEntry* oldest = nullptr;
        size_t from = 0;
        for (size_t c = 0; c < categories_.size(); ++c) {
            if (next[c] >= categories_[c].entries.size())
                continue;
            const LogbookEntry& candidate = categories_[c].entries[next[c]];
            if (!oldest || candidate.time < oldest->time) {
                oldest = &candidate;
                from = c;
            }
        }
        if (!oldest)
            return true;
        ++next[from];
        const LogbookEntry& e = *oldest;
        node.key = k.entry;
        node.SetAttribute(k.time, e.time, ZynLib::kAutoPrecision);
        if (withIds_ && e.id != 0)
            node.SetAttribute(k.id, e.id);
        WriteCategory(node, uint32_t(from));
        SetText(node, k.title, e.title);
        SetText(node, k.text, e.text);
        SetText(node, k.source, e.source);
        if (e.sourceObject)
            node.SetAttribute(k.sourceobject, ComponentText(e.sourceObject));
        const bool hasPosition = e.x != 0.0 || e.y != 0.0 || e.z != 0.0 || e.yaw != 0.0 || e.pitch != 0.0 ||
                                 e.roll != 0.0;
        if (e.interaction != LogInteraction::None && (e.interactionComponent || hasPosition)) {
            const int32_t kind = int32_t(e.interaction);
            if (kind > 0 && kind < int32_t(std::size(kInteractionNames)))
                node.SetAttribute(k.interact, kInteractionNames[kind]);
            else
                node.SetAttribute(k.interact, kind);
            if (e.interactionComponent) {
                node.SetAttribute(k.component, ComponentText(e.interactionComponent));
                if (e.autoDelete)
                    node.SetAttribute(k.autodelete, "1");
            }
            SetNumber(node, k.x, e.x);
            SetNumber(node, k.y, e.y);
            SetNumber(node, k.z, e.z);
            SetNumber(node, k.yaw, e.yaw);
            SetNumber(node, k.pitch, e.pitch);
            SetNumber(node, k.roll, e.roll);
        }
        SetText(node, k.entity, e.entity);
        SetText(node, k.faction, e.faction);
        if (e.money)
            node.SetAttribute(k.money, e.money);
        if (e.bonus)
            node.SetAttribute(k.bonus, e.bonus);
        if (!e.cutscene.empty()) {
            node.SetAttribute(k.cutscene, e.cutscene);
            SetText(node, k.param, e.cutsceneParams);
        }
        if (e.highlighted)
            node.SetAttribute(k.highlighted, "1");
        if (!e.read)
            node.SetAttribute(k.read, "0");
        if (!doc.WriteTree(node))
            return false;
    }
}

bool LogbookBase::IsOldTradeEntry(const XMLNode& node, uint32_t category) const {
    const LogKeys& k = Keys();
    const char* title = node.FindAttributeValue(k.title, "");
    if ((category == 0 || category == Logbook::Upkeep) && node.FindAttribute(k.faction) && node.FindAttribute(k.money))
        for (const char* completed : kTradeCompletedTitles)
            if (std::strcmp(title, completed) == 0)
                return true;
    if (category == Logbook::Upkeep &&
        InteractionFromName(node.FindAttributeValue(k.interact, "")) == int32_t(LogInteraction::ShowOnMap))
        for (const WildcardPattern& pattern : SurplusPatterns())
            if (MatchesWhole(pattern, title))
                return true;
    return false;
}

void LogbookBase::Import(const XMLNode& section, int32_t saveVersion, int32_t saveBuild) {
    const LogKeys& k = Keys();
    Clear();
    const bool oldTradeEntries =
        !withIds_ && (saveVersion < kFirstVersionWithoutTradeEntries || saveBuild <= kLastBuildWithTradeEntries);
    const bool oldColourCode =
        !withIds_ && saveVersion >= kFirstVersionWithColourCode && saveBuild <= kLastBuildWithColourCode;
    for (const XMLNode& node : section.FindChildren(k.entry)) {
        uint32_t index = 0;
        if (!ReadCategory(node, index) || index >= categories_.size())
            continue;
        if (oldTradeEntries && IsOldTradeEntry(node, index))
            continue;
        Category& category = categories_[index];
        MakeRoom(category);
        LogbookEntry& e = category.entries.emplace_back();
        e.category = index;
        e.time = Double(node, k.time);
        if (withIds_) {
            e.id = uint64_t(Int(node, k.id));
            if (e.id >= nextId_)
                nextId_ = e.id + 1;
        }
        e.title = node.FindAttributeValue(k.title, "");
        e.text = node.FindAttributeValue(k.text, "");
        if (oldColourCode)
            RemoveOldColourCode(e.text);
        e.source = node.FindAttributeValue(k.source, "");
        e.sourceObject = ReadComponent(node, k.sourceobject);
        if (e.sourceObject)
            WatchComponent(e.sourceObject);
        e.interaction = LogInteraction(InteractionFromName(node.FindAttributeValue(k.interact, "")));
        if (e.interaction == LogInteraction::None && node.FindAttribute(k.interact))
            e.interaction = LogInteraction(ZynLib::ReadLeadingInt64(node.FindAttributeValue(k.interact, "0")));
        if (e.interaction != LogInteraction::None) {
            e.interactionComponent = ReadComponent(node, k.component);
            if (e.interactionComponent && ReadBool(node, k.autodelete, false)) {
                e.autoDelete = true;
                WatchComponent(e.interactionComponent);
            }
            e.x = Double(node, k.x);
            e.y = Double(node, k.y);
            e.z = Double(node, k.z);
            // The rotation is written beside the position; reading it back keeps what was saved.
            e.yaw = Double(node, k.yaw);
            e.pitch = Double(node, k.pitch);
            e.roll = Double(node, k.roll);
        }
        e.entity = node.FindAttributeValue(k.entity, "");
        e.faction = node.FindAttributeValue(k.faction, "");
        e.money = Int(node, k.money);
        e.bonus = Int(node, k.bonus);
        e.cutscene = node.FindAttributeValue(k.cutscene, "");
        e.highlighted = ReadBool(node, k.highlighted, false);
        e.read = ReadBool(node, k.read, true);
        if (!e.cutscene.empty())
            e.cutsceneParams = node.FindAttributeValue(k.param, "");
        if (!e.read)
            ++category.unread;
    }
}

bool Logbook::ReadCategory(const XMLNode& entry, uint32_t& category) const {
    const ZynLib::XMLAttribute* attribute = entry.FindAttribute(Keys().category);
    category = 0;
    if (!attribute)
        return true;
    for (uint32_t value = 1; value <= CategoryCount; ++value) {
        if (attribute->value == kCategoryNames[value - 1]) {
            category = value == kSquadValue ? Upkeep : value - 1;
            return true;
        }
    }
    // Values may stand as numbers; one outside the table's rows is no category of this game.
    const char* text = attribute->value.c_str();
    const char* end = nullptr;
    const int64_t value = ZynLib::ReadLeadingInt64(text, 10, &end);
    if (end == text || *end != '\0')
        return true;   // an unknown name reads as "general"
    if (value >= 1 && value <= int64_t(CategoryCount)) {
        category = uint32_t(value) == kSquadValue ? Upkeep : uint32_t(value) - 1;
        return true;
    }
    Debug::Error("[%s] Unknown log category: %s", "ImportEntryCategory", text);
    return false;
}

void Logbook::WriteCategory(XMLNode& entry, uint32_t category) const {
    if (category > 0 && category < CategoryCount)
        entry.SetAttribute(Keys().category, kCategoryNames[category]);
}

bool MessageSystem::ReadCategory(const XMLNode& entry, uint32_t& category) const {
    category = ReadBool(entry, Keys().highpriority, false) ? 1 : 0;
    return true;
}

void MessageSystem::WriteCategory(XMLNode& entry, uint32_t category) const {
    if (category == 1)
        entry.SetAttribute(Keys().highpriority, "1");
}

void MessageSystem::WatchComponent(uint64_t componentId) { watched_.push_back(componentId); }

}  // namespace U
