// universe/universesave.cpp
// The "universe" section of saved games: the universe's parameters, the galaxy's tree and
// the kept sections of the systems that come later.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "tables/savexmltable.h"
#include "universe/componentclass.h"
#include "universe/galaxy.h"
#include "universe/importidmap.h"
#include "universe/universeclass.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/xml/xmlattribute.h"

namespace U {

namespace {

struct UniverseSaveKeys {
    int32_t parameters, highways, ring, linear, regions, damage, object, density, component, factor, classKey,
        hiddenobjects, region, station;
};

const UniverseSaveKeys& Keys() {
    static const UniverseSaveKeys keys = [] {
        const SaveXMLNameTable& table = GetSaveXMLTable();
        return UniverseSaveKeys{table.FindId("parameters"),    table.FindId("highways"),  table.FindId("ring"),
                                table.FindId("linear"),        table.FindId("regions"),   table.FindId("damage"),
                                table.FindId("object"),        table.FindId("density"),   table.FindId("component"),
                                table.FindId("factor"),        table.FindId("class"),     table.FindId("hiddenobjects"),
                                table.FindId("region"),        table.FindId("station")};
    }();
    return keys;
}

// The sections of the universe whose systems are not part of the game yet. The first pass
// keeps their saved trees and the next save writes them back as they were (the identifiers
// of loaded objects in them following those objects), so a save loaded and saved again
// loses none of them.
constexpr int32_t kKeptSections[] = {
    SaveKey::Blacklists, SaveKey::Cameraanchor, SaveKey::Cameras,    SaveKey::Controltextures, SaveKey::Diplomacy,
    SaveKey::Effects,    SaveKey::Factions,     SaveKey::Fightrules, SaveKey::God,             SaveKey::Jobs,
    SaveKey::Physics,    SaveKey::Stocks,       SaveKey::Traderules, SaveKey::Uianchorhelper,
    SaveKey::Uianchorhelper_cutscene,
};

// Only the neutral factor itself is left out: one near it dropped or rounded on every save
// would drift a little further with each one.
bool IsNeutralFactor(float factor) { return factor == 1.0f; }

// The shortest text that reads back as the same float.
std::string FactorText(float factor) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), factor);
    return std::string(text, result.ptr);
}

// A factor attribute: absent gives `current`. A text that is no number, or a number that is
// negative or not finite, would reach the regions and spawners as a factor no game start
// can make: it is logged and gives `current` too.
float ReadFactor(const SaveXMLNode& node, int32_t key, float current, const char* what) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    if (!attribute)
        return current;
    bool error = false;
    const float value = ZynLib::ParseFloat(attribute->value.c_str(), ';', nullptr, &error, current);
    if (error || !std::isfinite(value) || value < 0.0f) {
        Debug::Error("UniverseClass::Import(): Invalid factor '%s' attempting to load %s parameter data. Ignored.",
                     attribute->value.c_str(), what);
        return current;
    }
    return value;
}

// The first child of the key, or null.
const SaveXMLNode* FindChild(const SaveXMLNode& node, int32_t key) {
    const ZynLib::XMLChildRange children = node.FindChildren(key);
    return children.AtEnd() ? nullptr : &children.Current();
}

// The "ware" entries of one ware factor map.
void ImportWareFactors(const SaveXMLNode& density, std::map<std::string, float>& factors, const char* what) {
    for (const SaveXMLNode& entry : density.FindChildren(SaveKey::Ware)) {
        const char* ware = entry.FindAttributeValue(SaveKey::Ref, "");
        if (!*ware) {
            Debug::Error("UniverseClass::Import(): Unknown ware '%s' attempting to load %s parameter data.", ware,
                         what);
            continue;
        }
        const float factor = ReadFactor(entry, Keys().factor, 1.0f, what);
        if (IsNeutralFactor(factor))
            factors.erase(ware);
        else
            factors[ware] = factor;
    }
}

// The kept "blacklists" section without the blacklists whose "id" is no 32-bit number: read
// later, such an id would wrap onto another blacklist's. An absent or empty id stays; the
// blacklists' own import skips it.
ZynLib::XMLNode::Ptr KeepBlacklists(const SaveXMLNode& blacklists) {
    auto kept = std::make_unique<ZynLib::XMLNode>(blacklists);
    for (size_t index = kept->children.size(); index-- > 0;) {
        const SaveXMLNode& entry = *kept->children[index];
        if (entry.key != SaveKey::Blacklist)
            continue;
        const char* id = entry.FindAttributeValue(SaveKey::Id, "");
        bool error = false;
        (void)ZynLib::ParseInt32(id, 10, ';', nullptr, &error);
        if (*id && error) {
            Debug::Error("BlacklistData::Import(): Invalid blacklist ID '%s'. Blacklist skipped.", id);
            kept->children.erase(index);
        }
    }
    return kept;
}

