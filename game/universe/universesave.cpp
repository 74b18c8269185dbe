// universe/universesave.cpp
// The "universe" section of saved games: the universe's parameters and the galaxy's tree.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tables/savexmltable.h"
#include "universe/componentclass.h"
#include "universe/galaxy.h"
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

// Factors this close to 1 are the neutral factor: neither written nor kept.
bool IsNeutralFactor(float factor) { return std::fabs(factor - 1.0f) < 1e-4f; }

// A float attribute; missing, unreadable or not finite keeps `current`.
float ReadFloat(const SaveXMLNode& node, int32_t key, float current) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    if (!attribute)
        return current;
    bool error = false;
    const float value = ZynLib::ParseFloat(attribute->value.c_str(), ';', nullptr, &error, current);
    return error || !std::isfinite(value) ? current : value;
}

// The first child of the key, or null.
const SaveXMLNode* FindChild(const SaveXMLNode& node, int32_t key) {
    const ZynLib::XMLChildRange children = node.FindChildren(key);
    return children.AtEnd() ? nullptr : &children.Current();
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
    if (!IsNeutralFactor(regionDamageFactor_) || !densities.empty()) {
        SaveXMLNode& regions = parameters.AddChild(k.regions);
        if (!IsNeutralFactor(regionDamageFactor_))
            regions.AddChild(k.damage).SetAttribute(k.damage, regionDamageFactor_, ZynLib::kAutoPrecision);
        if (!densities.empty()) {
            SaveXMLNode& density = regions.AddChild(k.object).AddChild(k.density);
            for (const auto& [classID, factor] : densities) {
                SaveXMLNode& entry = density.AddChild(k.component);
                entry.SetAttribute(k.factor, factor, ZynLib::kAutoPrecision);
                const char* name = GetComponentClassName(classID);
                if (*name)
                    entry.SetAttribute(k.classKey, name);
                else
                    entry.SetAttribute(k.classKey, classID);
            }
        }
    }

    if (!IsNeutralFactor(hiddenObjectRegionFactor_) || !IsNeutralFactor(hiddenObjectStationFactor_)) {
        SaveXMLNode& hidden = parameters.AddChild(k.hiddenobjects);
        if (!IsNeutralFactor(hiddenObjectRegionFactor_))
            hidden.SetAttribute(k.region, hiddenObjectRegionFactor_, ZynLib::kAutoPrecision);
        if (!IsNeutralFactor(hiddenObjectStationFactor_))
            hidden.SetAttribute(k.station, hiddenObjectStationFactor_, ZynLib::kAutoPrecision);
    }
}

bool UniverseClass::Export(SaveXMLDoc& doc) const {
    const Component* galaxy = galaxy_.Get();
    if (!galaxy)
        return true;
    // The systems that own the other parts of the section (blacklists, trade and fight
    // rules, factions, jobs, diplomacy, stocks, cameras, physics, ...) write them here once
    // they exist.
    SaveXMLNode parameters(SaveXMLFormat::FormatFlags, Keys().parameters);
    ExportParameters(parameters);
    if (!doc.WriteTree(parameters))
        return false;
    return galaxy->WriteSavegameElement(doc);
}

void UniverseClass::ImportParameters(const SaveXMLNode& parameters) {
    const UniverseSaveKeys& k = Keys();
    if (const SaveXMLNode* highways = FindChild(parameters, k.highways)) {
        ringHighwaysOff_ = ZynLib::GetAttributeBool(*highways, k.ring, ringHighwaysOff_);
        linearHighwaysOff_ = ZynLib::GetAttributeBool(*highways, k.linear, linearHighwaysOff_);
    }
    // The universe never holds a negative factor (a game start's are raised to 0 as well).
    if (const SaveXMLNode* regions = FindChild(parameters, k.regions)) {
        if (const SaveXMLNode* damage = FindChild(*regions, k.damage))
            regionDamageFactor_ = std::max(ReadFloat(*damage, k.damage, regionDamageFactor_), 0.0f);
        if (const SaveXMLNode* object = FindChild(*regions, k.object)) {
            if (const SaveXMLNode* density = FindChild(*object, k.density)) {
                // Ware entries beside them belong to the yield maps, which the universe does
                // not hold yet.
                for (const SaveXMLNode& entry : density->FindChildren(k.component)) {
                    const char* name = entry.FindAttributeValue(k.classKey, "");
                    const int32_t classID = ParseComponentClass(name, ComponentClassNone, true);
                    if (classID < 0 || classID >= ComponentClassNone) {
                        Debug::Error("UniverseClass::Import(): Unknown component class '%s' attempting to load object "
                                     "density parameter data.",
                                     name);
                        continue;
                    }
                    const float factor = ReadFloat(entry, k.factor, 1.0f);
                    if (!IsNeutralFactor(factor))
                        objectDensities_[classID] = factor;
                }
            }
        }
    }
    if (const SaveXMLNode* hidden = FindChild(parameters, k.hiddenobjects)) {
        hiddenObjectRegionFactor_ = std::max(ReadFloat(*hidden, k.region, hiddenObjectRegionFactor_), 0.0f);
        hiddenObjectStationFactor_ = std::max(ReadFloat(*hidden, k.station, hiddenObjectStationFactor_), 0.0f);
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

bool UniverseClass::Import(const ZynLib::XMLNode& universe, int pass) {
    const UniverseSaveKeys& k = Keys();
    if (pass == 0) {
        ringHighwaysOff_ = false;
        linearHighwaysOff_ = false;
        regionDamageFactor_ = 1.0f;
        hiddenObjectRegionFactor_ = 1.0f;
        hiddenObjectStationFactor_ = 1.0f;
        objectDensities_.clear();
    }
    // Children in any order; those of systems that do not exist yet are passed over.
    for (const ZynLib::XMLNode::Ptr& child : universe.children) {
        // A child the reader could not read whole ends the section; whether it is usable is
        // then decided by the galaxy alone.
        if (child->HasFailed())
            break;
        if (child->key == k.parameters) {
            if (pass == 0)
                ImportParameters(*child);
        } else if (child->key == k.component) {
            if (pass == 0 && !ImportGalaxy(*child))
                return false;
            // The second pass sees the whole tree: it is complete from here on.
            if (pass == 1 && galaxy_)
                galaxy_->MarkTreeCreated();
        }
    }
    if (!galaxy_) {
        Debug::Error("UniverseClass::Import(): Invalid savegame. Galaxy not found.");
        return false;
    }
    return true;
}

}  // namespace U
