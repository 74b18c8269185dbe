// data/gamestartdb.cpp
#include "data/gamestartdb.h"

#include "data/gamestartattributes.h"
#include "tables/gamestartxmltable.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"

namespace U {

namespace {

using namespace GameStartAttributes;
namespace K = GameStartKey;

// The text id of a text reference "{page,id}" (blanks allowed before it and around the
// numbers) with a page above 0 and an id not below 0; -1 for any other text.
int32_t TextReferenceId(std::string_view text) {
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    };
    const auto number = [&](int64_t& value) {
        skipBlanks();
        const bool negative = at < text.size() && text[at] == '-';
        if (negative)
            ++at;
        const size_t first = at;
        value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= INT32_MAX)
            value = value * 10 + (text[at++] - '0');
        skipBlanks();
        if (negative)
            value = -value;
        return at > first && value >= INT32_MIN && value <= INT32_MAX;
    };
    skipBlanks();
    int64_t page = 0;
    int64_t id = 0;
    if (at >= text.size() || text[at++] != '{' || !number(page) || at >= text.size() || text[at++] != ',' ||
        !number(id) || at >= text.size() || text[at] != '}')
        return -1;
    return page > 0 && id >= 0 ? int32_t(id) : -1;
}

// The source index of an element in the upper half, its group number in the lower.
int32_t GroupKey(int32_t origin, uint16_t group) { return int32_t(uint32_t(origin) * 65536u + group); }

void ReadElement(GameStart& record, const XMLNode& element, bool isNewRecord, int32_t& sequence,
                 const std::vector<GameStartFeatureUnlock>& defaultFeatureUnlocks) {
    const std::string id = Text(element, K::Id);
    record.id = id;
    const std::string name = LocalisedText(element, K::Name);
    if (isNewRecord)
        record.name = name;
    else if (record.name != name)
        Debug::Error("Gamestart '%s' has multiple copies with mismatched names: '%s' vs '%s'", id.c_str(),
                     record.name.c_str(), name.c_str());
    record.description = LocalisedText(element, K::Description);
    record.image = Text(element, K::Image, record.image);
    if (!record.id.empty())
        record.sequenceNumber = ++sequence;
    const uint16_t group = UInt16(element, K::Group, 0);
    record.groupKey = GroupKey(element.origin, group);
    ReadTags(element, K::Tags, record.tags);

    if (const XMLNode* extension = FirstChild(element, K::Extension)) {
        record.extensionId = Text(*extension, K::Id);
        record.extensionPersonal = Flag(*extension, K::Personal, false);
        for (const XMLNode& source : extension->FindChildren(K::Source)) {
            std::string type = Text(source, K::Type);
            std::string value = LocalisedText(source, K::Value);
            if (!type.empty() && !value.empty())
                record.extensionSources.insert_or_assign(std::move(type), std::move(value));
        }
    } else {
        record.extensionPersonal = false;
    }

    record.infoItems.clear();
    if (const XMLNode* info = FirstChild(element, K::Info)) {
        const std::string requirement = Text(*info, K::Requirement);
        if (!requirement.empty()) {
            record.requirement = LocalisedText(*info, K::Requirement);
            // Base-game starts outside any group are sorted by the text their requirement names.
            if (element.origin == 0 && group == 0) {
                const int32_t textId = TextReferenceId(requirement);
                record.groupKey = textId < 0 ? 0 : int32_t(-(int64_t(textId) * 65536));
            }
        }
        for (const XMLNode& item : info->FindChildren(K::Item))
            record.infoItems.push_back({LocalisedText(item, K::Name), LocalisedText(item, K::Value)});
        record.startYear = Int(*info, K::Startyear, record.startYear);
        record.startMonth = Int(*info, K::Startmonth, record.startMonth);
        record.startDay = Int(*info, K::Startday, record.startDay);
    }

    if (const XMLNode* cutscene = FirstChild(element, K::Cutscene)) {
        record.cutscene = Text(*cutscene, K::Ref, record.cutscene);
        record.cutsceneVoice = Text(*cutscene, K::Voice, record.cutsceneVoice);
    } else {
        record.cutscene = Text(element, K::Cutscene, record.cutscene);
        record.cutsceneVoice = Text(element, K::Cutscenevoice, record.cutsceneVoice);
    }
    if (const XMLNode* intro = FirstChild(element, K::Intro)) {
        record.intro = Text(*intro, K::Ref, record.intro);
        record.introVoice = Text(*intro, K::Voice, record.introVoice);
        record.introLength = Float(*intro, K::Length, record.introLength);
        record.introFadeOut = Float(*intro, K::Fadeout, record.introFadeOut);
    } else {
        record.intro = Text(element, K::Intro, record.intro);
        record.introVoice = Text(element, K::Introvoice, record.introVoice);
    }
    if (const XMLNode* type = FirstChild(element, K::Type)) {
        // Only when present, so that a later copy without them keeps the earlier texts.
        if (Has(*type, K::Name))
            record.typeName = LocalisedText(*type, K::Name);
        if (Has(*type, K::Description))
            record.typeDescription = LocalisedText(*type, K::Description);
        record.recommendation = Int(*type, K::Recommendation, 0);
    }
    if (const XMLNode* screen = FirstChild(element, K::Loadingscreen)) {
        record.loadingScreen = Text(*screen, K::Ref, record.loadingScreen);
        record.loadingScreenText = LocalisedText(*screen, K::Text);
        record.loadingScreenTime = Float(*screen, K::Length, record.loadingScreenTime);
        record.loadingScreenTexts.clear();
        record.loadingScreenInfos.clear();
        for (const XMLNode& text : screen->FindChildren(K::Text))
            record.loadingScreenTexts.push_back(LocalisedText(text, K::Text));
        for (const XMLNode& info : screen->FindChildren(K::Info))
            record.loadingScreenInfos.push_back(LocalisedText(info, K::Text));
    } else {
        record.loadingScreen = Text(element, K::Loadingscreen, record.loadingScreen);
        record.loadingScreenText = LocalisedText(element, K::Loadingscreentext);
        record.loadingScreenTime = Float(element, K::Loadingscreentime, record.loadingScreenTime);
    }

    record.playerData.Read(element, id, &defaultFeatureUnlocks, nullptr);
}

}  // namespace