// The identifiers in a kept tree that name objects of the loaded tree, turned into the
// identifiers those objects have now: written back as saved, they would name nothing, or
// whatever object a later load gives that number.
void FollowLoadedObjects(SaveXMLNode& node) {
    for (ZynLib::XMLAttribute& attribute : node.attributes)
        if (ParseBracketedHexID(attribute.value) != 0)
            if (const uint64_t current = ResolveBracketedHexID(attribute.value))
                attribute.value = FormatBracketedHexID(current);
    for (const ZynLib::XMLNode::Ptr& child : node.children)
        FollowLoadedObjects(*child);
}

void ExportWareFactors(SaveXMLNode& density, const std::map<std::string, float>& factors) {
    for (const auto& [ware, factor] : factors) {
        SaveXMLNode& entry = density.AddChild(SaveKey::Ware);
        entry.SetAttribute(SaveKey::Ref, ware);
        entry.SetAttribute(Keys().factor, FactorText(factor));
    }
}

}  // namespace

void UniverseClass::ExportParameters(SaveXMLNode& parameters) const {
    const UniverseSaveKeys& k = Keys();
    if (ringHighwaysOff_ || linearHighwaysOff_) {
        SaveXMLNode& highways = parameters.AddChild(k.highways);
        if (ringHighwaysOff_)
            highways.SetAttribute(k.ring, "1");
        if (linearHighwaysOff_)
            highways.SetAttribute(k.linear, "1");
    }

    std::vector<std::pair<int32_t, float>> densities;
    for (const auto& [classID, factor] : objectDensities_)
        if (!IsNeutralFactor(factor))
            densities.emplace_back(classID, factor);
    if (!IsNeutralFactor(regionDamageFactor_) || !densities.empty() || !objectYieldDensities_.empty() ||
        !yieldDensities_.empty() || !yieldReplenishTimes_.empty()) {
        SaveXMLNode& regions = parameters.AddChild(k.regions);
        if (!IsNeutralFactor(regionDamageFactor_))
            regions.AddChild(k.damage).SetAttribute(k.damage, FactorText(regionDamageFactor_));
        if (!densities.empty() || !objectYieldDensities_.empty()) {
            SaveXMLNode& density = regions.AddChild(k.object).AddChild(k.density);
            for (const auto& [classID, factor] : densities) {
                SaveXMLNode& entry = density.AddChild(k.component);
                entry.SetAttribute(k.factor, FactorText(factor));
                const char* name = GetComponentClassName(classID);
                if (*name)
                    entry.SetAttribute(k.classKey, name);
                else
                    entry.SetAttribute(k.classKey, classID);
            }
            ExportWareFactors(density, objectYieldDensities_);
        }
        if (!yieldDensities_.empty())
            ExportWareFactors(regions.AddChild(SaveKey::Yield).AddChild(k.density), yieldDensities_);
        if (!yieldReplenishTimes_.empty())
            ExportWareFactors(regions.AddChild(SaveKey::Replenish).AddChild(SaveKey::Time), yieldReplenishTimes_);
    }

    if (!IsNeutralFactor(hiddenObjectRegionFactor_) || !IsNeutralFactor(hiddenObjectStationFactor_)) {
        SaveXMLNode& hidden = parameters.AddChild(k.hiddenobjects);
        if (!IsNeutralFactor(hiddenObjectRegionFactor_))
            hidden.SetAttribute(k.region, FactorText(hiddenObjectRegionFactor_));
        if (!IsNeutralFactor(hiddenObjectStationFactor_))
            hidden.SetAttribute(k.station, FactorText(hiddenObjectStationFactor_));
    }
}

bool UniverseClass::Export(SaveXMLDoc& doc) const {
    const Component* galaxy = galaxy_.Get();
    // Written without one, the save could never be loaded again.
    if (!galaxy) {
        Debug::Error("UniverseClass::Export(): No galaxy. Saving failed.");
        return false;
    }
    SaveXMLNode parameters(SaveXMLFormat::FormatFlags, Keys().parameters);
    ExportParameters(parameters);
    if (!doc.WriteTree(parameters) || !galaxy->WriteSavegameElement(doc))
        return false;
    // WriteTree empties what it writes: the kept trees go out as copies.
    for (const ZynLib::XMLNode::Ptr& section : keptSections_) {
        SaveXMLNode copy(*section);
        if (!doc.WriteTree(copy))
            return false;
    }
    return true;
}

void UniverseClass::ImportParameters(const SaveXMLNode& parameters) {
    const UniverseSaveKeys& k = Keys();
    if (const SaveXMLNode* highways = FindChild(parameters, k.highways)) {
        ringHighwaysOff_ = ZynLib::GetAttributeBool(*highways, k.ring, ringHighwaysOff_);
        linearHighwaysOff_ = ZynLib::GetAttributeBool(*highways, k.linear, linearHighwaysOff_);
    }
    if (const SaveXMLNode* regions = FindChild(parameters, k.regions)) {
        if (const SaveXMLNode* damage = FindChild(*regions, k.damage))
            regionDamageFactor_ = ReadFactor(*damage, k.damage, regionDamageFactor_, "region damage");
        if (const SaveXMLNode* object = FindChild(*regions, k.object)) {
            if (const SaveXMLNode* density = FindChild(*object, k.density)) {
                for (const SaveXMLNode& entry : density->FindChildren(k.component)) {
                    const char* name = entry.FindAttributeValue(k.classKey, "");
                    const int32_t classID = ParseComponentClass(name, ComponentClassNone, true);
                    if (classID < 0 || classID >= ComponentClassNone) {
                        Debug::Error("UniverseClass::Import(): Unknown component class '%s' attempting to load object "
                                     "density parameter data.",
                                     name);
                        continue;
                    }
                    const float factor = ReadFactor(entry, k.factor, 1.0f, "object density");
                    if (IsNeutralFactor(factor))
                        objectDensities_.erase(classID);
                    else
                        objectDensities_[classID] = factor;
                }
                ImportWareFactors(*density, objectYieldDensities_, "object yield density");
            }
        }
        if (const SaveXMLNode* yield = FindChild(*regions, SaveKey::Yield))
            if (const SaveXMLNode* density = FindChild(*yield, k.density))
                ImportWareFactors(*density, yieldDensities_, "yield density");
        if (const SaveXMLNode* replenish = FindChild(*regions, SaveKey::Replenish))
            if (const SaveXMLNode* time = FindChild(*replenish, SaveKey::Time))
                ImportWareFactors(*time, yieldReplenishTimes_, "yield replenish time");
    }
    if (const SaveXMLNode* hidden = FindChild(parameters, k.hiddenobjects)) {
        hiddenObjectRegionFactor_ = ReadFactor(*hidden, k.region, hiddenObjectRegionFactor_, "hidden object region");
        hiddenObjectStationFactor_ =
            ReadFactor(*hidden, k.station, hiddenObjectStationFactor_, "hidden object station");
    }
}

bool UniverseClass::ImportGalaxy(const SaveXMLNode& component) {
    ZynLib::CountedPtr<Component> root = Component::CreateFromSavegame(this, component, nullptr);
    if (!root || root->GetRealClassID() != ComponentClassID::Galaxy) {
        Debug::Error("UniverseClass::Import(): Invalid savegame. Failed creating galaxy.");
        // Its children hold it: without the shutdown the tree would never be freed.
        if (root)
            root->Shutdown();
        return false;
    }
    Galaxy* galaxy = static_cast<Galaxy*>(root.Get());
    SetGalaxy(galaxy);
    if (!galaxy->IsInUniverse())
        galaxy->SetInUniverse(true);
    return true;
}

bool UniverseClass::KeepsSection(int32_t key) const {
    return std::find(std::begin(kKeptSections), std::end(kKeptSections), key) != std::end(kKeptSections);
}

void UniverseClass::DiscardImport() {
    Shutdown();
    keptSections_.clear();
}

bool UniverseClass::Import(const ZynLib::XMLNode& universe, int pass) {
    const UniverseSaveKeys& k = Keys();
    if (pass == 0) {
        ringHighwaysOff_ = false;
        linearHighwaysOff_ = false;
        regionDamageFactor_ = 1.0f;
        hiddenObjectRegionFactor_ = 1.0f;
        hiddenObjectStationFactor_ = 1.0f;
        objectDensities_.clear();
        yieldDensities_.clear();
        objectYieldDensities_.clear();
        yieldReplenishTimes_.clear();
        keptSections_.clear();
    }
    // Children in any order; those that no system reads are passed over.
    for (const ZynLib::XMLNode::Ptr& child : universe.children) {
        // A child the reader could not read whole is a truncated or malformed save: what
        // follows it is lost, so the game it would give is not the one saved.
        if (child->HasFailed()) {
            Debug::Error("UniverseClass::Import(): Invalid savegame. Read error in '%s'.",
                         GetSaveXMLTable().Format(child->key));
            DiscardImport();
            return false;
        }
        if (child->key == k.parameters) {
            if (pass == 0)
                ImportParameters(*child);
        } else if (child->key == k.component) {
            if (pass == 0 && !ImportGalaxy(*child)) {
                DiscardImport();
                return false;
            }
            // The second pass sees the whole tree: it is complete from here on.
            if (pass == 1 && galaxy_) {
                galaxy_->MarkImported();
                galaxy_->MarkTreeCreated();
                galaxy_->OnUniverseImported();
            }
        } else if (pass == 0 && !child->IsComment() && KeepsSection(child->key)) {
            keptSections_.push_back(child->key == SaveKey::Blacklists ? KeepBlacklists(*child)
                                                                      : std::make_unique<ZynLib::XMLNode>(*child));
        }
    }
    // The section itself cut short: its last children never arrived.
    if (universe.HasFailed()) {
        Debug::Error("UniverseClass::Import(): Invalid savegame. Read error in '%s'.",
                     GetSaveXMLTable().Format(universe.key));
        DiscardImport();
        return false;
    }
    if (!galaxy_) {
        Debug::Error("UniverseClass::Import(): Invalid savegame. Galaxy not found.");
        DiscardImport();
        return false;
    }
    // The tree is complete and the saved identifiers still resolve.
    if (pass == 1)
        for (const ZynLib::XMLNode::Ptr& section : keptSections_)
            FollowLoadedObjects(*section);
    return true;
}

}  // namespace U