void GameStartDB::Import() {
    RegisterGameStartFlags();

    GameStartXMLDoc doc;
    doc.Load(LibraryName);
    if (!doc.GetErrorText().empty()) {
        Debug::Error("GameStartDB::Import(): %s", doc.GetErrorText().c_str());
        return;
    }
    const XMLNode* root = doc.GetRoot();
    if (!root || root->key != K::Gamestarts) {
        Debug::Error("GameStartDB::Import(): File '%s' is an invalid gamestart XML file", LibraryName);
        return;
    }

    // Built aside and swapped in: a second import replaces the first instead of merging
    // into its records and appending to its lists.
    std::vector<GameStartGroup> groups;
    if (const XMLNode* list = FirstChild(*root, K::Groups)) {
        groups.reserve(list->children.size());
        for (const XMLNode& group : list->FindChildren(K::Group))
            groups.push_back({GroupKey(group.origin, UInt16(group, K::Group, 0)), LocalisedText(group, K::Name)});
    }

    std::vector<GameStartFeatureUnlock> defaultFeatureUnlocks;
    if (const XMLNode* list = ChildPath(root, {K::Defaults, K::Player, K::Featureunlocks}))
        for (const XMLNode& entry : list->FindChildren(K::Entry))
            defaultFeatureUnlocks.push_back({Text(entry, K::Feature), Flag(entry, K::Unlock, false)});

    std::vector<const XMLNode*> elements;
    for (const XMLNode& element : root->FindChildren(K::Gamestart))
        elements.push_back(&element);
    std::vector<GameStart> records(elements.size());
    std::vector<std::string> ids(elements.size());
    int32_t sequence = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const XMLNode& element = *elements[i];
        if (Flag(element, K::Debug, false))
            continue;
        // A repeated id fills the record of its first element; so does a missing id, which
        // finds the first earlier record without one.
        const std::string id = Text(element, K::Id);
        size_t target = i;
        for (size_t j = 0; j < i; ++j) {
            if (records[j].id == id) {
                target = j;
                break;
            }
        }
        ReadElement(records[target], element, target == i, sequence, defaultFeatureUnlocks);
        ids[target] = id;
    }

    gameStarts_.swap(records);
    ids_.swap(ids);
    groups_.swap(groups);
    highestChapter_ = 0;
}

const GameStart* GameStartDB::Find(std::string_view id) const {
    for (const GameStart& record : gameStarts_)
        if (record.id == id)
            return &record;
    return nullptr;
}

GameStart* GameStartDB::Find(std::string_view id) {
    return const_cast<GameStart*>(static_cast<const GameStartDB*>(this)->Find(id));
}

const GameStart* GameStartDB::GetRecommended() const {
    const GameStart* best = nullptr;
    for (const GameStart& record : gameStarts_)
        if (record.recommendation > (best ? best->recommendation : 0))
            best = &record;
    return best;
}

}  // namespace U
